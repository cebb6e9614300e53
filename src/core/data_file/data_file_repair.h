// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <set>

#include <QList>
#include <QString>
#include <QStringList>

// Repair of a damaged data file. SQLite has no recovery tool here, so the repair reads what can be read:
// first it mends the indexes in place (REINDEX; an index whose pages are broken is dropped and built again) and
// builds any index or view that is missing, and when table Data itself does not read, or lacks columns, it
// salvages every readable person (by the columns there are), range by range of ID, into a fresh file with the
// full schema, which then takes the damaged file's place. A damaged run of the table is stepped over from the IDs
// the indexes still give; the people under a broken interior page are read from their leaf pages directly. A header
// that lies is mended from the pages first (see file_header.h), and people that still do not read come from the
// backup by ID. The caller keeps a copy of the damaged file before calling; nothing here waits or loops without bound.

struct RepairResult {
    enum class Method { None, InPlace, Salvage };
    // What stopped a repair that is not damage. The data file is then as it was (the repair never wrote to it).
    enum class Obstacle { None, NoRoom, CannotWrite };
    bool repaired = false;
    Method method = Method::None;
    qint64 saved = 0;           // people in the repaired file
    qint64 lost = -1;           // people known (from the indexes) to be lost; -1 when not known
    bool lossy = false;         // some of table Data could not be read
    qint64 cut = 0;             // people saved with part of their details (a broken long note) left empty
    qint64 fromBackup = 0;      // of those saved, the people taken from the backup (they did not read)
    bool fromBackupAll = false; // not known which people were lost: the backup gave everyone the file lacks
    qint64 backupPeople = -1;   // people in the backup the salvage looked at; -1 when none was looked at
    QStringList notKept;        // the user's own tables, views, triggers and indexes not kept (or not in full)
    QString detail;             // why it failed
    Obstacle obstacle = Obstacle::None;
};
// Repairs the data file at path. Where the salvage cannot read some people, they are taken by ID from backup (the
// automatic backup of the previous start) where it holds them; an empty backup path takes nobody.
RepairResult repairDataFile(const QString& path, const QString& backup = QString());

struct SalvageResult {
    bool tableFound = false;    // table Data was found in the damaged file's schema
    qint64 saved = 0;           // people written to the new file
    qint64 unreadableRuns = 0;  // runs of IDs that could not be read (each one a damaged part of the table)
    qint64 lost = 0;            // people the indexes know of that could not be read
    qint64 knownIds = 0;        // people the indexes know of
    bool knownComplete = false; // an index listing everyone (ID or PrimaryKey) read to its end
    qint64 cut = 0;             // people saved with a column that did not read (a broken long note) left empty
    std::set<qint64> missing;   // the IDs of the people the indexes know of that could not be read
    QStringList notKept;        // the user's own tables, views, triggers and indexes not kept (or not in full)
};
// Reads every readable person of table Data in from and writes them, with their IDs, into a new data file to
// (which must not exist). New IDs will continue after the highest ID ever given out. Throws DataError when the
// new file cannot be written (with code SQLITE_FULL when the disk has no room for it).
SalvageResult salvagePeople(const QString& from, const QString& to);
