// SPDX-License-Identifier: GPL-3.0-or-later
#include "core/db/sync_state_reset.h"

#include "core/app/paths.h"
#include "core/db/data_connection.h"
#include "core/db/data_error.h"

#include <SQLiteCpp/Database.h>
#include <SQLiteCpp/Statement.h>
#include <SQLiteCpp/Transaction.h>

void forgetSyncState(const QString& file) {
    try {
        SQLite::Database db(nativePath(file), SQLite::OPEN_READWRITE, 5000);
        SQLite::Transaction t(db);
        for (const char* table : {"SyncState", "SyncBook"}) {
            SQLite::Statement q(db, "SELECT 1 FROM sqlite_master WHERE type = 'table' AND name = ? COLLATE NOCASE");
            q.bind(1, table);
            if (q.executeStep())
                db.exec(std::string("DELETE FROM ") + table);
        }
        t.commit();
    } catch (const std::exception& e) {
        throw toDataError(e, QStringLiteral("the state of the last sync could not be cleared in %1").arg(file));
    }
}
