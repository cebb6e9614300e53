// SPDX-License-Identifier: GPL-3.0-or-later
// The reads and writes of people: how a value is bound for its column, the plain words for one a number column
// refuses, how a stored value reads back, and which of a set's IDs are still in the file.
#include "core/db/data_connection.h"
#include "core/db/person_statements.h"
#include "support/people_fixture.h"
#include "support/temp_data_file.h"

#include <SQLiteCpp/Database.h>
#include <SQLiteCpp/Statement.h>

#include <QTest>

using IdList = QList<qint64>;

// Writes people through PersonStatements and checks the stored result with plain SQL, and also the
// other way round: rows put in by SQL are read back through it. Each slot opens a TempDataFile of
// its own, so the counts and IDs of one never reach another. A write names its columns with a mask
// and takes the values from a PersonRecord, or from an array of strings for insertTexts. A value
// that does not suit its column must raise DataError and leave the file as it was.
class TestPersonStatements : public QObject {
    Q_OBJECT
private slots:
    void binding_data();
    void binding();
    void readBack();
    void zeroInsideKept_data();
    void zeroInsideKept();
    void present_data();
    void present();
};

void TestPersonStatements::binding_data() {
    QTest::addColumn<bool>("byUpdate");
    QTest::addColumn<int>("column");
    QTest::addColumn<QVariant>("value");
    QTest::addColumn<QString>("stored");  // typeof() and value as SQLite has it; empty = refused
    QTest::addColumn<QString>("refused"); // the message
    struct Row {
        const char* tag;
        Col column;
        QVariant value;
        const char* stored;
        const char* refused;
    };
    // "stored" is what the query in binding() builds: the SQLite type, a space, then the value. A
    // null therefore reads "null " with nothing after the space, and empty text "text ", which
    // keeps the two apart.
    const Row rows[] = {
        {"text", Col::LAST_NAME, QStringLiteral("Lee"), "text Lee", ""},
        {"empty text stays text", Col::LAST_NAME, QString(""), "text ", ""},
        {"null text", Col::LAST_NAME, QVariant(), "null ", ""},
        {"number in a text column", Col::ZIP, 2134, "text 2134", ""},
        {"number", Col::REFERRED, QVariant::fromValue<qint64>(70001), "integer 70001", ""},
        {"number from text", Col::REFERRED, QStringLiteral("12"), "integer 12", ""},
        {"empty text is no number", Col::REFERRED, QString(""), "null ", ""},
        {"blank text is no number", Col::REFERRED, QStringLiteral("  "), "null ", ""},
        {"null number", Col::REFERRED, QVariant(), "null ", ""},
        {"words refused", Col::REFERRED, QStringLiteral("twelve"), "",
         "REFERRED must be a whole number, not \"twelve\""},
        {"fraction refused", Col::REFERRED, QStringLiteral("1.5"), "", "REFERRED must be a whole number, not \"1.5\""},
    };
    // Every case runs once as an insert and once as an update, since both must bind a value by the
    // same rules.
    for (const Row& r : rows)
        for (bool byUpdate : {false, true})
            QTest::addRow("%s, %s", r.tag, byUpdate ? "update" : "insert")
                << byUpdate << int(r.column) << r.value << QString(r.stored) << QString(r.refused);
}

