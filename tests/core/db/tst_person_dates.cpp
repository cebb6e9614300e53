// SPDX-License-Identifier: GPL-3.0-or-later
// When each person was added and last changed: stamped by the writes of people, in the same transaction as the
// write, kept for a person put back, made in a file from before the dates were kept, and never in the way of a
// save.
#include "core/db/data_connection.h"
#include "core/db/person_dates.h"
#include "core/db/person_statements.h"
#include "core/db/schema.h"
#include "support/temp_data_file.h"

#include <sqlite3.h>
#include <SQLiteCpp/Database.h>
#include <SQLiteCpp/Statement.h>
#include <SQLiteCpp/Transaction.h>

#include <QTest>

namespace {
PersonRecord named(const QString& last) {
    PersonRecord r;
    r[Col::LAST_NAME] = last;
    return r;
}
const ColumnMask kLast = columnBit(Col::LAST_NAME);

QDateTime now() {
    QDateTime t = QDateTime::currentDateTimeUtc();
    return t.addMSecs(-t.time().msec());
}
int stamps(DataConnection& c) {
    return c.db().execAndGet("SELECT count(*) FROM PersonDates").getInt();
}
} // namespace

class TestPersonDates : public QObject {
    Q_OBJECT
private slots:
    void addedAndChanged();
    void fileWithoutTheTable();
    void stampAndWriteAreOne_data();
    void stampAndWriteAreOne();
    void aTableOfTheUsersOwnOfThatName();
    void repairWritesNoStamps();
    void gatheredStamps_data();
    void gatheredStamps();
};

void TestPersonDates::addedAndChanged() {
    TempDataFile f;
    QVERIFY2(f.ok(), f.error());
    PersonStatements people(f.conn());
    const QDateTime before = now();
    const qint64 id = people.insert(kLast, named("Lee"));
    PersonDates d = readPersonDates(f.conn().db(), id);
    QVERIFY(d.added.isValid());
    QVERIFY(d.added >= before && d.added <= now());
    QCOMPARE(d.changed, d.added);
    // A change moves the changed time only.
    f.conn().db().exec("UPDATE PersonDates SET ADDED = '2020-01-02 03:04:05', CHANGED = ADDED");
    QVERIFY(people.update(id, kLast, named("Lee-Ray")));
    d = readPersonDates(f.conn().db(), id);
    QCOMPARE(d.added, QDateTime(QDate(2020, 1, 2), QTime(3, 4, 5), Qt::UTC));
    QVERIFY(d.changed >= before);
    // Removed and put back with its ID, the person keeps the day it was added.
    people.remove(id);
    PersonRecord back = named("Lee");
    back[Col::ID] = id;
    QCOMPARE(people.insert(kLast | columnBit(Col::ID), back), id);
    QCOMPARE(readPersonDates(f.conn().db(), id).added, QDateTime(QDate(2020, 1, 2), QTime(3, 4, 5), Qt::UTC));
    // Someone stored by another tool (or before the dates were kept) has none; a change gives them a changed
    // time, and no added one.
    f.conn().db().exec("INSERT INTO Data (ID, LAST_NAME) VALUES (50, 'Old')");
    d = readPersonDates(f.conn().db(), 50);
    QVERIFY(!d.added.isValid() && !d.changed.isValid());
    QVERIFY(people.update(50, kLast, named("Older")));
    d = readPersonDates(f.conn().db(), 50);
    QVERIFY(!d.added.isValid() && d.changed.isValid());
    // Writing to nobody stamps nobody.
    QVERIFY(!people.update(51, kLast, named("Nobody")));
    QCOMPARE(f.conn().db().execAndGet("SELECT count(*) FROM PersonDates WHERE ID = 51").getInt(), 0);
}

void TestPersonDates::fileWithoutTheTable() {
    TempDataFile f;
    QVERIFY2(f.ok(), f.error());
    f.conn().db().exec("DROP TABLE PersonDates");
    QVERIFY(readSchemaShape(f.conn().db()).complete()); // a file from before the dates is whole
    QVERIFY(!readPersonDates(f.conn().db(), 1).added.isValid());
    PersonStatements people(f.conn());
    const qint64 id = people.insert(kLast, named("Lee"));
    QVERIFY(readPersonDates(f.conn().db(), id).added.isValid());
}

void TestPersonDates::stampAndWriteAreOne_data() {
    QTest::addColumn<bool>("outerTransaction");
    QTest::newRow("a save on its own") << false;
    QTest::newRow("inside an import's transaction") << true;
}

