// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <sqlite3.h>
#include <SQLiteCpp/Exception.h>

#include <QByteArray>

// A statement straight on a connection's handle, finalised however we leave, for the reads of every person at
// once: its columns are read with SQLite's own calls, without an object made for each value. Throws what SQLiteCpp's
// statements throw (SQLite::Exception, with SQLite's code), which toDataError puts in the user's words.
class RawStatement {
public:
    RawStatement(sqlite3* handle, const QByteArray& sql) : m_db(handle) {
        check(sqlite3_prepare_v2(m_db, sql.constData(), static_cast<int>(sql.size()), &m_stmt, nullptr));
    }
    ~RawStatement() { sqlite3_finalize(m_stmt); }
    RawStatement(const RawStatement&) = delete;
    RawStatement& operator=(const RawStatement&) = delete;

    sqlite3_stmt* get() const { return m_stmt; }
    // The next row; false once there is none.
    bool step() {
        const int rc = sqlite3_step(m_stmt);
        if (rc == SQLITE_ROW)
            return true;
        if (rc != SQLITE_DONE)
            check(rc);
        return false;
    }
    // For the statement to run again, with other parameters.
    void reset() { sqlite3_reset(m_stmt); }

private:
    void check(int rc) const {
        if (rc != SQLITE_OK)
            throw SQLite::Exception(m_db, rc);
    }

    sqlite3* m_db;
    sqlite3_stmt* m_stmt = nullptr;
};