void TestPersonStatements::binding() {
    QFETCH(bool, byUpdate);
    QFETCH(int, column);
    QFETCH(QVariant, value);
    QFETCH(QString, stored);
    QFETCH(QString, refused);
    const Col col = static_cast<Col>(column);
    TempDataFile file;
    QVERIFY2(file.ok(), file.error());
    PersonStatements people(file.conn());
    PersonRecord row;
    row[col] = value;
    // A second column with a good value goes along in the same write. It shows later whether a
    // refused write left part of the row behind.
    row[Col::FIRST_NAME] = QStringLiteral("Ann");
    // The mask decides what is written, so a null under test is still stored as a null.
    const ColumnMask columns = columnBit(col) | columnBit(Col::FIRST_NAME);
    // An update needs somebody to change. For an insert the ID stays 0 until the write returns
    // one.
    qint64 id = byUpdate ? addPerson(file.conn(), {{Col::LAST_NAME, "Before"}}) : 0;
    try {
        if (byUpdate)
            QVERIFY(people.update(id, columns, row));
        else
            id = people.insert(columns, row);
        // Reached only when the write did not throw, which is right only for rows that expect no
        // message.
        QVERIFY2(refused.isEmpty(), "a refused value was stored");
    } catch (const DataError& e) {
        QCOMPARE(e.message(), refused);
        // Nothing of the row is written, the other column neither.
        QCOMPARE(file.people(), byUpdate ? 1 : 0);
        // Even for an update, where the person stays in the file, the good first name must not
        // have been stored.
        QCOMPARE(file.conn().db().execAndGet("SELECT count(*) FROM Data WHERE FIRST_NAME = 'Ann'").getInt(), 0);
        return;
    }
    // A column name cannot be bound, so it is put into the text, and one arg() fills both places
    // of %1. ifnull is needed because joining a null to a string would make the whole result null.
    SQLite::Statement q(file.conn().db(),
                        QStringLiteral("SELECT typeof(%1) || ' ' || ifnull(%1, ''), FIRST_NAME FROM Data WHERE ID = ?")
                            .arg(QLatin1String(columnInfo(col).name))
                            .toStdString());
    q.bind(1, static_cast<int64_t>(id));
    QVERIFY(q.executeStep());
    QCOMPARE(QString::fromStdString(q.getColumn(0).getString()), stored);
    QCOMPARE(QString::fromStdString(q.getColumn(1).getString()), QString("Ann"));
    // One person either way: the insert added one, the update changed the one already there.
    QCOMPARE(file.people(), 1);
}

// A text column reads as text and a number column as a number; whatever another tool stored in a number column
// that is no number reads as its text, and a null as null.
void TestPersonStatements::readBack() {
    TempDataFile file;
    QVERIFY2(file.ok(), file.error());
    // Plain SQL passes by the checks of PersonStatements, so text can get into REFERRED and a
    // number can be given for ZIP.
    file.conn().db().exec("INSERT INTO Data (ID, LAST_NAME, ZIP, REFERRED) VALUES (7, 'Lee', 2134, 'x7')");
    file.conn().db().exec("INSERT INTO Data (ID, LAST_NAME, REFERRED) VALUES (8, '', 7)");
    PersonStatements people(file.conn());
    const std::optional<PersonRecord> lee = people.read(7);
    QVERIFY(lee);
    QCOMPARE(lee->values[int(Col::ID)], QVariant::fromValue<qint64>(7));
    QCOMPARE(lee->values[int(Col::LAST_NAME)], QVariant(QStringLiteral("Lee")));
    // The ZIP was given as a number but must come back as text, because the column decides the
    // type.
    QCOMPARE(lee->values[int(Col::ZIP)], QVariant(QStringLiteral("2134")));
    // Text that is no number is handed on as it is, not turned into 0 or null, so nothing of what
    // was stored is lost to the reader.
    QCOMPARE(lee->values[int(Col::REFERRED)], QVariant(QStringLiteral("x7")));
    QVERIFY(lee->values[int(Col::CITY)].isNull());
    const std::optional<PersonRecord> other = people.read(8);
    QVERIFY(other);
    QCOMPARE(other->values[int(Col::REFERRED)], QVariant::fromValue<qint64>(7));
    // Empty text must not come back as null. text() is compared as well, but the null test has to
    // be made on the value itself.
    QVERIFY(!other->values[int(Col::LAST_NAME)].isNull());
    QCOMPARE(other->text(Col::LAST_NAME), QString(""));
    QVERIFY(!people.read(9));
    // A write through the same statements reads back at once.
    PersonRecord changed;
    changed[Col::CITY] = QStringLiteral("Austin");
    // The record holds only a city, and the mask limits the update to that column, so the other
    // fields of person 8 are not overwritten with nulls.
    QVERIFY(people.update(8, columnBit(Col::CITY), changed));
    QCOMPARE(people.read(8)->text(Col::CITY), QString("Austin"));
    people.remove(8);
    QVERIFY(!people.read(8));
    // Updating somebody who is gone returns false instead of throwing.
    QVERIFY(!people.update(8, columnBit(Col::CITY), changed));
}

