#include "support/people_fixture.h"

#include "core/db/data_connection.h"

#include <SQLiteCpp/Database.h>
#include <SQLiteCpp/Statement.h>
#include <SQLiteCpp/Transaction.h>

namespace {
void bindValue(SQLite::Statement& q, int index, const QVariant& v) {
    if (v.isNull())
        q.bind(index);
    else if (v.typeId() == QMetaType::Int || v.typeId() == QMetaType::LongLong)
        q.bind(index, static_cast<int64_t>(v.toLongLong()));
    else
        q.bind(index, v.toString().toStdString());
}
} // namespace

qint64 addPerson(DataConnection& conn, std::initializer_list<std::pair<Col, QVariant>> values) {
    QStringList names, marks;
    for (const auto& [col, value] : values) {
        names << QLatin1String(columnInfo(col).name);
        marks << QStringLiteral("?");
    }
    const QString sql = names.isEmpty() ? QStringLiteral("INSERT INTO Data DEFAULT VALUES")
                                        : QStringLiteral("INSERT INTO Data (%1) VALUES (%2)")
                                              .arg(names.join(QLatin1Char(',')), marks.join(QLatin1Char(',')));
    SQLite::Statement q(conn.db(), sql.toStdString());
    int i = 1;
    for (const auto& kv : values)
        bindValue(q, i++, kv.second);
    q.exec();
    return conn.db().getLastInsertRowid();
}

void addNumberedPeople(DataConnection& conn, int n) {
    SQLite::Transaction tx(conn.db());
    SQLite::Statement q(conn.db(), "INSERT INTO Data (FIRST_NAME, LAST_NAME) VALUES (?, ?)");
    for (int i = 0; i < n; ++i) {
        q.bind(1, QStringLiteral("First%1").arg(i).toStdString());
        q.bind(2, QStringLiteral("Last%1").arg(i, 5, 10, QLatin1Char('0')).toStdString());
        q.exec();
        q.reset();
    }
    tx.commit();
}
