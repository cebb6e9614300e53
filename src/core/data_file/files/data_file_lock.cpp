// SPDX-License-Identifier: GPL-3.0-or-later
#include "core/data_file/files/data_file_lock.h"

#include "core/app/paths.h"

#include <cerrno>
#include <cstring>
#include <utility>

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QFile>

namespace {
enum class Try { Held, Busy, Failed };

// The lock on the folder's own descriptor. fd is the open folder on Held, -1 otherwise; why says what failed.
Try lockFolder(const QByteArray& folder, int& fd, int& why) {
    fd = ::open(folder.constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) {
        why = errno;
        return Try::Failed;
    }
    if (::flock(fd, LOCK_EX | LOCK_NB) == 0)
        return Try::Held;
    why = errno;
    ::close(fd);
    fd = -1;
    return why == EWOULDBLOCK ? Try::Busy : Try::Failed;
}

// The lock on roster.ldb. The holder removes the file when it lets go, so a file opened just before that removal
// may no longer be the one on disk: lock, then make sure the name still leads to the locked file. A few turns
// settle it.
Try lockFile(const QByteArray& native, int& fd) {
    fd = -1;
    for (int attempt = 0; attempt < 5; ++attempt) {
        const int opened = ::open(native.constData(), O_RDWR | O_CREAT | O_CLOEXEC, 0644);
        if (opened < 0)
            return Try::Failed;
        if (::flock(opened, LOCK_EX | LOCK_NB) != 0) {
            const bool busy = errno == EWOULDBLOCK;
            ::close(opened);
            return busy ? Try::Busy : Try::Failed;
        }
        struct stat mine {
        }, named{};
        if (::fstat(opened, &mine) == 0 && ::stat(native.constData(), &named) == 0 && mine.st_dev == named.st_dev &&
            mine.st_ino == named.st_ino) {
            fd = opened;
            return Try::Held;
        }
        ::close(opened);
    }
    return Try::Failed;
}

QString inPlainWords(int error) {
    switch (error) {
    case EACCES:
    case EPERM:
        return QStringLiteral("Zindo may not read it");
    case ENOENT:
        return QStringLiteral("it does not exist");
    case ENOTDIR:
        return QStringLiteral("it is not a folder");
    case ENOLCK:
    case EOPNOTSUPP:
    case EINVAL:
        return QStringLiteral("its disk does not allow locks");
    default:
        return QString::fromLocal8Bit(std::strerror(error));
    }
}
} // namespace

DataFileLock::~DataFileLock() {
    release();
}

DataFileLock::State DataFileLock::acquire(const QString& dataFolder) {
    const QString path = joinPath(dataFolder, QStringLiteral("roster.ldb"));
    if (held() && path == m_path)
        return m_state;
    release();
    m_path = path;
    m_problem.clear();
    // The folder first: every copy of the program takes it, so a copy that cannot use roster.ldb is kept apart
    // from one that can.
    int why = 0;
    const Try folder = lockFolder(QFile::encodeName(dataFolder), m_folderFd, why);
    if (folder == Try::Busy) {
        m_state = State::HeldByOther;
        return m_state;
    }
    const Try file = lockFile(QFile::encodeName(path), m_fd);
    if (file == Try::Held) {
        m_state = State::Held;
    } else if (file == Try::Busy) {
        release();
        m_state = State::HeldByOther;
    } else if (folder == Try::Held) {
        m_state = State::HeldFolderOnly;
    } else {
        m_problem = inPlainWords(why);
        m_state = State::Unavailable;
    }
    return m_state;
}

void DataFileLock::release() {
    if (m_fd >= 0) {
        // Removed while still locked, so nobody can lock the old file and believe it is the current one.
        ::unlink(QFile::encodeName(m_path).constData());
        ::close(m_fd);
        m_fd = -1;
    }
    if (m_folderFd >= 0) {
        ::close(m_folderFd);
        m_folderFd = -1;
    }
    m_state = State::NotTried;
}

void DataFileLock::swap(DataFileLock& other) noexcept {
    std::swap(m_fd, other.m_fd);
    std::swap(m_folderFd, other.m_folderFd);
    std::swap(m_path, other.m_path);
    std::swap(m_problem, other.m_problem);
    std::swap(m_state, other.m_state);
}
