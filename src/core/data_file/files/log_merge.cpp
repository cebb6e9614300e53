// SPDX-License-Identifier: GPL-3.0-or-later
#include "core/data_file/files/log_merge.h"

#include "core/app/paths.h"
#include "core/data_file/files/file_moves.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <sqlite3.h>
#include <SQLiteCpp/Database.h>
#include <SQLiteCpp/Exception.h>
#include <SQLiteCpp/Statement.h>

#include <QFile>
#include <QFileInfo>

namespace {
// SQLite's lock bytes on Unix: every open connection in WAL mode holds a read lock on one of the shared bytes of
// the data file, and on the "still in use" byte of the index, for as long as it is open.
constexpr off_t kPendingByte = 0x40000000;
constexpr off_t kSharedFirst = kPendingByte + 2;
constexpr off_t kSharedSize = 510;
constexpr off_t kIndexInUseByte = 128;

// The file as SQLite names its log: through a symbolic link to where it points.
QString realPath(const QString& path) {
    const QString canonical = QFileInfo(path).canonicalFilePath();
    return canonical.isEmpty() ? path : canonical;
}

bool somethingAt(const QString& path) {
    struct stat st {};
    return ::lstat(QFile::encodeName(path).constData(), &st) == 0;
}

// Another process holds a lock on the given bytes of the file (this process's own locks are not seen). Closing
// the descriptor would drop every lock this process holds on the file, hence the rule of no open connection.
bool lockedElsewhere(const QString& path, off_t start, off_t length) {
    const int fd = ::open(QFile::encodeName(path).constData(), O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        return false;
    struct flock probe {};
    probe.l_type = F_WRLCK;
    probe.l_whence = SEEK_SET;
    probe.l_start = start;
    probe.l_len = length;
    const bool locked = ::fcntl(fd, F_GETLK, &probe) == 0 && probe.l_type != F_UNLCK;
    ::close(fd);
    return locked;
}

// The header's file format versions read 2 for a file in WAL mode.
bool headerSaysWal(const QString& path) {
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly) || !f.seek(18))
        return false;
    return f.read(2) == QByteArray("\x02\x02", 2);
}
} // namespace

QString logOf(const QString& path) {
    return realPath(path) + QStringLiteral("-wal");
}

QString logIndexOf(const QString& path) {
    return realPath(path) + QStringLiteral("-shm");
}

LogMerge mergeLeftoverLog(const QString& path) {
    const QString file = realPath(path);
    // Only a plain file is read for its header: a FIFO would keep the read waiting forever.
    struct stat st {};
    if (::stat(QFile::encodeName(file).constData(), &st) != 0 || !S_ISREG(st.st_mode))
        return LogMerge::NotNeeded;
    const QString log = logOf(file), index = logIndexOf(file);
    const bool inWalMode = headerSaysWal(file);
    if (!somethingAt(log) && !inWalMode)
        return LogMerge::NotNeeded;
    if (lockedElsewhere(file, kSharedFirst, kSharedSize) ||
        (somethingAt(index) && lockedElsewhere(index, kIndexInUseByte, 1)))
        return LogMerge::InUse;
    if (!inWalMode)
        return LogMerge::NotItsOwn;
    try {
        // Opening read-write lets SQLite read the log (and build a lost index again from it).
        SQLite::Database db(nativePath(file), SQLite::OPEN_READWRITE, 200);
        SQLite::Statement checkpoint(db, "PRAGMA wal_checkpoint(TRUNCATE)");
        // One row: busy, pages in the log, pages merged. Busy means someone began to use the file just now.
        if (!checkpoint.executeStep() || checkpoint.getColumn(0).getInt() != 0)
            return LogMerge::InUse;
        checkpoint.reset();
        // Leaving WAL mode merges what is left and removes the log and its index; it needs the file to itself.
        if (db.execAndGet("PRAGMA journal_mode=DELETE").getString() != "delete")
            return LogMerge::InUse;
    } catch (const SQLite::Exception& e) {
        return e.getErrorCode() == SQLITE_BUSY || e.getErrorCode() == SQLITE_LOCKED ? LogMerge::InUse
                                                                                    : LogMerge::Failed;
    }
    syncFolder(QFileInfo(file).absolutePath());
    return somethingAt(log) || headerSaysWal(file) ? LogMerge::Failed : LogMerge::Merged;
}
