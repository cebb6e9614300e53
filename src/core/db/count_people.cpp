// SPDX-License-Identifier: GPL-3.0-or-later
#include "core/db/count_people.h"

#include "core/app/paths.h"
#include "core/db/data_connection.h"
#include "core/db/index_entry_count.h"
#include "core/db/raw_statement.h"

#include <algorithm>
#include <limits>
#include <memory>
#include <optional>

#include <sqlite3.h>
#include <SQLiteCpp/Database.h>
#include <SQLiteCpp/Exception.h>

#include <QString>

namespace {
qint32 clamped(qint64 n) {
    return static_cast<qint32>(std::min<qint64>(n, std::numeric_limits<qint32>::max()));
}

// count(*) reads the smallest index's pages; count(ID) would read every row.
constexpr const char* kCount = "SELECT count(*) FROM Data";
// The root page of the program's index on ID, as the program makes it (one entry for every row); none when the
// file holds another index of that name, or none.
constexpr const char* kIdIndexRoot = "SELECT rootpage FROM sqlite_schema WHERE type = 'index' AND name = 'ID' AND "
                                     "tbl_name = 'Data' AND sql = 'CREATE INDEX ID ON Data (ID)'";

struct Closing {
    void operator()(sqlite3* db) const { sqlite3_close(db); }
};
} // namespace

qint32 CountPeople(DataConnection& conn) {
    try {
        RawStatement q(conn.db().getHandle(), kCount);
        q.step();
        return clamped(sqlite3_column_int64(q.get(), 0));
    } catch (const std::exception& e) {
        throw toDataError(e, QStringLiteral("The people in %1 could not be counted").arg(conn.path()));
    }
}

qint32 CountPeople(const QString& dataFile) {
    try {
        // A connection of its own for this one count, used by this thread alone: SQLite's locks around each call
        // are not needed.
        sqlite3* handle = nullptr;
        const int opened =
            sqlite3_open_v2(nativePath(dataFile).c_str(), &handle, SQLITE_OPEN_READONLY | SQLITE_OPEN_NOMUTEX, nullptr);
        const std::unique_ptr<sqlite3, Closing> db(handle);
        if (opened != SQLITE_OK)
            throw SQLite::Exception(handle, opened);
        sqlite3_busy_timeout(handle, 5000);
        // One read of the file for the schema and the count: a read begun before the statement is prepared is the
        // one its schema is read in, and the count then needs no second look at the file's state. It ends with the
        // connection.
        for (const char* sql : {"BEGIN", "PRAGMA data_version"})
            RawStatement(handle, sql).step();
        // The index on ID holds one entry per person in the fewest pages: their entries are counted from the pages
        // themselves, read through the connection's own file while its read holds off every writer.
        {
            RawStatement index(handle, kIdIndexRoot);
            if (index.step())
                if (const std::optional<qint64> n =
                        indexEntryCount(handle, static_cast<quint32>(sqlite3_column_int64(index.get(), 0))))
                    return clamped(*n);
        }
        // The count reads each page of the smallest index once. With the default page cache each page read takes
        // a buffer of fresh memory, given back at the close; a cache of a few pages reads into the same few
        // buffers again.
        RawStatement(handle, "PRAGMA cache_size=-64").step();
        RawStatement q(handle, kCount);
        q.step();
        return clamped(sqlite3_column_int64(q.get(), 0));
    } catch (const std::exception& e) {
        throw toDataError(e, QStringLiteral("The people in %1 could not be counted").arg(dataFile));
    }
}
