// SPDX-License-Identifier: GPL-3.0-or-later
// What is typed but not stored yet: which columns of the current row are edited, by each column's rules, and
// which fields of a new row were set.
#include "core/records/pending_edit.h"

#include <QTest>

class TestPendingEdit : public QObject {
    Q_OBJECT
private slots:
    void editedColumns_data();
    void editedColumns();
    void revertAndNewRow();
};

void TestPendingEdit::editedColumns_data() {
    QTest::addColumn<int>("column");
    QTest::addColumn<QVariant>("stored");
    QTest::addColumn<QVariant>("typed");
    QTest::addColumn<bool>("edited");
    const int last = int(Col::LAST_NAME), referred = int(Col::REFERRED);
    const QVariant null;
    QTest::newRow("same text") << last << QVariant("Lee") << QVariant("Lee") << false;
    QTest::newRow("letter case counts") << last << QVariant("Lee") << QVariant("lee") << true;
    QTest::newRow("empty text is not null") << last << null << QVariant("") << true;
    QTest::newRow("null over text") << last << QVariant("Lee") << null << true;
    QTest::newRow("number as text") << referred << QVariant::fromValue<qint64>(12) << QVariant("12") << false;
    QTest::newRow("other number") << referred << QVariant::fromValue<qint64>(12) << QVariant(13) << true;
    QTest::newRow("empty text is no number") << referred << null << QVariant("") << false;
    QTest::newRow("blank text is no number") << referred << null << QVariant("  ") << false;
    QTest::newRow("number over none") << referred << null << QVariant(7) << true;
    QTest::newRow("not a number") << referred << QVariant::fromValue<qint64>(12) << QVariant("twelve") << true;
    QTest::newRow("the ID is never set") << int(Col::ID) << QVariant::fromValue<qint64>(5) << QVariant(6) << false;
}

void TestPendingEdit::editedColumns() {
    QFETCH(int, column);
    QFETCH(QVariant, stored);
    QFETCH(QVariant, typed);
    QFETCH(bool, edited);
    const Col col = static_cast<Col>(column);
    PersonRecord row;
    row[col] = stored;
    row[Col::CITY] = QStringLiteral("Austin");
    PendingEdit edit;
    edit.setStored(row);
    QCOMPARE(edit.dirty(), ColumnMask(0));
    edit.setField(col, typed);
    QCOMPARE(edit.dirty(), edited ? columnBit(col) : ColumnMask(0));
    // The edited copy shows what was typed, even when it counts as no edit; the stored row stays as it was.
    QCOMPARE(edit.edited()[col], col == Col::ID ? stored : typed);
    QCOMPARE(edit.stored()[col], stored);
    QCOMPARE(edit.edited()[Col::CITY], QVariant("Austin"));
    // Typing the stored value back is no edit any more.
    edit.setField(col, stored);
    QCOMPARE(edit.dirty(), ColumnMask(0));
}

void TestPendingEdit::revertAndNewRow() {
    PersonRecord row;
    row[Col::LAST_NAME] = QStringLiteral("Lee");
    PendingEdit edit;
    edit.setStored(row);
    edit.setField(Col::LAST_NAME, QStringLiteral("Li"));
    edit.setField(Col::CITY, QStringLiteral("Austin"));
    QCOMPARE(edit.dirty(), columnBit(Col::LAST_NAME) | columnBit(Col::CITY));
    edit.revert();
    QCOMPARE(edit.dirty(), ColumnMask(0));
    QCOMPARE(edit.edited()[Col::LAST_NAME], QVariant("Lee"));
    QVERIFY(edit.edited()[Col::CITY].isNull());

    // While adding, fields go to the new row: every field set counts, even an empty text; the current row's edit
    // is left alone.
    edit.setField(Col::CITY, QStringLiteral("Austin"));
    edit.startNew();
    QVERIFY(edit.isAdding());
    QCOMPARE(edit.addedSet(), ColumnMask(0));
    edit.setField(Col::LAST_NAME, QString(""));
    edit.setField(Col::ID, 99);
    QCOMPARE(edit.addedSet(), columnBit(Col::LAST_NAME));
    QCOMPARE(edit.added()[Col::LAST_NAME], QVariant(""));
    QVERIFY(edit.added()[Col::ID].isNull());
    QCOMPARE(edit.dirty(), columnBit(Col::CITY));
    edit.dropNew();
    QVERIFY(!edit.isAdding());
    QCOMPARE(edit.addedSet(), ColumnMask(0));
    QVERIFY(edit.added()[Col::LAST_NAME].isNull());
    QCOMPARE(edit.edited()[Col::CITY], QVariant("Austin"));
    // A new current row has nothing edited.
    edit.clearRow();
    QCOMPARE(edit.dirty(), ColumnMask(0));
    QVERIFY(edit.stored()[Col::LAST_NAME].isNull() && edit.edited()[Col::CITY].isNull());
}

QTEST_GUILESS_MAIN(TestPendingEdit)
#include "tst_pending_edit.moc"
