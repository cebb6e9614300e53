// SPDX-License-Identifier: GPL-3.0-or-later
#include "core/db/saved_query.h"

#include "core/db/data_connection.h"
#include "core/db/order_key.h"
#include "core/db/raw_statement.h"
#include "core/db/schema.h"
#include "core/text/collation.h"

#include <sqlite3.h>

#include <SQLiteCpp/Database.h>
#include <SQLiteCpp/Statement.h>

namespace {
// Only names the program itself knows reach the SQL text; every outside value is a parameter.
QString knownSource(const QString& source) {
    // Letter case is ignored in the comparison, but what comes back is the constant's own
    // spelling: "data" gives "Data". The callers can therefore compare the result with
    // RowSourceName exactly.
    for (const QString& known : {RowSourceName::Data, RowSourceName::ZindoIT, RowSourceName::REFER})
        if (source.compare(known, Qt::CaseInsensitive) == 0)
            return known;
    throw DataError(QStringLiteral("Unknown row source %1").arg(source));
}

// The views read their parameters from the connection, through zindo_param, not from the
// statement. The values therefore have to be set before the query runs, and the destructor clears
// them on each way out of the run, an exception included.
struct ParameterScope {
    DataConnection& conn;
    ParameterScope(DataConnection& c, const QHash<QString, QVariant>& params) : conn(c) {
        for (auto it = params.begin(); it != params.end(); ++it)
            conn.setParameter(it.key(), it.value());
    }
    ~ParameterScope() { conn.clearParameters(); }
};

// The IDs in the person order of a language: the last names' keys made once each, then one sort.
std::vector<qint64> keysInOrder(DataConnection& conn, const QString& name, const Collation& collation) {
    // No ORDER BY here: the rows come as the file gives them, and the sort below decides the
    // order.
    RawStatement q(conn.db().getHandle(), (QStringLiteral("SELECT ID, LAST_NAME FROM ") + name).toUtf8());
    std::vector<KeyedId> rows;
    CollationKeys made(collation);
    while (q.step())
        rows.push_back({OrderKey::ofColumn(q.get(), 1, made), sqlite3_column_int64(q.get(), 0)});
    sortByKeyThenId(rows);
    std::vector<qint64> keys;
    keys.reserve(rows.size());
    for (const KeyedId& row : rows)
        keys.push_back(row.id);
    return keys;
}
} // namespace

std::vector<qint64> rowSourceKeys(DataConnection& conn, const QString& source, const QHash<QString, QVariant>& params) {
    const QString name = knownSource(source);
    ParameterScope scope(conn, params);
    std::vector<qint64> keys;
    const Collation& collation = Collation::current();
    try {
        // REFER never goes this way: its view has the columns ID and Name but no LAST_NAME to make
        // keys from.
        if (name != RowSourceName::REFER && !collation.isFileOrder())
            return keysInOrder(conn, name, collation);
        // REFER gets no order of its own here; its view already carries one, by last name, first
        // name and ID.
        const QString order = name == RowSourceName::REFER ? QString() : QStringLiteral(" ORDER BY ") + kPersonOrder;
        SQLite::Statement q(conn.db(), (QStringLiteral("SELECT ID FROM ") + name + order).toStdString());
        while (q.executeStep())
            keys.push_back(q.getColumn(0).getInt64());
    } catch (const std::exception& e) {
        throw toDataError(e, QStringLiteral("The people could not be read from %1").arg(conn.path()));
    }
    return keys;
}
