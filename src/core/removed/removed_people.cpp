// SPDX-License-Identifier: GPL-3.0-or-later
#include "core/removed/removed_people.h"

#include "core/app/paths.h"
#include "core/db/data_connection.h"
#include "core/db/data_error.h"
#include "core/db/person_statements.h"
#include "core/db/schema.h"

#include <SQLiteCpp/Database.h>
#include <SQLiteCpp/Statement.h>
#include <SQLiteCpp/Transaction.h>

#include <QStringList>

namespace {
bool hasBin(SQLite::Database& db) {
    return db.tableExists("RemovedPerson");
}

// The person's columns as the bin names them, in column order.
QString columnList() {
    QStringList names;
    for (const ColumnInfo& c : dataColumns())
        names << QLatin1String(c.name);
    return names.join(QStringLiteral(", "));
}

void bindValue(SQLite::Statement& st, int index, const ColumnInfo& c, const QVariant& v) {
    if (v.isNull())
        st.bind(index);
    else if (!c.text) // ID and REFERRED
        st.bind(index, static_cast<int64_t>(v.toLongLong()));
    else
        st.bind(index, v.toString().toStdString());
}
} // namespace

namespace RemovedPeople {

qint64 keep(SQLite::Database& db, const PersonRecord& person, const std::vector<qint64>& links) {
    db.exec(kRemovedPersonTable);
    QStringList ids, marks;
    for (qint64 link : links)
        ids << QString::number(link);
    for (int i = 0; i < kColumnCount; ++i)
        marks << QStringLiteral("?%1").arg(i + 2);
    SQLite::Statement insert(db, QStringLiteral("INSERT INTO RemovedPerson (REMOVED, LINKS, %1) VALUES "
                                                "(datetime('now'), ?1, %2)")
                                     .arg(columnList(), marks.join(QStringLiteral(", ")))
                                     .toStdString());
    insert.bind(1, ids.join(QLatin1Char(' ')).toStdString());
    for (int i = 0; i < kColumnCount; ++i)
        bindValue(insert, i + 2, dataColumns()[i], person.values[i]);
    // Another program's trigger on the table may drop the row or take it out again: the person is then not
    // kept, and the removal must not go on as though it were.
    const int written = insert.exec();
    const qint64 binId = db.getLastInsertRowid();
    SQLite::Statement there(db, "SELECT 1 FROM RemovedPerson WHERE BinID = ?");
    there.bind(1, static_cast<int64_t>(binId));
    if (written != 1 || !there.executeStep())
        throw DataError(QStringLiteral("The person could not be kept among the removed people: the table "
                                       "RemovedPerson of %1 did not keep it (another program may have changed it).")
                            .arg(QString::fromStdString(db.getFilename())));
    return binId;
}

QList<Entry> list(SQLite::Database& db) {
    QList<Entry> out;
    if (!hasBin(db))
        return out;
    SQLite::Statement q(db, "SELECT BinID, ifnull(LAST_NAME, ''), ifnull(FIRST_NAME, ''), ifnull(COMPANY, ''), "
                            "REMOVED FROM RemovedPerson ORDER BY BinID DESC");
    while (q.executeStep()) {
        Entry e;
        e.binId = q.getColumn(0).getInt64();
        const QString last = QString::fromStdString(q.getColumn(1).getString());
        const QString first = QString::fromStdString(q.getColumn(2).getString());
        e.name = first.isEmpty() || last.isEmpty() ? last + first : last + QStringLiteral(", ") + first;
        e.organization = QString::fromStdString(q.getColumn(3).getString());
        e.removed = QString::fromStdString(q.getColumn(4).getString());
        out << e;
    }
    return out;
}

qint64 putBack(DataConnection& conn, qint64 binId) {
    SQLite::Database& db = conn.db();
    if (!hasBin(db))
        return 0;
    // Immediate: another connection's write (a sync's) is waited for here, not refused after the first read.
    SQLite::Transaction tx(db, SQLite::TransactionBehavior::IMMEDIATE);
    SQLite::Statement row(
        db, QStringLiteral("SELECT LINKS, %1 FROM RemovedPerson WHERE BinID = ?").arg(columnList()).toStdString());
    row.bind(1, static_cast<int64_t>(binId));
    if (!row.executeStep())
        return 0;
    const QStringList links =
        QString::fromStdString(row.getColumn(0).getString()).split(QLatin1Char(' '), Qt::SkipEmptyParts);
    PersonRecord person;
    ColumnMask columns = 0;
    for (int i = 1; i < kColumnCount; ++i) {
        const SQLite::Column c = row.getColumn(i + 1);
        if (c.isNull())
            continue;
        const ColumnInfo& info = dataColumns()[i];
        person.values[i] = info.text ? QVariant(QString::fromStdString(c.getString()))
                                     : QVariant(static_cast<qlonglong>(c.getInt64()));
        // Empty values stay null, as a person typed anew has them.
        if (!person.values[i].toString().isEmpty())
            columns |= ColumnMask{1} << i;
    }
    const qint64 oldId = row.getColumn(1).isNull() ? 0 : row.getColumn(1).getInt64();
    row.reset();
    PersonStatements people(conn);
    const qint64 id = people.insert(columns, person);
    std::vector<qint64> linked;
    for (const QString& link : links)
        linked.push_back(link.toLongLong());
    relink(db, oldId, id, linked);
    forget(db, binId);
    tx.commit();
    return id;
}

void relink(SQLite::Database& db, qint64 oldId, qint64 newId, const std::vector<qint64>& links) {
    // A statement on the two IDs: ?1 the person as removed, ?2 the person put back.
    const auto fromOldToNew = [&](const char* sql) {
        SQLite::Statement q(db, sql);
        q.bind(1, static_cast<int64_t>(oldId));
        q.bind(2, static_cast<int64_t>(newId));
        q.exec();
    };
    // Its own link: one who referred themselves refers the person put back, and a referrer who is no longer there
    // names nobody, as the links to a removed person do.
    fromOldToNew("UPDATE Data SET REFERRED = CASE WHEN REFERRED = ?1 THEN ?2 ELSE 0 END "
                 "WHERE ID = ?2 AND REFERRED <> 0 AND (REFERRED = ?1 OR "
                 "NOT EXISTS (SELECT 1 FROM Data AS r WHERE r.ID = Data.REFERRED))");
    // An ID another person holds now (given again after a repair, or by another program) is that person's: its
    // identities and dates stay with it.
    bool oldIdFree = oldId != 0;
    if (oldIdFree) {
        SQLite::Statement taken(db, "SELECT 1 FROM Data WHERE ID = ?1 AND ID <> ?2");
        taken.bind(1, static_cast<int64_t>(oldId));
        taken.bind(2, static_cast<int64_t>(newId));
        oldIdFree = !taken.executeStep();
    }
    if (oldIdFree) {
        // The same person: its identities in other address books (a sync meets its card again, nothing removed
        // there) and when it was added.
        if (db.tableExists("PersonUID"))
            fromOldToNew("UPDATE PersonUID SET ID = ?2 WHERE ID = ?1");
        if (db.tableExists("PersonDates")) {
            fromOldToNew("INSERT INTO PersonDates (ID, ADDED, CHANGED) SELECT ?2, ADDED, CHANGED FROM PersonDates "
                         "WHERE ID = ?1 ON CONFLICT (ID) DO UPDATE SET ADDED = excluded.ADDED");
            SQLite::Statement old(db, "DELETE FROM PersonDates WHERE ID = ?");
            old.bind(1, static_cast<int64_t>(oldId));
            old.exec();
        }
    }
    // Only the links nobody has set again since.
    SQLite::Statement back(db, "UPDATE Data SET REFERRED = ? WHERE ID = ? AND REFERRED = 0");
    for (qint64 link : links) {
        back.bind(1, static_cast<int64_t>(newId));
        back.bind(2, static_cast<int64_t>(link));
        back.exec();
        back.reset();
    }
}

void forget(SQLite::Database& db, qint64 binId) {
    if (!hasBin(db))
        return;
    SQLite::Statement del(db, "DELETE FROM RemovedPerson WHERE BinID = ?");
    del.bind(1, static_cast<int64_t>(binId));
    del.exec();
}

int dropOlderThan(SQLite::Database& db, int days) {
    if (!hasBin(db))
        return 0;
    SQLite::Statement del(db, "DELETE FROM RemovedPerson WHERE REMOVED < datetime('now', ?)");
    del.bind(1, QStringLiteral("-%1 days").arg(days).toStdString());
    return del.exec();
}

void dropOlderThan(const QString& path, int days) {
    try {
        SQLite::Database db(nativePath(path), SQLite::OPEN_READWRITE, 2000);
        dropOlderThan(db, days);
    } catch (const std::exception&) {
        // The bin waits for the next start.
    }
}

} // namespace RemovedPeople
