// SPDX-License-Identifier: GPL-3.0-or-later
// The row set the windows are bound to: pending edits, values the file refuses, and new rows.
#include "core/db/data_connection.h"
#include "core/records/row_set.h"
#include "core/records/row_set_fixture.h"
#include "support/people_fixture.h"

#include <SQLiteCpp/Database.h>

#include <QSignalSpy>
#include <QTest>

class TestRowSetEditing : public RowSetFixture {
    Q_OBJECT
private slots:
    void pendingEditStoredBeforeTheRowChanges_data();
    void pendingEditStoredBeforeTheRowChanges();
    void tooLongValueRefused();
    void emptyTextAndNull();
    void addNewJoinsTheEnd();
    void addNewOnEmptySet();
    void untouchedNewRowStoresNothing();
    void newRowStoredAlikeByUpdateAndMove_data();
    void newRowStoredAlikeByUpdateAndMove();
};

void TestRowSetEditing::pendingEditStoredBeforeTheRowChanges_data() {
    QTest::addColumn<QString>("operation");
    for (const char* op : {"next", "previous", "first", "last", "move-1", "move 0", "find", "find id", "find nothing",
                           "add", "reload", "update"})
        QTest::newRow(op) << QString(op);
}
void TestRowSetEditing::pendingEditStoredBeforeTheRowChanges() {
    QFETCH(QString, operation);
    const IdList ids{person("Adams"), person("Baker"), person("Carter")};
    auto rs = openData();
    rs->MoveNext();
    rs->setField(Col::COMPANY, "Acme");
    rs->setField(Col::NOTES, "line one\r\nline two");
    QVERIFY(rs->isDirty());
    QCOMPARE(rs->current()[Col::COMPANY].toString(), QString("Acme"));
    QVERIFY((*rs->stored())[Col::COMPANY].isNull());
    QSignalSpy written(rs.get(), &RowSet::rowWritten);
    if (operation == "find")
        QVERIFY(rs->FindFirst(Col::LAST_NAME, "C*"));
    else if (operation == "find id")
        QVERIFY(rs->FindFirstId(ids[0]));
    else if (operation == "find nothing")
        QVERIFY(!rs->FindFirst(Col::LAST_NAME, "Q*"));
    else if (operation == "add") {
        rs->AddNew();
        rs->CancelUpdate(); // the new row is not typed into: only the edit before it is stored
    } else if (operation == "reload")
        rs->reload();
    else if (operation == "update")
        QCOMPARE(rs->Update(), ids[1]);
    else
        QVERIFY(applyMove(*rs, operation));
    QCOMPARE(stored(ids[1], Col::COMPANY), QVariant("Acme"));
    QCOMPARE(stored(ids[1], Col::NOTES), QVariant("line one\r\nline two"));
    QCOMPARE(written.size(), 1);
    QCOMPARE(written[0][0].toLongLong(), ids[1]);
    QVERIFY(!rs->isDirty());
    QCOMPARE(rs->Update(), 0); // nothing pending any more
}
void TestRowSetEditing::tooLongValueRefused() {
    const IdList ids{person("Adams"), person("Baker")};
    auto rs = openData();
    rs->setField(Col::CITY, "Springfield");
    rs->setField(Col::STATE, "ILL"); // two letters at most
    QVERIFY_THROWS_EXCEPTION(DataError, rs->MoveNext());
    // Nothing moved and nothing typed was lost; nothing half-stored either.
    QCOMPARE(rs->AbsolutePosition(), 0);
    QCOMPARE(rs->current().id(), ids[0]);
    QVERIFY(rs->isDirty());
    QCOMPARE(rs->current()[Col::STATE].toString(), QString("ILL"));
    QCOMPARE(rs->current()[Col::CITY].toString(), QString("Springfield"));
    QCOMPARE(stored(ids[0], Col::CITY), QVariant());
    QVERIFY_THROWS_EXCEPTION(DataError, rs->Update());
    QVERIFY_THROWS_EXCEPTION(DataError, rs->FindFirstId(ids[1]));
    QCOMPARE(rs->current().id(), ids[0]);
    rs->setField(Col::STATE, "IL");
    rs->MoveNext();
    QCOMPARE(rs->current().id(), ids[1]);
    QCOMPARE(stored(ids[0], Col::STATE), QVariant("IL"));
    QCOMPARE(stored(ids[0], Col::CITY), QVariant("Springfield"));

    // A new row that is refused stays pending with what was typed, and stores nothing.
    rs->AddNew();
    rs->setField(Col::LAST_NAME, QString(26, 'x'));
    rs->setField(Col::FIRST_NAME, "Ann");
    QVERIFY_THROWS_EXCEPTION(DataError, rs->Update());
    QVERIFY(rs->isAdding());
    QCOMPARE(rs->current()[Col::FIRST_NAME].toString(), QString("Ann"));
    QCOMPARE(peopleInFile(), 2);
    QCOMPARE(rs->RecordCount(), 2);
    rs->setField(Col::LAST_NAME, "Xavier");
    QVERIFY(rs->Update() > ids[1]);
    QCOMPARE(peopleInFile(), 3);
}
void TestRowSetEditing::emptyTextAndNull() {
    const qint64 id = addPerson(*m_conn, {{Col::LAST_NAME, "Lee"}, {Col::PHONE, "555-1234"}, {Col::REFERRED, 7}});
    auto rs = openData();
    rs->setField(Col::COMPANY, QString(""));
    rs->setField(Col::PHONE, QVariant());
    rs->setField(Col::REFERRED, QVariant());
    rs->Update();
    const QString types = QString::fromStdString(
        m_conn->db()
            .execAndGet(QStringLiteral("SELECT typeof(COMPANY) || typeof(PHONE) || typeof(REFERRED) || typeof(CITY) "
                                       "FROM Data WHERE ID = %1")
                            .arg(id)
                            .toStdString())
            .getString());
    QCOMPARE(types, QString("textnullnullnull"));
    QVERIFY(!rs->current()[Col::COMPANY].isNull());
    QVERIFY(rs->current()[Col::PHONE].isNull());

    // Setting a value back to what is stored is no edit.
    rs->setField(Col::COMPANY, QString(""));
    rs->setField(Col::REFERRED, QString("")); // an empty referral is none
    QVERIFY(!rs->isDirty());
    rs->setField(Col::REFERRED, 12);
    QVERIFY(rs->isDirty());
    rs->Update();
    QCOMPARE(rs->current()[Col::REFERRED].toLongLong(), 12);
    rs->setField(Col::REFERRED, QString("twelve"));
    QVERIFY_THROWS_EXCEPTION(DataError, rs->Update());
    rs->CancelUpdate();
    QVERIFY(!rs->isDirty());
    QCOMPARE(rs->current()[Col::REFERRED].toLongLong(), 12);
}
void TestRowSetEditing::addNewJoinsTheEnd() {
    const IdList ids{person("Baker"), person("Carter"), person("Davis")};
    auto rs = openData();
    rs->MoveNext();
    QSignalSpy written(rs.get(), &RowSet::rowWritten);
    rs->AddNew();
    QVERIFY(rs->isAdding());
    for (int i = 0; i < kColumnCount; ++i)
        QVERIFY(rs->current().values[i].isNull());
    QCOMPARE(peopleInFile(), 3); // nothing stored yet
    rs->setField(Col::LAST_NAME, "");
    rs->setField(Col::FIRST_NAME, "Aaron");
    const qint64 id = rs->Update();
    QVERIFY(id > ids.back());
    QVERIFY(!rs->isAdding());
    QCOMPARE(written.size(), 1);
    QCOMPARE(written[0][0].toLongLong(), id);
    // The row that was current stays current; the new key is at the end although its name sorts first.
    QCOMPARE(rs->current().id(), ids[1]);
    QCOMPARE(rs->AbsolutePosition(), 1);
    QCOMPARE(rs->RecordCount(), 4);
    QCOMPARE(stepForward(*rs), (IdList{ids[0], ids[1], ids[2], id}));
    QCOMPARE(stored(id, Col::LAST_NAME), QVariant(""));
    QCOMPARE(stored(id, Col::FIRST_NAME), QVariant("Aaron"));
    QCOMPARE(stored(id, Col::COMPANY), QVariant());
    rs->reload();
    QCOMPARE(rs->current().id(), id);
}
void TestRowSetEditing::addNewOnEmptySet() {
    auto rs = openData();
    rs->AddNew();
    QVERIFY(rs->isBOF() && rs->isEOF());
    rs->setField(Col::LAST_NAME, "First");
    const qint64 id = rs->Update();
    // With nothing current before, the stored row becomes current, so what is typed next has a row.
    QVERIFY(rs->hasCurrent());
    QCOMPARE(rs->current().id(), id);
    QCOMPARE(rs->AbsolutePosition(), 0);
    QCOMPARE(rs->RecordCount(), 1);
    QVERIFY(!rs->isBOF() && !rs->isEOF());

    // A new row that was typed into is stored by a move, like any pending edit.
    rs->AddNew();
    rs->setField(Col::LAST_NAME, "Second");
    rs->MoveNext();
    QCOMPARE(peopleInFile(), 2);
    QCOMPARE(rs->RecordCount(), 2);
    QCOMPARE(rs->current()[Col::LAST_NAME].toString(), QString("Second"));
}
void TestRowSetEditing::untouchedNewRowStoresNothing() {
    person("Baker");
    auto rs = openData();
    for (const char* step : {"next", "cancel", "delete", "reload", "update"}) {
        rs->AddNew();
        if (QByteArray(step) == "next")
            rs->MoveNext();
        else if (QByteArray(step) == "cancel")
            rs->CancelUpdate();
        else if (QByteArray(step) == "delete")
            rs->Delete();
        else if (QByteArray(step) == "reload")
            rs->reload();
        else
            QCOMPARE(rs->Update(), 0);
        QVERIFY2(!rs->isAdding(), step);
        QCOMPARE(peopleInFile(), 1);
        QCOMPARE(rs->RecordCount(), 1);
        rs->MoveFirst();
    }
    // A typed new row dropped by CancelUpdate stores nothing either.
    rs->AddNew();
    rs->setField(Col::LAST_NAME, "Never");
    rs->CancelUpdate();
    QCOMPARE(peopleInFile(), 1);
    QCOMPARE(rs->current()[Col::LAST_NAME].toString(), QString("Baker"));
}
void TestRowSetEditing::newRowStoredAlikeByUpdateAndMove_data() {
    QTest::addColumn<QString>("typed"); // what is set in the new row
    QTest::addColumn<QString>("by");    // what stores it
    for (const char* typed : {"nothing", "empty last name", "first name"})
        for (const char* by : {"update", "next", "find", "add", "reload"})
            QTest::addRow("%s, %s", typed, by) << QString(typed) << QString(by);
}
// On an empty data file (the main window starts a new row there at once): an explicit Update() and the store
// before a move give the same result. A row nothing was set in is dropped, one with any field set is stored,
// even when that field is an empty last name.
void TestRowSetEditing::newRowStoredAlikeByUpdateAndMove() {
    QFETCH(QString, typed);
    QFETCH(QString, by);
    auto rs = openData();
    rs->AddNew();
    if (typed == "empty last name")
        rs->setField(Col::LAST_NAME, QString(""));
    else if (typed == "first name")
        rs->setField(Col::FIRST_NAME, "Cher");
    const bool kept = typed != "nothing";
    QSignalSpy written(rs.get(), &RowSet::rowWritten);
    QSignalSpy changed(rs.get(), &RowSet::currentChanged);
    if (by == "update") {
        const qint64 id = rs->Update();
        QCOMPARE(id != 0, kept);
        if (kept)
            QCOMPARE(written.value(0).value(0).toLongLong(), id);
    } else if (by == "next") {
        rs->MoveNext();
    } else if (by == "find") {
        rs->FindFirst(Col::LAST_NAME, "*");
    } else if (by == "add") {
        rs->AddNew();
        rs->CancelUpdate();
    } else {
        rs->reload();
    }
    QVERIFY(!rs->isAdding());
    QVERIFY(changed.size() >= 1); // the fields no longer show the new row
    QCOMPARE(written.size(), kept ? 1 : 0);
    QCOMPARE(peopleInFile(), kept ? 1 : 0);
    QCOMPARE(rs->RecordCount(), kept ? 1 : 0);
    QCOMPARE(
        m_conn->db().execAndGet("SELECT count(*) FROM Data WHERE LAST_NAME IS NULL AND FIRST_NAME IS NULL").getInt(),
        0);
    if (typed == "empty last name")
        QCOMPARE(m_conn->db().execAndGet("SELECT count(*) FROM Data WHERE LAST_NAME = ''").getInt(), 1);
    QCOMPARE(rs->Update(), 0); // nothing pending any more
}

QTEST_GUILESS_MAIN(TestRowSetEditing)
#include "tst_row_set_editing.moc"
