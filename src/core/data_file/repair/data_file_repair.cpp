// SPDX-License-Identifier: GPL-3.0-or-later
#include "core/data_file/repair/data_file_repair.h"
#include "core/data_file/repair/data_file_salvage.h"

#include "core/app/paths.h"
#include "core/data_file/files/file_moves.h"
#include "core/data_file/repair/file_header.h"
#include "core/data_file/repair/people_from_backup.h"
#include "core/data_file/repair/repair_obstacles.h"
#include "core/data_file/repair/sync_of_lost_people.h"
#include "core/data_file/repair/user_objects.h"
#include "core/db/data_connection.h"
#include "core/db/data_error.h"
#include "core/db/schema.h"

#include <algorithm>
#include <array>
#include <map>
#include <optional>
#include <set>
#include <vector>

#include <sqlite3.h>
#include <SQLiteCpp/Database.h>
#include <SQLiteCpp/Exception.h>
#include <SQLiteCpp/Statement.h>
#include <SQLiteCpp/Transaction.h>

#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>

namespace {

// Reads every row of table Data, all columns, overflow pages included.
void readWholeTable(SQLite::Database& db) {
    SQLite::Statement q(db, "SELECT * FROM Data NOT INDEXED");
    const int n = q.getColumnCount();
    while (q.executeStep()) {
        for (int i = 0; i < n; ++i)
            (void)q.getColumn(i).getBytes();
    }
}

bool integrityOk(SQLite::Database& db) {
    SQLite::Statement q(db, "PRAGMA integrity_check");
    return q.executeStep() && q.getColumn(0).getString() == "ok";
}

struct MendResult {
    enum Kind { Mended, NeedsSalvage, NoTable, Blocked };
    MendResult(Kind k = NeedsSalvage) : kind(k) {}
    Kind kind;
    RepairResult::Obstacle obstacle = RepairResult::Obstacle::None;
    QString detail;
    QStringList remade;    // the program's own tables made again in their own shape
    QStringList notFitted; // of those, the ones whose rows did not all fit
};

// The failure of a statement on db: damage sends the file on to the salvage; anything else stops the repair with
// the file as it was.
MendResult failure(SQLite::Database* db, const std::exception& e, const QString& path) {
    MendResult r;
    const auto* s = dynamic_cast<const SQLite::Exception*>(&e);
    const auto* d = dynamic_cast<const DataError*>(&e);
    const int code = s ? s->getExtendedErrorCode() : d ? d->sqliteCode() : 0;
    r.obstacle = obstacleOf(code, db ? sqlite3_system_errno(db->getHandle()) : 0, path);
    r.kind = r.obstacle == RepairResult::Obstacle::None ? MendResult::NeedsSalvage : MendResult::Blocked;
    r.detail = QString::fromUtf8(e.what());
    return r;
}

// Only pages that belong to nothing: what an index taken out of the schema by hand leaves until the next
// compaction.
bool onlyUnusedPages(SQLite::Database& db) {
    SQLite::Statement q(db, "PRAGMA integrity_check");
    static const QRegularExpression harmless(
        QStringLiteral("^(ok|\\*\\*\\* in database main \\*\\*\\*|Page \\d+ is never used)$"));
    while (q.executeStep()) {
        if (!harmless.match(QString::fromStdString(q.getColumn(0).getString())).hasMatch())
            return false;
    }
    return true;
}

// Indexes whose pages are broken, by name: the statement that makes each again, and whether it is the program's.
using BrokenIndexes = std::map<QString, std::pair<QString, bool>>;

// The first step of the mend: table Data reads in full and has every column, and every index is read through.
// None when the mend goes on, with the broken indexes in broken; otherwise why it stops.
std::optional<MendResult> readTableAndIndexes(SQLite::Database& db, const QString& path, BrokenIndexes& broken) {
    try {
        const SchemaShape shape = readSchemaShape(db);
        if (!shape.hasTable)
            return MendResult{MendResult::NoTable};
        if (!shape.hasAllColumns())
            return MendResult{MendResult::NeedsSalvage};
        readWholeTable(db);

        // Every index there is, the program's and those the user added (an index SQLite makes for a constraint
        // has no statement; the integrity check at the end reads it).
        SQLite::Statement list(db, "SELECT name, tbl_name, sql FROM sqlite_schema WHERE type = 'index' AND sql IS "
                                   "NOT NULL");
        std::vector<std::array<QString, 3>> indexes;
        while (list.executeStep())
            indexes.push_back({QString::fromStdString(list.getColumn(0).getString()),
                               QString::fromStdString(list.getColumn(1).getString()),
                               QString::fromStdString(list.getColumn(2).getString())});
        for (const auto& [name, table, sql] : indexes) {
            const auto& objects = schemaObjects();
            const auto known = std::find_if(objects.begin(), objects.end(), [&](const SchemaObject& o) {
                return !o.view && !o.table && name.compare(o.name, Qt::CaseInsensitive) == 0;
            });
            const bool ours = known != objects.end() && table.compare(QStringLiteral("Data"), Qt::CaseInsensitive) == 0;
            try {
                // Read the index through, every entry, without touching the table. The program's own are read by
                // its own names; a user's index by its names as the file gives them, quoted.
                db.exec(ours ? QStringLiteral("SELECT count(%1) FROM Data INDEXED BY %2")
                                   .arg(known->column, known->name)
                                   .toStdString()
                             : "SELECT count(*) FROM " + quotedIdentifier(table) + " INDEXED BY " +
                                   quotedIdentifier(name));
            } catch (const SQLite::Exception& e) {
                if (obstacleOf(e.getExtendedErrorCode(), sqlite3_system_errno(db.getHandle()), path) !=
                    RepairResult::Obstacle::None)
                    throw;
                // An index that cannot be read this way (a partial one) but is not broken is left to the check.
                if (e.getErrorCode() == SQLITE_CORRUPT || e.getErrorCode() == SQLITE_NOTADB)
                    broken[name] = {ours ? known->statement : sql, ours};
            }
        }
    } catch (const std::exception& e) {
        return failure(&db, e, path);
    }
    return std::nullopt;
}

// The second step, one transaction: the broken indexes taken out and made again, every missing object of the
// program's schema made, every index rebuilt. None when the mend goes on; otherwise why it stops (the file as it
// was).
std::optional<MendResult> rebuildIndexes(SQLite::Database& db, const QString& path, const BrokenIndexes& broken,
                                         MendResult& mended) {
    try {
        SQLite::Transaction tx(db, SQLite::TransactionBehavior::IMMEDIATE);
        if (!broken.empty()) {
            // An index whose pages are broken cannot be rebuilt by REINDEX (it has to read the old one first):
            // take it out of the schema by hand; it is built again below, and VACUUM drops its old pages.
            db.exec("PRAGMA writable_schema=ON");
            SQLite::Statement drop(db, "DELETE FROM sqlite_schema WHERE type = 'index' AND name = ? COLLATE NOCASE");
            for (const auto& [name, made] : broken) {
                drop.bind(1, name.toStdString());
                drop.exec();
                drop.reset();
            }
            // The connection reads the schema as it now is.
            db.exec("PRAGMA writable_schema=RESET");
            db.exec("PRAGMA writable_schema=OFF");
            // The user's own are made again from their own statements (the program's come with the rest below).
            for (const auto& [name, made] : broken) {
                if (!made.second && !createFromStatement(db, QStringLiteral("index"), made.first))
                    return MendResult{MendResult::NeedsSalvage};
            }
        }
        const SchemaShape shape = readSchemaShape(db);
        for (const SchemaObject& o : schemaObjects()) {
            if (o.table && shape.misshapen.count(o.name.toLower())) {
                // Another program made it again in another shape: it is made as the program makes it, with the
                // rows that fit.
                if (!remakeProgramTable(db, o, path))
                    mended.notFitted << o.name;
                mended.remade << o.name;
            } else if (!shape.has(o)) {
                db.exec(o.statement.toStdString());
            }
        }
        // Mends index entries that no longer match their rows.
        db.exec("REINDEX");
        tx.commit();
    } catch (const std::exception& e) {
        return failure(&db, e, path);
    }
    return std::nullopt;
}

// The last step: the old pages of broken indexes dropped by a compaction where there is room for it, then the
// file read and checked once more.
MendResult compactAndCheck(SQLite::Database& db, const QString& path, bool hadBrokenIndexes) {
    try {
        bool compacted = !hadBrokenIndexes;
        if (!compacted) {
            try {
                db.exec("VACUUM");
                compacted = true;
            } catch (const SQLite::Exception& e) {
                // The file is mended; without room to compact it, the old pages of the index stay unused until the
                // compaction of a later start.
                if (obstacleOf(e.getExtendedErrorCode(), sqlite3_system_errno(db.getHandle()), path) ==
                    RepairResult::Obstacle::None)
                    throw;
            }
        }
        readWholeTable(db);
        const bool sound = compacted ? integrityOk(db) : onlyUnusedPages(db);
        return {sound ? MendResult::Mended : MendResult::NeedsSalvage};
    } catch (const std::exception& e) {
        return failure(&db, e, path);
    }
}

// Mends the indexes and views in place, when table Data itself reads in full and has every column. The mend is
// one transaction: when it fails (no room for the new index, say), the file is as it was.
MendResult mendInPlace(const QString& path) {
    std::optional<DataConnection> conn;
    try {
        conn.emplace(path);
    } catch (const DataError& e) {
        return failure(nullptr, e, path);
    }
    SQLite::Database& db = conn->db();
    BrokenIndexes broken;
    if (const std::optional<MendResult> stop = readTableAndIndexes(db, path, broken))
        return *stop;
    MendResult mended;
    if (const std::optional<MendResult> stop = rebuildIndexes(db, path, broken, mended))
        return *stop;
    MendResult checked = compactAndCheck(db, path, !broken.empty());
    checked.remade = mended.remade;
    checked.notFitted = mended.notFitted;
    return checked;
}

RepairResult repairMended(const QString& path, const QString& backup) {
    RepairResult r;
    const MendResult mend = mendInPlace(path);
    if (mend.kind == MendResult::NoTable) {
        r.detail = QStringLiteral("it holds no table of people");
        return r;
    }
    if (mend.kind == MendResult::Blocked) {
        r.obstacle = mend.obstacle;
        r.detail = mend.detail;
        return r;
    }
    if (mend.kind == MendResult::Mended) {
        try {
            SQLite::Database db(nativePath(path), SQLite::OPEN_READONLY, 5000);
            r.saved = db.execAndGet("SELECT count(*) FROM Data").getInt64();
            r.repaired = true;
            r.method = RepairResult::Method::InPlace;
            r.lost = 0;
            r.ownRemade = mend.remade;
            r.ownNotRead = mend.notFitted;
            return r;
        } catch (const SQLite::Exception&) {
            // Not readable after all: on to the salvage.
        }
    }

    const QString salvage = path + QStringLiteral(".salvage");
    QFile::remove(salvage); // a leftover of a repair that was cut short
    SalvageResult s;
    try {
        s = salvagePeople(path, salvage);
    } catch (const DataError& e) {
        r.obstacle = obstacleOf(e.sqliteCode(), 0, path);
        r.detail = e.message();
        return r;
    }
    if (!s.tableFound) {
        r.detail = QStringLiteral("it holds no table of people");
        return r;
    }
    if (s.saved == 0 && s.unreadableRuns > 0) {
        QFile::remove(salvage);
        r.detail = QStringLiteral("none of its people could be read");
        return r;
    }
    // The people that did not read come from the backup, where it holds them: by the IDs the indexes know of, or,
    // when no index lists everyone, every person of the backup that the salvaged file lacks.
    const bool unknownLoss = s.unreadableRuns > 0 && !s.knownComplete;
    if (!backup.isEmpty()) {
        try {
            const BackupFill fill = takePeopleFromBackup(backup, salvage, unknownLoss ? nullptr : &s.missing);
            r.fromBackup = fill.taken;
            r.backupPeople = fill.backupPeople;
            r.fromBackupAll = unknownLoss && fill.taken > 0;
        } catch (const DataError& e) {
            // The additions are one transaction: when they fail, the salvaged file holds what it held.
            r.obstacle = obstacleOf(e.sqliteCode(), 0, path);
            if (r.obstacle != RepairResult::Obstacle::None) {
                QFile::remove(salvage);
                r.detail = e.message();
                return r;
            }
        }
    }
    // The people that did not come back are not removals: the next sync takes them back from the server rather
    // than removing their cards there.
    try {
        SQLite::Database db(nativePath(salvage), SQLite::OPEN_READWRITE, 5000);
        SQLite::Transaction t(db);
        dropSyncOfLostPeople(db);
        t.commit();
    } catch (const SQLite::Exception& e) {
        r.obstacle = obstacleOf(e.getErrorCode(), 0, path);
        if (r.obstacle != RepairResult::Obstacle::None) {
            QFile::remove(salvage);
            r.detail = QString::fromUtf8(e.what());
            return r;
        }
    }
    // The salvaged file is checked before it takes the damaged file's place.
    bool sound = false;
    try {
        SQLite::Database db(nativePath(salvage), SQLite::OPEN_READONLY, 5000);
        sound = integrityOk(db) && db.execAndGet("SELECT count(*) FROM Data").getInt64() == s.saved + r.fromBackup;
    } catch (const SQLite::Exception&) {
        sound = false;
    }
    // A journal of the damaged file must not be played back into the salvaged one (its copy is kept).
    QFile::remove(path + QStringLiteral("-journal"));
    if (!sound || !syncFile(salvage) || !renameReplace(salvage, path)) {
        QFile::remove(salvage);
        r.detail = QStringLiteral("the repaired file could not take its place");
        return r;
    }
    syncFolder(QFileInfo(path).absolutePath());
    r.repaired = true;
    r.method = RepairResult::Method::Salvage;
    r.saved = s.saved + r.fromBackup;
    // The number lost is only known when an index that lists everyone read to its end; without one, any part of
    // the table that did not read may have held people (also people added since the backup was made).
    r.lost = s.knownComplete ? s.lost - r.fromBackup : -1;
    r.lossy = r.lost > 0 || unknownLoss;
    r.cut = s.cut;
    r.notKept = s.notKept;
    r.ownNotRead = s.ownNotRead;
    r.ownRemade = s.ownRemade;
    return r;
}

} // namespace

RepairResult repairDataFile(const QString& path, const QString& backup) {
    // A header that lies (its opening words, page size or page count) hides every page from SQLite: it is mended
    // from the pages first. A repair that does not succeed leaves the file as it was, header and all.
    const HeaderMend header = mendFileHeader(path);
    RepairResult r = repairMended(path, backup);
    if (!r.repaired && QFileInfo::exists(path))
        restoreHeader(path, header);
    return r;
}