void TestPersonStatements::zeroInsideKept_data() {
    QTest::addColumn<int>("write"); // 0 insert, 1 update, 2 insertTexts
    QTest::newRow("insert") << 0;
    QTest::newRow("update") << 1;
    QTest::newRow("insert of texts") << 2;
}

// A text is stored whole, also with a zero inside it (which ends a text where a program counts on one).
void TestPersonStatements::zeroInsideKept() {
    QFETCH(int, write);
    TempDataFile file;
    QVERIFY2(file.ok(), file.error());
    PersonStatements people(file.conn());
    PersonRecord row;
    // The length is given because the literal would otherwise end at the zero and leave just "a".
    row[Col::NOTES] = QString::fromLatin1("a\0b", 3);
    row[Col::CITY] = QStringLiteral("Austin");
    const ColumnMask columns = columnBit(Col::NOTES) | columnBit(Col::CITY);
    qint64 id = 0;
    if (write == 0) {
        id = people.insert(columns, row);
    } else if (write == 1) {
        id = addPerson(file.conn(), {{Col::LAST_NAME, "Lee"}});
        QVERIFY(people.update(id, columns, row));
    } else {
        // insertTexts takes its strings in an array indexed by Col; the places outside the mask
        // stay empty.
        std::array<std::string, kColumnCount> texts;
        texts[int(Col::NOTES)] = std::string("a\0b", 3);
        texts[int(Col::CITY)] = "Austin";
        id = people.insertTexts(columns, texts);
    }
    // hex() shows every byte: 61 for a, 00 for the zero, 62 for b. A text cut at the zero would
    // give only 61. CITY is checked too, so the column bound beside it is known to be whole.
    QCOMPARE(file.conn()
                 .db()
                 .execAndGet("SELECT hex(NOTES) || ' ' || CITY FROM Data WHERE ID = " + std::to_string(id))
                 .getString(),
             std::string("610062 Austin"));
}

void TestPersonStatements::present_data() {
    QTest::addColumn<int>("people");
    // The tags name two ways of looking people up, by the number of IDs asked for. Both must give
    // the same kind of answer, so keep one count small and the other large.
    QTest::newRow("a few, looked up one by one") << 5;
    QTest::newRow("many, in one pass") << 600;
}

void TestPersonStatements::present() {
    QFETCH(int, people);
    TempDataFile file;
    QVERIFY2(file.ok(), file.error());
    addNumberedPeople(file.conn(), people);
    // Every third person is removed, which leaves gaps all through the IDs: 1, 2, 4 and 5 remain
    // of five people, 400 of six hundred.
    file.conn().db().exec("DELETE FROM Data WHERE ID % 3 = 0");
    // Asked in no order, with IDs that were never there.
    std::vector<qint64> asked{0, qint64(people) + 5};
    IdList expected;
    // Counting down puts the IDs into the question in falling order, while prepend builds the
    // expected answer in rising order. For five people 0, 10, 5, 4, 3, 2, 1 is asked and 1, 2, 4,
    // 5 expected.
    for (qint64 id = people; id >= 1; --id) {
        asked.push_back(id);
        if (id % 3 != 0)
            expected.prepend(id);
    }
    // The answer must hold only IDs still in the file, in rising order, whatever the order of the
    // question.
    const std::vector<qint64> found = PersonStatements(file.conn()).present(asked);
    QCOMPARE(IdList(found.begin(), found.end()), expected);
}

QTEST_GUILESS_MAIN(TestPersonStatements)
#include "tst_person_statements.moc"
