// SPDX-License-Identifier: GPL-3.0-or-later
#include "core/data_file/data_file_check.h"

#include "core/app/paths.h"
#include "core/data_file/files/damaged_copy.h"
#include "core/data_file/repair/data_file_repair.h"
#include "core/db/data_connection.h"
#include "core/db/data_error.h"
#include "core/db/schema.h"

#include <sqlite3.h>
#include <SQLiteCpp/Database.h>
#include <SQLiteCpp/Exception.h>
#include <SQLiteCpp/Statement.h>

#include <sys/stat.h>
#include <unistd.h>

#include <QFile>
#include <QFileInfo>

namespace {
const QString kJournal = QStringLiteral("-journal");

// An identifier as SQL text, in double quotes.
std::string quoted(const std::string& name) {
    std::string q = "\"";
    for (char c : name) {
        q += c;
        if (c == '"')
            q += '"';
    }
    return q + "\"";
}

enum class Probe { Good, OtherShape, Damaged, Busy, HotJournal };

// Whether this process may make files in the folder of path (a kept copy, a journal, a repaired file).
bool folderWritable(const QString& path) {
    return ::access(QFile::encodeName(QFileInfo(path).absolutePath()).constData(), W_OK) == 0;
}

// Reads the schema, walks table Data and looks for the rest of the schema by name. Busy (another connection is writing)
// is not damage.
Probe probe(const QString& path, bool thorough) {
    try {
        SQLite::Database db(nativePath(path), SQLite::OPEN_READONLY, 5000);
        try {
            db.execAndGet("SELECT count(*) FROM sqlite_schema");
        } catch (const SQLite::Exception& e) {
            if (e.getExtendedErrorCode() == SQLITE_READONLY_ROLLBACK)
                return Probe::HotJournal;
            if (e.getErrorCode() == SQLITE_BUSY || e.getErrorCode() == SQLITE_LOCKED)
                return Probe::Busy;
            return Probe::Damaged;
        }
        // A file that lacks part of the schema counts as damaged: the repair builds what is missing. One whose own
        // tables another program made again in another shape is told apart (the repair makes them again).
        if (!testF(db, QStringLiteral("Data")))
            return Probe::Damaged;
        SchemaShape shape = readSchemaShape(db);
        const bool otherShape = !shape.misshapen.empty();
        shape.misshapen.clear();
        if (!shape.complete())
            return Probe::Damaged;
        // The program's own tables beside Data are read through as well where the file has them (an older file
        // may not).
        for (const SchemaObject& o : schemaObjects())
            if (o.table && shape.has(o) && !testF(db, o.name))
                return Probe::Damaged;
        // A file that ends inside a page was cut short in the middle of a write: SQLite reads the missing part
        // as zeros, and zeros in a leaf page read as people without a name.
        const qint64 pageSize = db.execAndGet("PRAGMA page_size").getInt64();
        if (pageSize <= 0 || QFileInfo(path).size() % pageSize != 0)
            return Probe::Damaged;
        // The indexes are read here only when asked: otherwise the compaction reads them right after.
        if (thorough && db.execAndGet("PRAGMA quick_check").getString() != "ok")
            return Probe::Damaged;
        return otherShape ? Probe::OtherShape : Probe::Good;
    } catch (const SQLite::Exception& e) {
        if (e.getErrorCode() == SQLITE_BUSY || e.getErrorCode() == SQLITE_LOCKED)
            return Probe::Busy;
        return Probe::Damaged;
    }
}
} // namespace

bool testF(SQLite::Database& db, const QString& Tbl) {
    try {
        SQLite::Statement find(db, "SELECT name FROM sqlite_schema WHERE type = 'table' AND name = ? COLLATE NOCASE");
        find.bind(1, Tbl.toStdString());
        if (!find.executeStep())
            return false;
        // The table's name as the file spells it; an identifier cannot be a bound parameter, so it is quoted.
        // Counting with NOT INDEXED walks every page of the table itself.
        SQLite::Statement walk(db, "SELECT count(*) FROM " + quoted(find.getColumn(0).getString()) + " NOT INDEXED");
        walk.executeStep();
        return true;
    } catch (const std::exception&) {
        return false;
    }
}

DataFileHealth checkDataFile(const QString& path) {
    if (!FileExists(path))
        return DataFileHealth::Missing;
    // In a folder that cannot be written there is no compaction to find damage in the indexes: the check reads
    // them itself.
    const bool thorough = !folderWritable(path);
    Probe p = probe(path, thorough);
    if (p == Probe::HotJournal) {
        // A crash in the middle of a write left its journal: a read-write connection rolls it back.
        try {
            SQLite::Database db(nativePath(path), SQLite::OPEN_READWRITE, 5000);
            db.execAndGet("SELECT count(*) FROM sqlite_schema");
        } catch (const SQLite::Exception&) {
            return DataFileHealth::Damaged;
        }
        p = probe(path, thorough);
    }
    if (p == Probe::OtherShape)
        return DataFileHealth::OtherShape;
    // A file kept busy by another connection for seconds is in use, and in use means it opens.
    return (p == Probe::Good || p == Probe::Busy) ? DataFileHealth::Good : DataFileHealth::Damaged;
}

