// SPDX-License-Identifier: GPL-3.0-or-later
#include "core/data_file/backups/backup_restore.h"

#include "core/app/paths.h"
#include "core/data_file/backups/backup_history.h"
#include "core/data_file/files/copy_check.h"
#include "core/data_file/files/damaged_copy.h"
#include "core/data_file/files/data_file_lock.h"
#include "core/data_file/files/file_moves.h"
#include "core/db/data_error.h"

#include <cerrno>
#include <cstring>

#include <QFile>
#include <QFileInfo>

namespace {
bool somethingAt(const QString& path) {
    const QFileInfo info(path);
    return info.exists() || info.isSymLink();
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
    RestoreOutcome r;
    if (somethingAt(data)) {
        try {
            r.keptAside = keepCopyAside(data, QStringLiteral("before-restore"), DamagedCopy::Copy);
        } catch (const DataError& e) {
            QFile::remove(temp);
            return refused(e.message());
        }
    }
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
