// SPDX-License-Identifier: GPL-3.0-or-later
#include "core/printing/print_job_files.h"

#include <cstdlib>

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QDir>
#include <QFile>

namespace {
const QString kPrefix = QStringLiteral("zindo-job-");
const QString kSuffix = QStringLiteral(".pdf");

// A runtime folder as the desktop makes it: a folder of this user's that only this user may enter.
bool isPrivateFolder(const QByteArray& path) {
    struct stat st {};
    return !path.isEmpty() && QDir::isAbsolutePath(QFile::decodeName(path)) && ::stat(path.constData(), &st) == 0 &&
           S_ISDIR(st.st_mode) && st.st_uid == ::getuid() && (st.st_mode & 077) == 0;
}
} // namespace

namespace PrintJobFiles {

QString folder() {
    const QByteArray runtime = qgetenv("XDG_RUNTIME_DIR");
    return isPrivateFolder(runtime) ? QDir::cleanPath(QFile::decodeName(runtime)) : QDir::tempPath();
}

Claimed::~Claimed() {
    release();
}

bool Claimed::make() {
    release();
    QByteArray name = QFile::encodeName(QDir(folder()).filePath(kPrefix + QStringLiteral("XXXXXX") + kSuffix));
    // Made with mode 0600 whatever the umask, so names and addresses are never readable by others.
    const int fd = ::mkstemps(name.data(), int(kSuffix.size()));
    if (fd < 0)
        return false;
    ::fcntl(fd, F_SETFD, FD_CLOEXEC);
    if (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
        ::unlink(name.constData());
        ::close(fd);
        return false;
    }
    m_fd = fd;
    m_path = QFile::decodeName(name);
    return true;
}

void Claimed::release() {
    if (m_fd >= 0)
        ::close(m_fd);
    m_fd = -1;
    m_path.clear();
}

int removeLeftovers() {
    const QDir dir(folder());
    int removed = 0;
    for (const QString& name :
         dir.entryList({kPrefix + QLatin1Char('*') + kSuffix}, QDir::Files | QDir::Hidden | QDir::NoSymLinks)) {
        const QByteArray path = QFile::encodeName(dir.filePath(name));
        const int fd = ::open(path.constData(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW);
        if (fd < 0)
            continue;
        struct stat st {};
        // Only this user's files, and only those no running job claims.
        if (::fstat(fd, &st) == 0 && st.st_uid == ::getuid() && ::flock(fd, LOCK_EX | LOCK_NB) == 0 &&
            ::unlink(path.constData()) == 0)
            ++removed;
        ::close(fd);
    }
    return removed;
}

} // namespace PrintJobFiles
