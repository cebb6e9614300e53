// SPDX-License-Identifier: GPL-3.0-or-later
#include "core/data_file/repair/repair_obstacles.h"

#include <cerrno>

#include <sys/resource.h>
#include <sys/statvfs.h>

#include <sqlite3.h>

#include <QFile>
#include <QFileInfo>

namespace {
// Whether the disk, or the limit on the size of a file this process writes, leaves less room than a file as large
// as the one at path needs (a repair writes about that much: a new index, or a new file).
bool shortOfRoomFor(const QString& path) {
    const QFileInfo info(path);
    const qint64 need = info.size();
    struct statvfs fs {};
    if (::statvfs(QFile::encodeName(info.absolutePath()).constData(), &fs) == 0 &&
        static_cast<qint64>(fs.f_bavail) * static_cast<qint64>(fs.f_frsize) < need)
        return true;
    rlimit limit{};
    return ::getrlimit(RLIMIT_FSIZE, &limit) == 0 && limit.rlim_cur != RLIM_INFINITY &&
           static_cast<qint64>(limit.rlim_cur) <= need;
}
} // namespace

bool outOfRoom(int code, int sysErrno, const QString& path) {
    if ((code & 0xFF) == SQLITE_FULL)
        return true;
    if ((code & 0xFF) != SQLITE_IOERR)
        return false;
    return sysErrno == ENOSPC || sysErrno == EDQUOT || sysErrno == EFBIG || shortOfRoomFor(path);
}

RepairResult::Obstacle obstacleOf(int code, int sysErrno, const QString& path) {
    if (outOfRoom(code, sysErrno, path))
        return RepairResult::Obstacle::NoRoom;
    switch (code & 0xFF) {
    case SQLITE_IOERR:
    case SQLITE_READONLY:
    case SQLITE_CANTOPEN:
    case SQLITE_PERM:
    case SQLITE_NOLFS:
    case SQLITE_NOMEM:
        return RepairResult::Obstacle::CannotWrite;
    default:
        return RepairResult::Obstacle::None; // damage (corrupt, not a database, a constraint its rows break...)
    }
}
