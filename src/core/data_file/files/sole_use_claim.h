// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <memory>
#include <string>

namespace SQLite {
class Database;
}

// Makes sure that no other program has the data file open while it is compacted and renamed, and notices one
// that opens it before the claim is given up. The lock on roster.ldb only keeps out a second copy of Zindo; a
// program such as the sqlite3 tool that has the file open would otherwise go on writing into the file that has
// just become the backup.
//
// Two ways, the first where the system allows it:
// - Lease: a write lease on the compacting connection's own descriptor of the file. The kernel grants it only
//   while no other descriptor of the file is open anywhere (in any process, this one included). Someone who opens
//   the file while it is held waits in the open (at most /proc/sys/fs/lease-break-time, 45 s by default) until
//   the claim is given up, and stillSole() turns false. The kernel signals such an open with SIGURG here, which
//   is ignored unless a handler is set (the default SIGIO would end the program).
// - Write lock, where the file system has no leases or they are not allowed to this user: a second connection
//   takes a write transaction (BEGIN IMMEDIATE, waiting at most 200 ms) and holds it. This sees a program that is
//   writing or holds a journal, not one that merely has the file open.
// Either way the claim fails when the file has a journal that holds something to roll back (someone is in the
// middle of a write) or a WAL log (another program has the file open in WAL mode). A journal that holds nothing
// (see empty_journal.h) is removed once the claim is held.
class SoleUseClaim {
public:
    enum class Way { None, Lease, WriteLock };

    // compactor: the open connection that will read the data file; nothing else of this process may have the
    // file open, and the claim is given up before the compactor is closed. allowLease false goes straight to the
    // write lock (as on a file system without leases).
    explicit SoleUseClaim(SQLite::Database& compactor, bool allowLease = true);
    ~SoleUseClaim();
    SoleUseClaim(const SoleUseClaim&) = delete;
    SoleUseClaim& operator=(const SoleUseClaim&) = delete;

    // The claim is held: no other program had the file open (Lease) or was writing it (WriteLock).
    bool held() const { return m_way != Way::None; }
    Way way() const { return m_way; }
    // Still held, and nobody has begun to open the file since it was taken (for the write lock: still held).
    bool stillSole() const;
    // Gives the claim up; anyone waiting to open the file goes on.
    void release();

private:
    void take(const std::string& path, bool allowLease);

    Way m_way = Way::None;
    int m_fd = -1; // the compactor's descriptor that carries the lease
    std::unique_ptr<SQLite::Database> m_writer;
};
