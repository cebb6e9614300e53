// SPDX-License-Identifier: GPL-3.0-or-later
#include "core/exchange/bulk_load.h"

#include "core/db/data_connection.h"
#include "core/db/schema.h"

#include <SQLiteCpp/Database.h>

#include <utility>

BulkLoad::BulkLoad(DataConnection& conn, qint64 expectedPeople) : m_conn(conn) {
    try {
        SQLite::Database& db = conn.db();
        if (db.execAndGet("SELECT count(*) FROM Data").getInt64() > expectedPeople)
            return;
        const SchemaShape shape = readSchemaShape(db);
        for (const SchemaObject& o : schemaObjects()) {
            if (o.view || o.table || !shape.has(o))
                continue;
            try {
                db.exec(QStringLiteral("DROP INDEX \"%1\"").arg(o.name).toStdString());
            } catch (const SQLite::Exception&) {
                // An index the connection cannot drop now (a statement of the window still reads it): the rest
                // stay too, and the import keeps them up to date as it goes, only slower.
                break;
            }
            m_dropped << o.statement;
        }
    } catch (const std::exception& e) {
        throw toDataError(e, QStringLiteral("The people could not be added to %1").arg(conn.path()));
    }
}

void BulkLoad::finish() {
    try {
        for (const QString& statement : std::exchange(m_dropped, {}))
            m_conn.db().exec(statement.toStdString());
    } catch (const std::exception& e) {
        throw toDataError(e, QStringLiteral("The people could not be added to %1").arg(m_conn.path()));
    }
}