bool isOtherProgramsFile(const QString& path) {
    if (!FileExists(path) || QFileInfo(path).size() == 0)
        return false;
    try {
        SQLite::Database db(nativePath(path), SQLite::OPEN_READONLY, 5000);
        SQLite::Statement q(db, "SELECT count(*) FROM sqlite_schema WHERE type = 'table' AND name = 'Data' COLLATE "
                                "NOCASE");
        return q.executeStep() && q.getColumn(0).getInt() == 0;
    } catch (const SQLite::Exception&) {
        return false; // it does not read: damage, for the check to judge
    }
}

bool repairFoundDamage(const QString& F, bool mayRepair, FileCheckOutcome* outcome, const QString& backup) {
    FileCheckOutcome local;
    FileCheckOutcome& out = outcome ? *outcome : local;
    out = FileCheckOutcome();
    if (!mayRepair) {
        out.kind = FileCheckOutcome::Kind::InUse;
        return false;
    }
    // Nothing is repaired or replaced before the file as it is has been kept aside (with its journal, when a
    // write that could not be rolled back left one: the two belong together).
    try {
        out.keptCopy = keepDamagedCopy(F, DamagedCopy::Copy);
        if (QFile::exists(F + kJournal) && !QFile::copy(F + kJournal, out.keptCopy + kJournal))
            throw DataError(QStringLiteral("The journal of %1 could not be kept aside").arg(F));
    } catch (const DataError& e) {
        // In a folder that cannot be written, nothing can be repaired either: that is what the user must know.
        out.kind = folderWritable(F) ? FileCheckOutcome::Kind::NotKept : FileCheckOutcome::Kind::FolderReadOnly;
        out.detail = folderWritable(F) ? e.message() : QFileInfo(F).absolutePath();
        return false;
    }
    const RepairResult r = repairDataFile(F, backup);
    if (r.obstacle != RepairResult::Obstacle::None) {
        // Not the damage but the disk stopped the repair, which never wrote to the file: it stays, with every
        // person in it, for a start with room to repair it.
        out.kind = r.obstacle == RepairResult::Obstacle::NoRoom ? FileCheckOutcome::Kind::NoRoom
                                                                : FileCheckOutcome::Kind::CannotWrite;
        out.detail = r.detail;
        return false;
    }
    if (r.repaired && checkDataFile(F) == DataFileHealth::Good) {
        // Fewer people than the backup holds, or some of them from the backup, is always told.
        const bool told = r.lossy || r.cut > 0 || r.fromBackup > 0 || r.saved < r.backupPeople ||
                          !r.notKept.isEmpty() || !r.ownNotRead.isEmpty() || !r.ownRemade.isEmpty();
        out.kind = told ? FileCheckOutcome::Kind::RepairedWithLoss : FileCheckOutcome::Kind::Repaired;
        out.unread = r.lossy;
        out.cut = r.cut;
        out.saved = r.saved;
        out.lost = r.lost;
        out.fromBackup = r.fromBackup;
        out.fromBackupAll = r.fromBackupAll;
        out.backupPeople = r.backupPeople;
        out.notKept = r.notKept;
        out.ownNotRead = r.ownNotRead;
        out.ownRemade = r.ownRemade;
        return true;
    }
    // It cannot be repaired: its copy stays, and the file itself makes way as if it were missing.
    out.kind = FileCheckOutcome::Kind::Unrepairable;
    out.detail = r.repaired ? QStringLiteral("the repaired file does not read") : r.detail;
    QFile::remove(F);
    QFile::remove(F + kJournal); // it would otherwise be played back into the next file of that name
    return false;
}

bool FileOK(const QString& F, bool mayRepair, FileCheckOutcome* outcome, const QString& backup) {
    FileCheckOutcome local;
    FileCheckOutcome& out = outcome ? *outcome : local;
    out = FileCheckOutcome();
    // What is there is looked at before anything opens it: SQLite would wait forever to read a FIFO.
    struct stat st {};
    if (::stat(QFile::encodeName(F).constData(), &st) != 0)
        return false; // missing (a link whose file is gone, too)
    if (!S_ISREG(st.st_mode)) {
        // A folder, a FIFO or a socket where the data file belongs can hold no people, but it is not ours to
        // delete: move it aside.
        if (!mayRepair) {
            out.kind = FileCheckOutcome::Kind::InUse;
            return false;
        }
        try {
            out.keptCopy = keepDamagedCopy(F, DamagedCopy::Move);
            out.kind = FileCheckOutcome::Kind::Unrepairable;
            out.detail = S_ISDIR(st.st_mode) ? QStringLiteral("it is a folder") : QStringLiteral("it is not a file");
        } catch (const DataError& e) {
            out.kind = FileCheckOutcome::Kind::NotKept;
            out.detail = e.message();
        }
        return false;
    }
    const DataFileHealth health = checkDataFile(F);
    // A table of the program's of another shape is made again only where the file may be changed; elsewhere the
    // file is used as it is (the work on that table fails as before, with words).
    if (health == DataFileHealth::Good ||
        (health == DataFileHealth::OtherShape && (!mayRepair || !folderWritable(F)))) {
        out.kind = FileCheckOutcome::Kind::Good;
        return true;
    }
    return repairFoundDamage(F, mayRepair, &out, backup);
}
