// SPDX-License-Identifier: GPL-3.0-or-later
#include "core/db/saved_query.h"

#include "core/db/data_connection.h"
#include "core/db/schema.h"

#include <SQLiteCpp/Database.h>
#include <SQLiteCpp/Statement.h>

namespace {
// Only names the program itself knows reach the SQL text; every outside value is a parameter.
QString knownSource(const QString& source) {
    for (const QString& known : {RowSourceName::Data, RowSourceName::ZindoIT, RowSourceName::REFER})
        if (source.compare(known, Qt::CaseInsensitive) == 0)
            return known;
    throw DataError(QStringLiteral("Unknown row source %1").arg(source));
}

struct ParameterScope {
    DataConnection& conn;
    ParameterScope(DataConnection& c, const QHash<QString, QVariant>& params) : conn(c) {
        for (auto it = params.begin(); it != params.end(); ++it)
            conn.setParameter(it.key(), it.value());
    }
    ~ParameterScope() { conn.clearParameters(); }
};
} // namespace

std::vector<qint64> rowSourceKeys(DataConnection& conn, const QString& source, const QHash<QString, QVariant>& params) {
    const QString name = knownSource(source);
    ParameterScope scope(conn, params);
    std::vector<qint64> keys;
    try {
        const QString order = name == RowSourceName::REFER ? QString() : QStringLiteral(" ORDER BY ") + kPersonOrder;
        SQLite::Statement q(conn.db(), (QStringLiteral("SELECT ID FROM ") + name + order).toStdString());
        while (q.executeStep())
            keys.push_back(q.getColumn(0).getInt64());
    } catch (const std::exception& e) {
        throw toDataError(e, QStringLiteral("The people could not be read from %1").arg(conn.path()));
    }
    return keys;
}
