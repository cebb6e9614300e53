// SPDX-License-Identifier: GPL-3.0-or-later
#include "core/data_file/repair/people_from_backup.h"

#include "core/app/paths.h"
#include "core/data_file/repair/repair_obstacles.h"
#include "core/data_file/repair/sync_of_lost_people.h"
#include "core/db/data_connection.h"
#include "core/db/data_error.h"
#include "core/db/person_statements.h"

#include <optional>
#include <vector>

#include <sqlite3.h>
#include <SQLiteCpp/Database.h>
#include <SQLiteCpp/Exception.h>
#include <SQLiteCpp/Statement.h>
#include <SQLiteCpp/Transaction.h>

#include <QFileInfo>

namespace {
std::vector<qint64> idsOf(SQLite::Database& db) {
    std::vector<qint64> ids;
    SQLite::Statement q(db, "SELECT ID FROM Data ORDER BY ID");
    while (q.executeStep())
        ids.push_back(q.getColumn(0).getInt64());
    return ids;
}
// Whether the backup is this file's own: of the people both hold (by ID), most have the same name in both. A
// backup of another file (one put in the data folder by hand, say) holds other people under the same IDs.
bool sameLineage(PersonStatements& backup, PersonStatements& file, const std::vector<qint64>& ids,
                 const std::set<qint64>& inFile) {
    int common = 0, same = 0;
    for (qint64 id : ids) {
        if (!inFile.count(id))
            continue;
        try {
            const auto a = backup.read(id), b = file.read(id);
            if (!a || !b)
                continue;
            ++common;
            same += (*a)[Col::LAST_NAME] == (*b)[Col::LAST_NAME] && (*a)[Col::FIRST_NAME] == (*b)[Col::FIRST_NAME];
        } catch (const DataError&) {
            continue;
        }
        if (common == 200)
            break; // enough to tell
    }
    return common > 0 && 2 * same > common;
}
} // namespace

BackupFill takePeopleFromBackup(const QString& backup, const QString& to, const std::set<qint64>* ids) {
    BackupFill fill;
    if (!QFileInfo(backup).isFile())
        return fill;
    std::optional<DataConnection> from;
    std::vector<qint64> inBackup;
    try {
        from.emplace(backup, DataConnection::Mode::ReadOnly);
        inBackup = idsOf(from->db());
        fill.backupPeople = static_cast<qint64>(inBackup.size());
    } catch (const std::exception&) {
        return fill; // a backup that does not read has nobody to give
    }
    std::optional<DataConnection> target;
    try {
        target.emplace(to);
        const std::vector<qint64> present = idsOf(target->db());
        const std::set<qint64> there(present.begin(), present.end());
        PersonStatements read(*from), write(*target, PersonStatements::Stamps::Off);
        if (!sameLineage(read, write, inBackup, there)) {
            fill.backupPeople = -1; // not this file's backup: it neither gives people nor counts
            return fill;
        }
        SQLite::Transaction tx(target->db());
        std::vector<qint64> taken;
        for (qint64 id : inBackup) {
            if (there.count(id) || (ids && !ids->count(id)))
                continue;
            std::optional<PersonRecord> person;
            try {
                person = read.read(id);
            } catch (const DataError&) {
                continue; // a person the backup cannot give either
            }
            if (!person)
                continue;
            try {
                write.insert(kAllColumns, *person);
                taken.push_back(id);
                ++fill.taken;
            } catch (const DataError& e) {
                // A row the new file refuses is left out; a disk that takes no more stops the repair.
                if (obstacleOf(e.sqliteCode(), sqlite3_system_errno(target->db().getHandle()), to) !=
                    RepairResult::Obstacle::None)
                    throw;
            }
        }
        // Their fields are the backup's, older than the sync state the damaged file kept for them.
        dropSyncOfPeople(target->db(), taken);
        tx.commit();
    } catch (const std::exception& e) {
        DataError error = toDataError(e, QStringLiteral("The people of %1 could not be written to %2").arg(backup, to));
        if (target && outOfRoom(error.sqliteCode(), sqlite3_system_errno(target->db().getHandle()), to))
            error = DataError(error.message(), SQLITE_FULL);
        throw error;
    }
    return fill;
}
