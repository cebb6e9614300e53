// SPDX-License-Identifier: GPL-3.0-or-later
#include "core/data_file/repair/sync_of_lost_people.h"

#include <SQLiteCpp/Database.h>
#include <SQLiteCpp/Statement.h>

#include <string>

namespace {
// The name is compared without regard to case, as SQLite itself resolves table names.
bool hasTable(SQLite::Database& db, const char* name) {
    SQLite::Statement q(db, "SELECT 1 FROM sqlite_schema WHERE type = 'table' AND name = ? COLLATE NOCASE");
    q.bind(1, name);
    return q.executeStep();
}

// The changes since the token say nothing of cards that stayed as they were: with state rows dropped, the next
// sync lists the whole book, so it meets the cards of those people.
void forgetToken(SQLite::Database& db) {
    // An UPDATE naming a missing table would throw and end the caller's work.
    if (hasTable(db, "SyncBook"))
        db.exec("UPDATE SyncBook SET TOKEN = NULL");
}
} // namespace

void dropSyncOfLostPeople(SQLite::Database& db) {
    if (!hasTable(db, "SyncState"))
        return;
    const bool kept = hasTable(db, "SyncKept");
    if (!hasTable(db, "PersonUID")) {
        // exec returns the number of rows deleted; when none went, the token stays and the next
        // sync can still ask for changes only.
        if (db.exec("DELETE FROM SyncState") > 0)
            forgetToken(db);
        if (kept)
            db.exec("DELETE FROM SyncKept");
        return;
    }
    // RemovedPerson is named only if it exists, or the statement would not prepare. With person 7
    // in Data, 8 in RemovedPerson and 9 in neither, the UIDs of 7 and 8 are kept.
    const std::string named = hasTable(db, "RemovedPerson")
                                  ? "SELECT u.UID FROM PersonUID u WHERE u.ID IN (SELECT ID FROM Data) OR u.ID IN "
                                    "(SELECT ID FROM RemovedPerson WHERE ID IS NOT NULL)"
                                  : "SELECT u.UID FROM PersonUID u WHERE u.ID IN (SELECT ID FROM Data)";
    // A state row whose UID is not in PersonUID at all goes too.
    if (db.exec("DELETE FROM SyncState WHERE UID NOT IN (" + named + ")") > 0)
        forgetToken(db);
    if (kept)
        db.exec("DELETE FROM SyncKept WHERE UID NOT IN (" + named + ")");
}

void dropSyncOfPeople(SQLite::Database& db, const std::vector<qint64>& ids) {
    if (ids.empty() || !hasTable(db, "SyncState") || !hasTable(db, "PersonUID"))
        return;
    // IDs 3 and 8 become [3,8]: one bound value however many people there are, so SQLite's limit
    // on parameters is not met.
    std::string list = "[";
    for (qint64 id : ids)
        list += (list.size() > 1 ? "," : "") + std::to_string(id);
    list += "]";
    SQLite::Statement q(db, "DELETE FROM SyncState WHERE UID IN (SELECT UID FROM PersonUID WHERE ID IN (SELECT value "
                            "FROM json_each(?)))");
    q.bind(1, list);
    if (q.exec() > 0)
        forgetToken(db);
}
