// SPDX-License-Identifier: GPL-3.0-or-later
#include "core/data_file/files/sole_use_claim.h"

#include "core/data_file/files/empty_journal.h"

#include <cerrno>
#include <csignal>
#include <cstdlib>

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <sqlite3.h>
#include <SQLiteCpp/Database.h>
#include <SQLiteCpp/Exception.h>

#include <QFile>

namespace {

bool somethingAt(const std::string& path) {
    struct stat st {};
    return ::lstat(path.c_str(), &st) == 0;
}

#ifdef F_SETLEASE
// This process's descriptor of the file at path (the one the compacting connection opened), or -1.
int descriptorOf(const std::string& path) {
    struct stat target {};
    if (::stat(path.c_str(), &target) != 0)
        return -1;
    DIR* dir = ::opendir("/proc/self/fd");
    if (!dir)
        return -1;
    int found = -1;
    while (const dirent* entry = ::readdir(dir)) {
        char* end = nullptr;
        const long fd = std::strtol(entry->d_name, &end, 10);
        if (end == entry->d_name || *end != '\0' || fd == ::dirfd(dir))
            continue;
        struct stat st {};
        if (::fstat(static_cast<int>(fd), &st) == 0 && S_ISREG(st.st_mode) && st.st_dev == target.st_dev &&
            st.st_ino == target.st_ino) {
            found = static_cast<int>(fd);
            break;
        }
    }
    ::closedir(dir);
    return found;
}
#endif

} // namespace

SoleUseClaim::SoleUseClaim(SQLite::Database& compactor, bool allowLease) {
    const char* name = sqlite3_db_filename(compactor.getHandle(), "main");
    if (!name || !*name)
        return;
    const std::string path = name;
    const QString journal = QFile::decodeName(QByteArray::fromStdString(path + "-journal"));
    // A journal that SQLite would play back is only there while someone is writing (one left by a crash was
    // played back by the check), and a log only while another program has the file open in WAL mode (a leftover
    // one was merged before the check).
    const bool emptyJournal = somethingAt(path + "-journal") && journalHoldsNothing(journal);
    if ((somethingAt(path + "-journal") && !emptyJournal) || somethingAt(path + "-wal"))
        return;
    take(path, allowLease);
    // A journal that holds nothing goes once nobody else can begin a write into it; where it cannot go, it still
    // counts as a writer's.
    if (held() && emptyJournal && !(journalHoldsNothing(journal) && QFile::remove(journal)))
        release();
}

void SoleUseClaim::take(const std::string& path, bool allowLease) {
#ifdef F_SETLEASE
    if (allowLease) {
        const int fd = descriptorOf(path);
        if (fd >= 0) {
            // Set before every lease: giving a lease up resets it to the default SIGIO.
            ::fcntl(fd, F_SETSIG, SIGURG);
            if (::fcntl(fd, F_SETLEASE, F_WRLCK) == 0) {
                m_fd = fd;
                m_way = Way::Lease;
                return;
            }
            const int error = errno;
            ::fcntl(fd, F_SETSIG, 0);
            if (error == EAGAIN)
                return; // another descriptor of the file is open: another program has it
            // EINVAL (no leases on this file system), EACCES (not the owner): the write lock has to do.
        }
    }
#else
    (void)allowLease;
#endif
    try {
        m_writer = std::make_unique<SQLite::Database>(path, SQLite::OPEN_READWRITE, 200);
        m_writer->exec("BEGIN IMMEDIATE");
        m_way = Way::WriteLock;
    } catch (const SQLite::Exception&) {
        m_writer.reset(); // busy: another program is writing
    }
}

SoleUseClaim::~SoleUseClaim() {
    release();
}

bool SoleUseClaim::stillSole() const {
    switch (m_way) {
    case Way::None:
        return false;
    case Way::Lease:
#ifdef F_SETLEASE
        // While someone waits to open the file, the lease reads as what it is being broken down to.
        return ::fcntl(m_fd, F_GETLEASE) == F_WRLCK;
#else
        return false;
#endif
    case Way::WriteLock:
        return true;
    }
    return false;
}

void SoleUseClaim::release() {
#ifdef F_SETLEASE
    if (m_way == Way::Lease) {
        ::fcntl(m_fd, F_SETLEASE, F_UNLCK);
        ::fcntl(m_fd, F_SETSIG, 0);
        m_fd = -1;
    }
#endif
    if (m_writer) {
        try {
            m_writer->exec("ROLLBACK");
        } catch (const SQLite::Exception&) {
            // Closing the connection below ends the transaction all the same.
        }
        m_writer.reset();
    }
    m_way = Way::None;
}
