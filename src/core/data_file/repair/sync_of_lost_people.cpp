// SPDX-License-Identifier: GPL-3.0-or-later
#include "core/data_file/repair/sync_of_lost_people.h"

#include <SQLiteCpp/Database.h>

namespace {
bool hasTable(SQLite::Database& db, const char* name) {
    SQLite::Statement q(db, "SELECT 1 FROM sqlite_schema WHERE type = 'table' AND name = ? COLLATE NOCASE");
    q.bind(1, name);
    return q.executeStep();
}
} // namespace

void dropSyncOfLostPeople(SQLite::Database& db) {
    if (!hasTable(db, "SyncState"))
        return;
    const bool kept = hasTable(db, "SyncKept");
    if (!hasTable(db, "PersonUID")) {
        db.exec("DELETE FROM SyncState");
        if (kept)
            db.exec("DELETE FROM SyncKept");
        return;
    }
    const std::string named = hasTable(db, "RemovedPerson")
                                  ? "SELECT u.UID FROM PersonUID u WHERE u.ID IN (SELECT ID FROM Data) OR u.ID IN "
                                    "(SELECT ID FROM RemovedPerson WHERE ID IS NOT NULL)"
                                  : "SELECT u.UID FROM PersonUID u WHERE u.ID IN (SELECT ID FROM Data)";
    db.exec("DELETE FROM SyncState WHERE UID NOT IN (" + named + ")");
    if (kept)
        db.exec("DELETE FROM SyncKept WHERE UID NOT IN (" + named + ")");
}
