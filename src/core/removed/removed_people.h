// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <vector>

#include <QList>
#include <QString>

#include "core/db/person_record.h"

class DataConnection;
namespace SQLite {
class Database;
}

// The bin: every removed person is kept in the program's table RemovedPerson with the links that pointed to them,
// for a number of days, and can be put back from there with those links. Each call works inside the caller's
// transaction where there is one, so a removal and its entry in the bin go together.
namespace RemovedPeople {

// One entry of the bin, as its window lists it.
struct Entry {
    qint64 binId = 0;
    QString name;         // "Last, First"
    QString organization; // the company
    QString removed;      // when, in UTC as datetime() writes it ("2026-12-21 09:30:00")
};

// Keeps person (as shown when removed) and the IDs of the people whose link to it was cleared; returns its BinID.
qint64 keep(SQLite::Database& db, const PersonRecord& person, const std::vector<qint64>& links);
// The entries, the latest removal first; none where the file has no bin.
QList<Entry> list(SQLite::Database& db);
// Puts the entry back in table Data with a new ID, its links restored where nobody set them again since (and its
// own link where that person is still there), and takes it out of the bin, all in one transaction. The new ID;
// 0 when there is no such entry. Throws on a failed write (nothing is changed then).
qint64 putBack(DataConnection& conn, qint64 binId);
// The links of a person put back with the new ID newId (oldId when removed): its own referrer where that person
// is still there (one who referred themselves refers the person put back), and the people of links, whose link
// to it the removal cleared, where nobody has set theirs again since; and the person's UIDs (table PersonUID) and
// the date it was added (PersonDates), which the old ID held. Inside the caller's transaction.
void relink(SQLite::Database& db, qint64 oldId, qint64 newId, const std::vector<qint64>& links);
// Takes an entry out of the bin (its person was put back another way).
void forget(SQLite::Database& db, qint64 binId);
// Drops the entries removed more than days ago; how many went.
int dropOlderThan(SQLite::Database& db, int days);
// The same on the data file at path, when it has a bin (a start's clean-up). Errors are ignored: the bin waits.
void dropOlderThan(const QString& path, int days);

} // namespace RemovedPeople
