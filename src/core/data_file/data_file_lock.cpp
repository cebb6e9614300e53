#include "core/data_file/data_file_lock.h"

#include "core/app/paths.h"

#include <cerrno>
#include <utility>

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QFile>

DataFileLock::~DataFileLock() {
    release();
}

DataFileLock::State DataFileLock::acquire(const QString& dataFolder) {
    const QString path = joinPath(dataFolder, QStringLiteral("roster.ldb"));
    if (m_state == State::Held && path == m_path)
        return m_state;
    release();
    m_path = path;
    const QByteArray native = QFile::encodeName(path);
    // The holder removes the file when it lets go, so a file opened just before that removal may no longer be
    // the one on disk: lock, then make sure the name still leads to the locked file. A few turns settle it.
    for (int attempt = 0; attempt < 5; ++attempt) {
        const int fd = ::open(native.constData(), O_RDWR | O_CREAT | O_CLOEXEC, 0644);
        if (fd < 0) {
            m_state = State::Unavailable;
            return m_state;
        }
        if (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
            const bool busy = errno == EWOULDBLOCK;
            ::close(fd);
            m_state = busy ? State::HeldByOther : State::Unavailable;
            return m_state;
        }
        struct stat opened {
        }, named{};
        if (::fstat(fd, &opened) == 0 && ::stat(native.constData(), &named) == 0 && opened.st_dev == named.st_dev &&
            opened.st_ino == named.st_ino) {
            m_fd = fd;
            m_state = State::Held;
            return m_state;
        }
        ::close(fd);
    }
    m_state = State::Unavailable;
    return m_state;
}

void DataFileLock::release() {
    if (m_fd >= 0) {
        // Removed while still locked, so nobody can lock the old file and believe it is the current one.
        ::unlink(QFile::encodeName(m_path).constData());
        ::close(m_fd);
        m_fd = -1;
    }
    m_state = State::NotTried;
}

void DataFileLock::swap(DataFileLock& other) noexcept {
    std::swap(m_fd, other.m_fd);
    std::swap(m_path, other.m_path);
    std::swap(m_state, other.m_state);
}
