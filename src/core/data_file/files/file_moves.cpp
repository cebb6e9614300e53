// SPDX-License-Identifier: GPL-3.0-or-later
#include "core/data_file/files/file_moves.h"

#include <cerrno>
#include <cstdio>

#include <fcntl.h>
#include <stdio.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>

namespace {
QByteArray native(const QString& path) {
    return QFile::encodeName(path);
}

bool syncPath(const QString& path, int flags);

// Copies from to a new file beside to, written to disk, and renames it into place (replacing or not).
bool copyInto(const QString& from, const QString& to, bool replace) {
    const QString part = to + QStringLiteral(".part");
    ::unlink(native(part).constData()); // only ever a leftover of an earlier copy cut short
    if (!createEmptyLike(part, from))
        return false;
    bool ok = false;
    {
        QFile in(from), out(part);
        if (in.open(QIODevice::ReadOnly) && out.open(QIODevice::WriteOnly | QIODevice::Truncate)) {
            ok = true;
            while (ok && !in.atEnd()) {
                const QByteArray chunk = in.read(1 << 20);
                ok = !chunk.isEmpty() && out.write(chunk) == chunk.size();
            }
            ok = ok && out.flush() && ::fsync(out.handle()) == 0;
        }
    }
    ok = ok && (replace ? renameReplace(part, to) : renameNoReplace(part, to));
    if (!ok) {
        const int why = errno; // what failed, for the caller (the removal must not change it)
        ::unlink(native(part).constData());
        errno = why;
        return false;
    }
    syncFolder(QFileInfo(to).absolutePath());
    return true;
}

bool syncPath(const QString& path, int flags) {
    const int fd = ::open(native(path).constData(), flags | O_CLOEXEC);
    if (fd < 0)
        return false;
    const bool ok = ::fsync(fd) == 0;
    ::close(fd);
    return ok;
}
} // namespace

bool renameNoReplace(const QString& from, const QString& to) {
    if (::renameat2(AT_FDCWD, native(from).constData(), AT_FDCWD, native(to).constData(), RENAME_NOREPLACE) == 0)
        return true;
    if (errno != EINVAL && errno != ENOSYS)
        return false;
    // A file system without the no-replace flag: look first (a single-user folder; the lock keeps our own copies
    // out of each other's way).
    struct stat st {};
    if (::lstat(native(to).constData(), &st) == 0) {
        errno = EEXIST;
        return false;
    }
    return std::rename(native(from).constData(), native(to).constData()) == 0;
}

bool renameReplace(const QString& from, const QString& to) {
    return std::rename(native(from).constData(), native(to).constData()) == 0;
}

void removeCompanions(const QString& path) {
    for (const char* suffix : {"-journal", "-wal", "-shm"})
        QFile::remove(path + QLatin1String(suffix));
}

void syncFolder(const QString& folder) {
    syncPath(folder, O_RDONLY | O_DIRECTORY);
}

bool syncFile(const QString& path) {
    return syncPath(path, O_RDONLY);
}

bool createEmptyLike(const QString& path, const QString& model) {
    struct stat st {};
    if (::stat(native(model).constData(), &st) != 0)
        return false;
    const mode_t mode = st.st_mode & 0777;
    // Made with no permission at all, then given the model's: at no moment more than the model allows.
    const int fd = ::open(native(path).constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0);
    if (fd < 0)
        return false;
    // Another owner first: a change of owner by root may clear bits that the mode then sets again.
    bool ok = ::geteuid() != 0 || (st.st_uid == ::geteuid() && st.st_gid == ::getegid()) ||
              ::fchown(fd, st.st_uid, st.st_gid) == 0;
    ok = ok && ::fchmod(fd, mode) == 0;
    ::close(fd);
    if (!ok)
        ::unlink(native(path).constData());
    return ok;
}

QString linkTarget(const QString& path) {
    QString at = QFileInfo(path).absoluteFilePath();
    // A chain of links is followed to its end; a loop is not (it names no file, and stays as it is).
    for (int hops = 0; hops < 40; ++hops) {
        const QFileInfo info(at);
        if (!info.isSymLink())
            return hops == 0 ? QString() : QDir::cleanPath(at);
        const QString next = info.symLinkTarget();
        if (next.isEmpty())
            return QString();
        at = QDir::isAbsolutePath(next) ? next : info.dir().absoluteFilePath(next);
    }
    return QString();
}

bool moveNoReplace(const QString& from, const QString& to) {
    if (renameNoReplace(from, to))
        return true;
    if (errno != EXDEV || !copyInto(from, to, false))
        return false;
    ::unlink(native(from).constData());
    syncFolder(QFileInfo(from).absolutePath());
    return true;
}

bool copyReplace(const QString& from, const QString& to) {
    return copyInto(from, to, true);
}
