// SPDX-License-Identifier: GPL-3.0-or-later
#include "core/db/sync_state_reset.h"

#include "core/app/paths.h"
#include "core/db/data_connection.h"
#include "core/db/data_error.h"

#include <SQLiteCpp/Database.h>
#include <SQLiteCpp/Statement.h>
#include <SQLiteCpp/Transaction.h>

#include <utility>

void forgetSyncState(const QString& file) {
    try {
        SQLite::Database db(nativePath(file), SQLite::OPEN_READWRITE, 5000);
        SQLite::Transaction t(db);
        // The book stays known (its token goes): the file is the one that was synced with it, and is not asked
        // again whether to be.
        const std::pair<const char*, const char*> forget[] = {{"SyncState", "DELETE FROM SyncState"},
                                                              {"SyncBook", "UPDATE SyncBook SET TOKEN = NULL"}};
        for (const auto& [table, statement] : forget) {
            SQLite::Statement q(db, "SELECT 1 FROM sqlite_master WHERE type = 'table' AND name = ? COLLATE NOCASE");
            q.bind(1, table);
            if (q.executeStep())
                db.exec(statement);
        }
        t.commit();
    } catch (const std::exception& e) {
        throw toDataError(e, QStringLiteral("the state of the last sync could not be cleared in %1").arg(file));
    }
}
