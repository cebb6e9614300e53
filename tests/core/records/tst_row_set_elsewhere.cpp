// SPDX-License-Identifier: GPL-3.0-or-later
// The row set the windows are bound to: rows changed or deleted behind its back.
#include "core/db/data_connection.h"
#include "core/records/row_set.h"
#include "core/records/row_set_fixture.h"
#include "support/people_fixture.h"

#include <SQLiteCpp/Database.h>

#include <QSignalSpy>
#include <QTest>

class TestRowSetElsewhere : public RowSetFixture {
    Q_OBJECT
private slots:
    void rowsChangedElsewhere();
    void rowsDeletedElsewhereAreSkipped();
    void stepOverRowsDeletedElsewhere();
    void currentRowDeletedElsewhere();
    void editOfRowDeletedElsewhereIsDropped_data();
    void editOfRowDeletedElsewhereIsDropped();
};

void TestRowSetElsewhere::rowsChangedElsewhere() {
    const qint64 referrer = person("Adams");
    const qint64 client = addPerson(*m_conn, {{Col::LAST_NAME, "Baker"}, {Col::REFERRED, referrer}});
    auto rs = openData();
    {
        DataConnection other(m_path);
        other.db().exec(QStringLiteral("UPDATE Data SET REFERRED = 0 WHERE ID = %1").arg(client).toStdString());
        other.db().exec(QStringLiteral("UPDATE Data SET LAST_NAME = 'Aaa' WHERE ID = %1").arg(client).toStdString());
    }
    rs->MoveNext();
    QCOMPARE(rs->current().id(), client);
    QCOMPARE(rs->current()[Col::REFERRED].toLongLong(), 0);
    QCOMPARE(rs->current()[Col::LAST_NAME].toString(), QString("Aaa"));
    // It keeps its place until reload.
    QCOMPARE(rs->AbsolutePosition(), 1);
    rs->reload();
    QCOMPARE(rs->current().id(), client);
}
void TestRowSetElsewhere::rowsDeletedElsewhereAreSkipped() {
    IdList ids;
    for (const char* name : {"A", "B", "C", "D", "E", "F"})
        ids << person(name);
    auto rs = openData();
    RowSet sameConnection(m_conn, RowSourceName::Data);
    rs->Move(1);
    {
        DataConnection other(m_path);
        other.db().exec(QStringLiteral("DELETE FROM Data WHERE ID IN (%1, %2)").arg(ids[0]).arg(ids[2]).toStdString());
    }
    // Count and position are exact at once; stepping skips the rows that are gone.
    QCOMPARE(rs->RecordCount(), 4);
    QCOMPARE(rs->AbsolutePosition(), 0);
    QCOMPARE(rs->current().id(), ids[1]);
    rs->MoveNext();
    QCOMPARE(rs->current().id(), ids[3]);
    QCOMPARE(rs->AbsolutePosition(), 1);

    // A delete through another row set on the same connection counts as well.
    sameConnection.FindFirstId(ids[4]);
    sameConnection.Delete();
    rs->MoveNext();
    QCOMPARE(rs->current().id(), ids[5]);
    QCOMPARE(rs->RecordCount(), 3);
    QCOMPARE(stepBack(*rs), (IdList{ids[1], ids[3], ids[5]}));
    QVERIFY(!rs->FindFirstId(ids[2]));

    // The same in a large set, which checks its keys in one pass over the table.
    addNumberedPeople(*m_conn, 700);
    rs->reload();
    QCOMPARE(rs->RecordCount(), 703);
    rs->Move(400);
    const qint64 at400 = rs->current().id();
    m_conn->db().exec("DELETE FROM Data WHERE ID IN (SELECT ID FROM Data ORDER BY LAST_NAME LIMIT 10)");
    QCOMPARE(rs->RecordCount(), 693);
    QCOMPARE(rs->AbsolutePosition(), 390);
    QCOMPARE(rs->current().id(), at400);
}
void TestRowSetElsewhere::stepOverRowsDeletedElsewhere() {
    const IdList ids{person("A"), person("B"), person("C"), person("D"), person("E")};
    auto rs = openData();
    rs->Move(1);
    {
        DataConnection other(m_path);
        other.db().exec(QStringLiteral("DELETE FROM Data WHERE ID IN (%1, %2, %3)")
                            .arg(ids[0])
                            .arg(ids[2])
                            .arg(ids[3])
                            .toStdString());
    }
    // The very next step skips them, and position and count follow at once.
    rs->MoveNext();
    QCOMPARE(rs->current().id(), ids[4]);
    QCOMPARE(rs->AbsolutePosition(), 1);
    QCOMPARE(rs->RecordCount(), 2);
    rs->MovePrevious();
    QCOMPARE(rs->current().id(), ids[1]);
    QCOMPARE(rs->AbsolutePosition(), 0);
    rs->MovePrevious();
    QVERIFY(rs->isBOF());
}
void TestRowSetElsewhere::currentRowDeletedElsewhere() {
    const IdList ids{person("A"), person("B"), person("C")};
    auto rs = openData();
    rs->Move(1);
    rs->setField(Col::COMPANY, "typed");
    {
        DataConnection other(m_path);
        other.db().exec(QStringLiteral("DELETE FROM Data WHERE ID = %1").arg(ids[1]).toStdString());
    }
    QSignalSpy dropped(rs.get(), &RowSet::editDropped);
    QSignalSpy changed(rs.get(), &RowSet::currentChanged);
    // An explicit update says that the edit cannot be stored; the edit is gone with the row, and the row still
    // shows as it was, so the caller is not asked to store it again.
    QVERIFY_THROWS_EXCEPTION(DataError, rs->Update());
    QVERIFY(!rs->isDirty());
    QVERIFY(rs->current()[Col::COMPANY].isNull());
    QCOMPARE(rs->current().id(), ids[1]);
    QCOMPARE(changed.size(), 1);
    QCOMPARE(rs->Update(), 0);
    QCOMPARE(dropped.size(), 0); // the error was the notice
    // Moving off it goes on from its place, as after a delete.
    rs->MoveNext();
    QCOMPARE(rs->current().id(), ids[2]);
    QCOMPARE(rs->RecordCount(), 2);
    rs->MovePrevious();
    QCOMPARE(rs->current().id(), ids[0]);
    QCOMPARE(dropped.size(), 0);
}
void TestRowSetElsewhere::editOfRowDeletedElsewhereIsDropped_data() {
    QTest::addColumn<QString>("operation");
    QTest::addColumn<int>("lands");     // index among the four people of the row current afterwards; -1 = a new row
    QTest::addColumn<QString>("value"); // typed into STATE of the second person
    QTest::newRow("next") << "next" << 2 << "IL";
    QTest::newRow("next, refused value") << "next" << 2 << "ILL";
    QTest::newRow("previous") << "previous" << 0 << "IL";
    QTest::newRow("first") << "first" << 0 << "IL";
    QTest::newRow("last") << "last" << 3 << "IL";
    QTest::newRow("move +2") << "move+2" << 3 << "IL";
    QTest::newRow("move -1") << "move-1" << 0 << "IL";
    QTest::newRow("move 0") << "move+0" << 1 << "IL"; // stays on the removed row, which leaves at the next move
    QTest::newRow("find") << "find" << 3 << "IL";
    QTest::newRow("find nothing") << "find nothing" << 1 << "IL";
    QTest::newRow("find id") << "find id" << 0 << "IL";
    QTest::newRow("add") << "add" << -1 << "IL";
    QTest::newRow("reload") << "reload" << 0 << "IL";
}
// The person being edited was removed through another connection: the edit cannot be kept, so it is dropped,
// the operation goes on as asked, and the set tells of it once, when the operation is over.
void TestRowSetElsewhere::editOfRowDeletedElsewhereIsDropped() {
    QFETCH(QString, operation);
    QFETCH(int, lands);
    QFETCH(QString, value);
    const IdList ids{person("A"), person("B"), person("C"), person("D")};
    auto rs = openData();
    rs->Move(1);
    rs->setField(Col::STATE, value);
    {
        DataConnection other(m_path);
        other.db().exec(QStringLiteral("DELETE FROM Data WHERE ID = %1").arg(ids[1]).toStdString());
    }
    QSignalSpy written(rs.get(), &RowSet::rowWritten);
    QSignalSpy dropped(rs.get(), &RowSet::editDropped);
    qint64 currentWhenTold = -2;
    connect(rs.get(), &RowSet::editDropped, this,
            [&] { currentWhenTold = rs->isAdding() ? -1 : rs->current()[Col::ID].toLongLong(); });
    if (operation == "find")
        QVERIFY(rs->FindFirst(Col::LAST_NAME, "D"));
    else if (operation == "find nothing")
        QVERIFY(!rs->FindFirst(Col::LAST_NAME, "Q*"));
    else if (operation == "find id")
        QVERIFY(rs->FindFirstId(ids[0]));
    else if (operation == "add")
        rs->AddNew();
    else if (operation == "reload")
        rs->reload();
    else
        QVERIFY(applyMove(*rs, operation));

    const qint64 expected = lands < 0 ? -1 : ids[lands];
    QCOMPARE(rs->isAdding() ? -1 : rs->current().id(), expected);
    QCOMPARE(dropped.size(), 1);
    QCOMPARE(dropped[0][0].toLongLong(), ids[1]);
    QCOMPARE(dropped[0][1].toString(),
             QString("This person was removed from the data file elsewhere; the changes to it could not be kept."));
    QCOMPARE(currentWhenTold, expected); // told after the operation, not half-way through it
    QCOMPARE(written.size(), 0);
    QVERIFY(!rs->isDirty() || rs->isAdding());
    QCOMPARE(stored(ids[1], Col::LAST_NAME), QVariant("<no such row>"));
    if (rs->isAdding())
        rs->CancelUpdate();
    // The removed row is out of the set, and nothing more is told.
    QCOMPARE(stepForward(*rs), (IdList{ids[0], ids[2], ids[3]}));
    QCOMPARE(rs->RecordCount(), 3);
    QCOMPARE(dropped.size(), 1);
}

QTEST_GUILESS_MAIN(TestRowSetElsewhere)
#include "tst_row_set_elsewhere.moc"
