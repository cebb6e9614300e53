// SPDX-License-Identifier: GPL-3.0-or-later
#include "core/data_file/backups/backup_restore.h"

#include "core/app/paths.h"
#include "core/data_file/backups/backup_history.h"
#include "core/data_file/files/copy_check.h"
#include "core/data_file/files/damaged_copy.h"
#include "core/data_file/files/data_file_lock.h"
#include "core/data_file/files/file_moves.h"
#include "core/db/data_error.h"
#include "core/db/schema.h"
#include "core/db/sync_state_reset.h"

#include <cerrno>
#include <cstring>

#include <SQLiteCpp/Database.h>

#include <QFile>
#include <QFileInfo>

namespace {
bool somethingAt(const QString& path) {
    const QFileInfo info(path);
    return info.exists() || info.isSymLink();
}

// The copy is a whole data file: table Data with every column, every index and view, and the program's own
// tables in their shape. One the next start would have to repair (into people without names, where table Data
// has other columns) is not put in the data file's place.
bool wholeDataFile(const QString& copy) {
    try {
        SQLite::Database db(nativePath(copy), SQLite::OPEN_READONLY, 2000);
        return readSchemaShape(db).complete();
    } catch (const std::exception&) {
        return false;
    }
}

RestoreOutcome refused(const QString& why) {
    RestoreOutcome r;
    r.problem = why;
    return r;
}
} // namespace

namespace {
RestoreOutcome restoreHeld(const QString& folder, const QString& backupPath);
}

RestoreOutcome restoreBackup(const QString& folder, const QString& backupPath, DataFileLock& lock) {
    if (!lock.held() || !lock.takeWholeUse())
        return refused(QStringLiteral("another copy of Zindo has the data folder open"));
    RestoreOutcome r = restoreHeld(folder, backupPath);
    lock.shareUseAgain();
    return r;
}

namespace {
RestoreOutcome restoreHeld(const QString& folder, const QString& backupPath) {
    QString data = joinPath(folder, QStringLiteral("roster.mdb"));
    if (const QString target = linkTarget(data); !target.isEmpty())
        data = target;
    const QString temp = joinPath(QFileInfo(data).absolutePath(), QStringLiteral("rosttemp.mdb"));
    // A journal or log beside the data file would be played back into the restored file.
    for (const char* suffix : {"-journal", "-wal"})
        if (somethingAt(data + QLatin1String(suffix)))
            return refused(QStringLiteral("the data file is still being written (%1 is there)")
                               .arg(QFileInfo(data + QLatin1String(suffix)).fileName()));
    const qint64 people = backupPeople(backupPath);
    if (people < 0)
        return refused(QStringLiteral("the backup %1 is damaged and does not read").arg(backupPath));
    // What a killed run left under the copy's name goes first, a journal or log beside it too: SQLite would play
    // that back into the copy as soon as it is opened.
    QFile::remove(temp);
    removeCompanions(temp);
    if (!copyReplace(backupPath, temp))
        return refused(
            QStringLiteral("the backup could not be copied: %1").arg(QString::fromLocal8Bit(std::strerror(errno))));
    if (readCopy(temp, people) != CopyReading::Whole) {
        QFile::remove(temp);
        return refused(QStringLiteral("the copy of the backup %1 did not read back whole").arg(backupPath));
    }
    if (!wholeDataFile(temp)) {
        QFile::remove(temp);
        return refused(QStringLiteral("the backup %1 is not a whole data file of Zindo: part of what Zindo keeps in "
                                      "it is missing or was changed by another program")
                           .arg(backupPath));
    }
    // The backup's sync state is that of its day: the next sync begins afresh rather than undo the restore.
    try {
        forgetSyncState(temp);
    } catch (const DataError& e) {
        QFile::remove(temp);
        return refused(e.message());
    }
    RestoreOutcome r;
    if (somethingAt(data)) {
        try {
            r.keptAside = keepCopyAside(data, QStringLiteral("before-restore"), DamagedCopy::Copy);
        } catch (const DataError& e) {
            QFile::remove(temp);
            return refused(e.message());
        }
    }
    // The newest backup takes its dated name first, as at a start: the restored file is then the newest the
    // next start knows of, and is not taken for a file that lost people since rostback.mdb. (The start's own
    // restore of rostback.mdb leaves it as it is; one that cannot be renamed stays, and the next start asks.)
    const QString newest = joinPath(folder, QStringLiteral("rostback.mdb"));
    if (QFileInfo(backupPath).absoluteFilePath() != QFileInfo(newest).absoluteFilePath())
        dateNewestBackup(folder);
    if (!renameReplace(temp, data)) {
        const int error = errno;
        QFile::remove(temp);
        if (!r.keptAside.isEmpty())
            QFile::remove(r.keptAside);
        return refused(
            QStringLiteral("%1 could not become %2: %3").arg(temp, data, QString::fromLocal8Bit(std::strerror(error))));
    }
    syncFolder(QFileInfo(data).absolutePath());
    r.restored = true;
    return r;
}
} // namespace
