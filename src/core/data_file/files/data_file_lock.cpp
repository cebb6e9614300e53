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

// The byte of roster.ldb whose lock is the use of the folder (the lock on roster.ldb itself is on the whole file, a
// lock of another kind).
constexpr off_t kUseByte = 1;

// Sets (F_RDLCK, F_WRLCK) or clears (F_UNLCK) the lock on the use byte, without waiting. False with errno set when
// another copy's lock stands in the way (EAGAIN) or locks cannot be had here.
bool lockUse(int fd, short type) {
    struct flock l {};
    l.l_type = type;
    l.l_whence = SEEK_SET;
    l.l_start = kUseByte;
    l.l_len = 1;
    return ::fcntl(fd, F_OFD_SETLK, &l) == 0;
}

// True when no other open file holds a lock on the use byte (no other copy shares the folder through this file).
bool useFree(int fd) {
    struct flock l {};
    l.l_type = F_WRLCK;
    l.l_whence = SEEK_SET;
    l.l_start = kUseByte;
    l.l_len = 1;
    return ::fcntl(fd, F_OFD_GETLK, &l) == 0 && l.l_type == F_UNLCK;
}

// The name still leads to the open file (its holder may have removed it meanwhile).
bool stillNamed(int fd, const QByteArray& native) {
    struct stat mine {
    }, named{};
    return ::fstat(fd, &mine) == 0 && ::stat(native.constData(), &named) == 0 && mine.st_dev == named.st_dev &&
           mine.st_ino == named.st_ino;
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
    releaseLock();
    if (m_useFolder != dataFolder)
        releaseUse();
    m_path = path;
    m_problem.clear();
    // The folder first: every copy of the program takes it, so a copy that cannot use roster.ldb is kept apart
    // from one that can.
    int why = 0;
    const Try folder = lockFolder(QFile::encodeName(dataFolder), m_folderFd, why);
    const Try file = folder == Try::Busy ? Try::Busy : lockFile(QFile::encodeName(path), m_fd);
    if (file == Try::Held) {
        m_state = State::Held;
    } else if (file == Try::Busy) {
        releaseLock();
        m_state = State::HeldByOther;
    } else if (folder == Try::Held) {
        m_state = State::HeldFolderOnly;
    } else {
        m_problem = inPlainWords(why);
        m_state = State::Unavailable;
    }
    if (m_use == Use::None)
        shareUse(dataFolder, 0);
    return m_state;
}

void DataFileLock::release() {
    releaseUse();
    releaseLock();
}

void DataFileLock::releaseLock() {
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

void DataFileLock::releaseUse() {
    if (m_useFd >= 0) {
        // The last copy that shared a folder nobody holds takes its roster.ldb along.
        const QByteArray native = QFile::encodeName(joinPath(m_useFolder, QStringLiteral("roster.ldb")));
        if (m_fd < 0 && useFree(m_useFd) && ::flock(m_useFd, LOCK_EX | LOCK_NB) == 0 && stillNamed(m_useFd, native))
            ::unlink(native.constData());
        ::close(m_useFd);
        m_useFd = -1;
    }
    m_useFolder.clear();
    m_use = Use::None;
}

DataFileLock::Use DataFileLock::shareUse(const QString& dataFolder, int waitMs) {
    if ((m_use == Use::Shared || m_use == Use::Whole) && m_useFolder == dataFolder)
        return m_use;
    releaseUse();
    m_useFolder = dataFolder;
    const QByteArray native = QFile::encodeName(joinPath(dataFolder, QStringLiteral("roster.ldb")));
    int waited = 0;
    for (int turn = 0; turn < 100000; ++turn) {
        const int fd = ::open(native.constData(), O_RDWR | O_CREAT | O_CLOEXEC, 0644);
        if (fd < 0)
            return m_use = Use::Unavailable;
        if (lockUse(fd, F_RDLCK)) {
            if (stillNamed(fd, native)) {
                m_useFd = fd;
                return m_use = Use::Shared;
            }
            ::close(fd); // removed by its holder meanwhile: the file of that name now is another
            continue;
        }
        const int err = errno;
        ::close(fd);
        if (err != EAGAIN && err != EACCES)
            return m_use = Use::Unavailable;
        if (waited >= waitMs)
            return m_use = Use::MoveRunning;
        constexpr int step = 20;
        ::usleep(step * 1000);
        waited += step;
    }
    return m_use = Use::Unavailable;
}

bool DataFileLock::takeWholeUse() {
    if (m_use == Use::Whole)
        return true;
    if (m_use != Use::Shared)
        return m_use != Use::MoveRunning;
    if (!lockUse(m_useFd, F_WRLCK))
        return false;
    m_use = Use::Whole;
    return true;
}

void DataFileLock::shareUseAgain() {
    if (m_use == Use::Whole && lockUse(m_useFd, F_RDLCK))
        m_use = Use::Shared;
}

void DataFileLock::swap(DataFileLock& other) noexcept {
    std::swap(m_fd, other.m_fd);
    std::swap(m_folderFd, other.m_folderFd);
    std::swap(m_path, other.m_path);
    std::swap(m_problem, other.m_problem);
    std::swap(m_state, other.m_state);
    std::swap(m_useFd, other.m_useFd);
    std::swap(m_useFolder, other.m_useFolder);
    std::swap(m_use, other.m_use);
}
