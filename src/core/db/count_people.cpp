// SPDX-License-Identifier: GPL-3.0-or-later
#include "core/db/count_people.h"

#include "core/app/paths.h"
#include "core/db/data_connection.h"

#include <limits>

#include <SQLiteCpp/Database.h>
#include <SQLiteCpp/Statement.h>

#include <QFile>
#include <QString>

namespace {
qint32 countRows(SQLite::Database& db) {
    // count(*) reads the smallest index's pages; count(ID) would read every row.
    SQLite::Statement q(db, "SELECT count(*) FROM Data");
    q.executeStep();
    const qint64 n = q.getColumn(0).getInt64();
    return static_cast<qint32>(std::min<qint64>(n, std::numeric_limits<qint32>::max()));
}
} // namespace

qint32 CountPeople(DataConnection& conn) {
    try {
        return countRows(conn.db());
    } catch (const std::exception& e) {
        throw toDataError(e, QStringLiteral("The people in %1 could not be counted").arg(conn.path()));
    }
}

qint32 CountPeople(const QString& dataFile) {
    try {
        SQLite::Database db(nativePath(dataFile), SQLite::OPEN_READONLY, 5000);
        // The count reads each page of the smallest index once. With the default page cache each page read takes
        // a buffer of fresh memory, given back at the close; a cache of a few pages reads into the same few
        // buffers again.
        db.exec("PRAGMA cache_size=-64");
        return countRows(db);
    } catch (const std::exception& e) {
        throw toDataError(e, QStringLiteral("The people in %1 could not be counted").arg(dataFile));
    }
}
