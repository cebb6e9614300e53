// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QStringList>
#include <QtGlobal>

class DataConnection;

// Many people added at once in one transaction cost less when table Data's indexes are built once afterwards
// than when each index takes each new row in turn: a bulk load drops the program's indexes on Data and makes
// them again from the one list of the schema. It is used only when the people coming in are many beside those
// already there (rebuilding costs as many rows as the table then holds). Indexes of the user's own stay as they
// are. Must run inside the caller's transaction, so a failure or a crash leaves every index as it was.
class BulkLoad {
public:
    // Drops the indexes when expectedPeople is at least the number of people in the file. Throws DataError.
    BulkLoad(DataConnection& conn, qint64 expectedPeople);
    // Makes the dropped indexes again (before the commit). Throws DataError.
    void finish();
    bool active() const { return !m_dropped.isEmpty(); }

private:
    DataConnection& m_conn;
    QStringList m_dropped; // their statements
};