// A write the file refuses leaves no stamp, and the connection is not left inside a transaction.
void TestPersonDates::stampAndWriteAreOne() {
    QFETCH(bool, outerTransaction);
    TempDataFile f;
    QVERIFY2(f.ok(), f.error());
    PersonStatements people(f.conn());
    const qint64 id = people.insert(kLast, named("Lee"));
    f.conn().db().exec("DELETE FROM PersonDates");
    std::optional<SQLite::Transaction> tx;
    if (outerTransaction)
        tx.emplace(f.conn().db());
    QVERIFY_THROWS_EXCEPTION(DataError, people.update(id, kLast, named(QString(26, QLatin1Char('x')))));
    QVERIFY_THROWS_EXCEPTION(DataError, people.insert(kLast, named(QString(26, QLatin1Char('x')))));
    QCOMPARE(stamps(f.conn()), 0);
    QCOMPARE(sqlite3_get_autocommit(f.conn().db().getHandle()) != 0, !outerTransaction);
    people.update(id, kLast, named("Ray"));
    if (tx)
        tx->commit();
    QCOMPARE(stamps(f.conn()), 1);
    QVERIFY(sqlite3_get_autocommit(f.conn().db().getHandle()));
    // A new connection sees the write and its stamp together.
    DataConnection other(f.path(), DataConnection::Mode::ReadOnly);
    QCOMPARE(stamps(other), 1);
}

void TestPersonDates::aTableOfTheUsersOwnOfThatName() {
    TempDataFile f;
    QVERIFY2(f.ok(), f.error());
    f.conn().db().exec("DROP TABLE PersonDates; CREATE TABLE PersonDates (Note TEXT)");
    PersonStatements people(f.conn());
    const qint64 id = people.insert(kLast, named("Lee"));
    QVERIFY(people.update(id, kLast, named("Ray")));
    QCOMPARE(people.read(id)->text(Col::LAST_NAME), QStringLiteral("Ray"));
    QVERIFY(sqlite3_get_autocommit(f.conn().db().getHandle()));
}

void TestPersonDates::repairWritesNoStamps() {
    TempDataFile f;
    QVERIFY2(f.ok(), f.error());
    PersonStatements carried(f.conn(), PersonStatements::Stamps::Off);
    carried.insert(kLast, named("Lee"));
    QCOMPARE(stamps(f.conn()), 0);
}

void TestPersonDates::gatheredStamps_data() {
    QTest::addColumn<bool>("ownTable"); // a table PersonDates of the user's own, which keeps no dates
    QTest::newRow("the program's table") << false;
    QTest::newRow("a table of the user's own of that name") << true;
}

// An import's stamps, gathered and written at once, are those each write would have made: added and changed for a
// person added, changed only for one stored before without dates; and none before they are written.
void TestPersonDates::gatheredStamps() {
    QFETCH(bool, ownTable);
    TempDataFile f;
    QVERIFY2(f.ok(), f.error());
    if (ownTable)
        f.conn().db().exec("DROP TABLE PersonDates; CREATE TABLE PersonDates (Note TEXT)");
    f.conn().db().exec("INSERT INTO Data (ID, LAST_NAME) VALUES (50, 'Old')");
    const QDateTime before = now();
    SQLite::Transaction tx(f.conn().db());
    PersonStatements people(f.conn(), PersonStatements::Stamps::Gathered);
    const qint64 lee = people.insert(kLast, named("Lee"));
    const qint64 ray = people.insert(kLast, named("Ray"));
    QVERIFY(people.update(lee, kLast, named("Lee-Ray")));
    QVERIFY(people.update(50, kLast, named("Older")));
    QVERIFY(!people.update(999, kLast, named("Nobody")));
    QCOMPARE(stamps(f.conn()), 0);
    people.writeStamps();
    tx.commit();
    if (ownTable) {
        QCOMPARE(stamps(f.conn()), 0);
        QCOMPARE(people.read(lee)->text(Col::LAST_NAME), QStringLiteral("Lee-Ray"));
        return;
    }
    QCOMPARE(stamps(f.conn()), 3);
    for (qint64 id : {lee, ray}) {
        const PersonDates d = readPersonDates(f.conn().db(), id);
        QVERIFY(d.added >= before && d.added <= now());
        QCOMPARE(d.changed, d.added);
    }
    const PersonDates old = readPersonDates(f.conn().db(), 50);
    QVERIFY(!old.added.isValid() && old.changed >= before);
}

QTEST_GUILESS_MAIN(TestPersonDates)
#include "tst_person_dates.moc"
