// SPDX-License-Identifier: GPL-3.0-or-later
// CountPeople by file name counts what the file holds at that moment, whatever another program did to it since the
// last count: rows written or removed by another connection, rows still in another program's WAL log, a write not
// yet committed, the file replaced under its name; a file that does not read is told in the user's words.
#include "core/db/count_people.h"
#include "core/db/data_connection.h"
#include "core/db/data_error.h"
#include "core/db/index_entry_count.h"
#include "support/people_fixture.h"
#include "support/temp_data_file.h"

#include <sqlite3.h>
#include <SQLiteCpp/Database.h>
#include <SQLiteCpp/Transaction.h>

#include <QFile>
#include <QTest>

class TestCountPeople : public QObject {
    Q_OBJECT
private slots:
    void exactAfterAnotherProgram_data();
    void exactAfterAnotherProgram();
    void uncommittedWriteNotCounted();
    void fileReplacedUnderItsName();
    void fileThatDoesNotRead();
    void indexPagesCounted_data();
    void indexPagesCounted();
};

namespace {
std::string native(const QString& path) {
    return QFile::encodeName(path).toStdString();
}
} // namespace

void TestCountPeople::exactAfterAnotherProgram_data() {
    QTest::addColumn<QString>("change");
    QTest::addColumn<int>("expected");
    // More people than one page of the index holds.
    QTest::newRow("added") << "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 700) "
                              "INSERT INTO Data (LAST_NAME) SELECT 'X' || i FROM n"
                           << 705;
    QTest::newRow("removed") << "DELETE FROM Data WHERE ID > 2" << 2;
    QTest::newRow("left in a WAL log") << "PRAGMA journal_mode=WAL; INSERT INTO Data (LAST_NAME) VALUES ('W')" << 6;
    QTest::newRow("compacted into small pages")
        << "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 3000) "
           "INSERT INTO Data (LAST_NAME) SELECT 'X' || i FROM n; PRAGMA page_size=512; VACUUM"
        << 3005;
    QTest::newRow("an index named ID that leaves people out")
        << "DROP INDEX ID; CREATE INDEX ID ON Data (ID) WHERE ID > 3" << 5;
}

// Each count follows the file: the first count's reading leaves nothing behind that a later one would trust.
void TestCountPeople::exactAfterAnotherProgram() {
    QFETCH(QString, change);
    QFETCH(int, expected);
    TempDataFile f;
    QVERIFY2(f.ok(), f.error());
    addNumberedPeople(f.conn(), 5);
    QCOMPARE(CountPeople(f.path()), 5);
    QCOMPARE(CountPeople(f.conn()), 5);
    {
        // Another program, with the plain SQLite it has; its WAL log stays while its connection does.
        SQLite::Database other(native(f.path()), SQLite::OPEN_READWRITE);
        sqlite3_wal_autocheckpoint(other.getHandle(), 0);
        other.exec(change.toStdString());
        QCOMPARE(CountPeople(f.path()), expected);
        QCOMPARE(CountPeople(f.conn()), expected);
        QCOMPARE(f.people(), expected);
    }
}

// A write of another program that is not committed yet is no person yet; once committed it is.
void TestCountPeople::uncommittedWriteNotCounted() {
    TempDataFile f;
    QVERIFY2(f.ok(), f.error());
    addNumberedPeople(f.conn(), 3);
    SQLite::Database other(native(f.path()), SQLite::OPEN_READWRITE);
    SQLite::Transaction tx(other);
    other.exec("INSERT INTO Data (LAST_NAME) VALUES ('Pending')");
    QCOMPARE(CountPeople(f.path()), 3);
    tx.commit();
    QCOMPARE(CountPeople(f.path()), 4);
}

// Another file put in the place of the data file (a restore, a copy by hand) is the one counted next.
void TestCountPeople::fileReplacedUnderItsName() {
    TempDataFile f, g;
    QVERIFY2(f.ok() && g.ok(), f.ok() ? g.error() : f.error());
    addNumberedPeople(f.conn(), 4);
    addNumberedPeople(g.conn(), 9);
    QCOMPARE(CountPeople(f.path()), 4);
    QVERIFY(QFile::remove(f.path()));
    QVERIFY(QFile::copy(g.path(), f.path()));
    QCOMPARE(CountPeople(f.path()), 9);
}

void TestCountPeople::fileThatDoesNotRead() {
    TempDataFile f;
    QVERIFY2(f.ok(), f.error());
    const QString garbage = f.folder() + "/garbage.mdb";
    {
        QFile out(garbage);
        QVERIFY(out.open(QIODevice::WriteOnly));
        out.write(QByteArray(8192, 'x'));
    }
    for (const QString& path : {garbage, f.folder() + "/missing.mdb"}) {
        try {
            CountPeople(path);
            QFAIL(qPrintable("counted " + path));
        } catch (const DataError& e) {
            QVERIFY2(e.message().startsWith("The people in " + path + " could not be counted: "),
                     qPrintable(e.message()));
            QVERIFY(e.sqliteCode() != 0);
        }
    }
    QVERIFY(!QFile::exists(f.folder() + "/missing.mdb"));
}

void TestCountPeople::indexPagesCounted_data() {
    QTest::addColumn<QString>("before");
    QTest::addColumn<int>("people");
    QTest::addColumn<QString>("after");
    QTest::newRow("one page") << "" << 5 << "";
    QTest::newRow("two levels") << "" << 1500 << "";
    QTest::newRow("pages between the table's") << "PRAGMA page_size=1024; VACUUM" << 2000 << "";
    QTest::newRow("three levels, one after the other") << "" << 3000 << "PRAGMA page_size=512; VACUUM";
}

// The entries of the index on ID counted from its pages are the people SQL counts, at every depth of the tree and
// wherever its pages lie in the file.
void TestCountPeople::indexPagesCounted() {
    QFETCH(QString, before);
    QFETCH(int, people);
    QFETCH(QString, after);
    TempDataFile f;
    QVERIFY2(f.ok(), f.error());
    if (!before.isEmpty())
        f.conn().db().exec(before.toStdString());
    addNumberedPeople(f.conn(), people);
    if (!after.isEmpty())
        f.conn().db().exec(after.toStdString());
    SQLite::Database db(native(f.path()), SQLite::OPEN_READONLY);
    db.exec("BEGIN");
    QCOMPARE(db.execAndGet("SELECT count(*) FROM Data").getInt(), people);
    const auto rootOf = [&](const char* name) {
        SQLite::Statement q(db, "SELECT rootpage FROM sqlite_schema WHERE name = ?");
        q.bind(1, name);
        return q.executeStep() ? quint32(q.getColumn(0).getInt64()) : 0u;
    };
    const std::optional<qint64> counted = indexEntryCount(db.getHandle(), rootOf("ID"));
    QVERIFY(counted);
    QCOMPARE(*counted, qint64(people));
    // A table's pages are no index's.
    QVERIFY(!indexEntryCount(db.getHandle(), rootOf("Data")));
    db.exec("COMMIT");
    // Read through a WAL log the file alone is not the data: nothing.
    f.conn().db().exec("PRAGMA journal_mode=WAL");
    SQLite::Database wal(native(f.path()), SQLite::OPEN_READONLY);
    wal.exec("BEGIN");
    QCOMPARE(wal.execAndGet("SELECT count(*) FROM Data").getInt(), people);
    QVERIFY(!indexEntryCount(wal.getHandle(), rootOf("ID")));
}

QTEST_GUILESS_MAIN(TestCountPeople)
#include "tst_count_people.moc"
