// SPDX-License-Identifier: GPL-3.0-or-later
// The referred-by list: names and order as the saved query REFER gives them, and kept current from single
// changes without reading everything again.
#include "core/db/data_connection.h"
#include "core/db/schema.h"
#include "core/records/refer_list.h"
#include "support/people_fixture.h"
#include "support/temp_data_file.h"

#include <SQLiteCpp/Database.h>
#include <SQLiteCpp/Statement.h>

#include <QAbstractItemModelTester>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

using IdList = QList<qint64>;

// Puts people into the data file, loads a ReferList from it and holds the list's rows, IDs and
// names against what REFER returns for the same file. Later changes go to the file first and to
// the list second, through personChanged or personRemoved, and the list must then agree with REFER
// again. referOrder gives the expected order and listOrder the actual one, so both have to be read
// from the same state of the file. Row counts such as 1 and 20 rely on a test starting with nobody
// in the file.
class TestReferList : public DataFileTest {
    Q_OBJECT
private slots:

    void nameFormat_data();
    void nameFormat();
    void orderIsTheSavedQuerysOrder();
    void changeKeepsTheOrder_data();
    void changeKeepsTheOrder();
    void addedAndRemovedPeople();
    void rowOfNobody();

private:
    void fillMixed();
    void rename(qint64 id, const QVariant& last, const QVariant& first);
    IdList referOrder();
    static IdList listOrder(const ReferList& list);
    static QStringList listNames(const ReferList& list);
};

// No ORDER BY is added here: the order has to come from REFER itself, since that is what the list
// is measured against.
IdList TestReferList::referOrder() {
    SQLite::Statement q(m_conn->db(), "SELECT ID FROM REFER");
    IdList ids;
    while (q.executeStep())
        ids << q.getColumn(0).getInt64();
    return ids;
}

// Reads the IDs from top to bottom and checks at each row that rowOf undoes idAt. On a mismatch it
// returns the single entry -1, which cannot equal the REFER order, so one QCOMPARE in the caller
// covers both the order and the lookup by ID.
IdList TestReferList::listOrder(const ReferList& list) {
    IdList ids;
    for (int r = 0; r < list.rowCount(); ++r) {
        ids << list.idAt(r);
        if (list.rowOf(list.idAt(r)) != r)
            return {-1}; // the ID index is out of step
    }
    return ids;
}

QStringList TestReferList::listNames(const ReferList& list) {
    QStringList names;
    for (int r = 0; r < list.rowCount(); ++r)
        names << list.nameAt(r);
    return names;
}

// Adds 20 people. changeKeepsTheOrder_data picks people by row number in the sorted list, and
// other tests expect 20, 21 and 19 rows, so adding or dropping an entry here means going over
// those numbers too.
void TestReferList::fillMixed() {
    // Letter case, null and empty names, equal last names, accented letters, digits and punctuation.
    const QList<std::pair<QVariant, QVariant>> people{
        {"smith", "bob"},         {"Smith", "Ann"}, {"SMITH", "ann"}, {QVariant(), "Zed"}, {"", "Al"},
        {QVariant(), QVariant()}, {"", QVariant()}, {"Émile", "E"},   {"Ellis", "e"},      {"O'Brien", "Pat"},
        {"o brien", "Pat"},       {"Zoë", "Z"},     {"Zoe", "Z"},     {"1st Choice", ""},  {"Müller", "Max"},
        {"Muller", "max"},        {"lee", "Ann"},   {"Lee", "ann"},   {"_under", "x"},     {"[bracket", "y"}};
    for (const auto& [last, first] : people)
        addPerson(*m_conn, {{Col::LAST_NAME, last}, {Col::FIRST_NAME, first}});
}

void TestReferList::rename(qint64 id, const QVariant& last, const QVariant& first) {
    SQLite::Statement q(m_conn->db(), "UPDATE Data SET LAST_NAME = ?, FIRST_NAME = ? WHERE ID = ?");
    auto bind = [&](int i, const QVariant& v) {
        // Null has to be bound as null: toString() on a null value gives an empty text, and the
        // cases that tell null from empty would then store the same thing.
        if (v.isNull())
            q.bind(i);
        else
            q.bind(i, v.toString().toStdString());
    };
    bind(1, last);
    bind(2, first);
    // qint64 and int64_t can be different types of the same width; the cast picks the 64-bit
    // overload of bind without ambiguity.
    q.bind(3, static_cast<int64_t>(id));
    q.exec();
}

// The name is last, comma, space, first, two spaces, company, and the separators stay when a part
// is missing. With all three parts missing that leaves a comma and 1 + 2 = 3 spaces.
void TestReferList::nameFormat_data() {
    QTest::addColumn<QVariant>("last");
    QTest::addColumn<QVariant>("first");
    QTest::addColumn<QVariant>("company");
    QTest::addColumn<QString>("name");
    QTest::newRow("all three") << QVariant("Lee") << QVariant("Ann") << QVariant("Acme") << "Lee, Ann  Acme";
    QTest::newRow("no company") << QVariant("Lee") << QVariant("Ann") << QVariant() << "Lee, Ann  ";
    QTest::newRow("only a company") << QVariant() << QVariant() << QVariant("Acme") << ",   Acme";
    QTest::newRow("nothing") << QVariant() << QVariant() << QVariant() << ",   ";
    QTest::newRow("empty texts") << QVariant("") << QVariant("") << QVariant("") << ",   ";
    QTest::newRow("accents kept") << QVariant("Müller") << QVariant("José") << QVariant() << "Müller, José  ";
}

void TestReferList::nameFormat() {
    QFETCH(QVariant, last);
    QFETCH(QVariant, first);
    QFETCH(QVariant, company);
    QFETCH(QString, name);
    const qint64 id = addPerson(*m_conn, {{Col::LAST_NAME, last}, {Col::FIRST_NAME, first}, {Col::COMPANY, company}});
    ReferList list;
    list.reload(*m_conn);
    QCOMPARE(list.rowCount(), 1);
    QCOMPARE(list.nameAt(0), name);
    QCOMPARE(list.data(list.index(0), Qt::DisplayRole).toString(), name);
    QCOMPARE(list.data(list.index(0), ReferList::IdRole).toLongLong(), id);
    // The same after a change read person by person.
    m_conn->db().exec("UPDATE Data SET CITY = 'X'");
    // CITY is no part of the name, so the expected text is the same as before the update.
    list.personChanged(*m_conn, id);
    QCOMPARE(list.nameAt(0), name);
}

void TestReferList::orderIsTheSavedQuerysOrder() {
    fillMixed();
    ReferList list;
    // Attached before the reload so that the model's signals are checked during the filling as
    // well; broken model rules count as test failures.
    QAbstractItemModelTester tester(&list, QAbstractItemModelTester::FailureReportingMode::QtTest);
    list.reload(*m_conn);
    // Checked first because two empty lists would also compare equal.
    QCOMPARE(list.rowCount(), 20);
    QCOMPARE(listOrder(list), referOrder());
    SQLite::Statement q(m_conn->db(), "SELECT Name FROM REFER");
    QStringList names;
    while (q.executeStep())
        names << QString::fromStdString(q.getColumn(0).getString());
    QCOMPARE(listNames(list), names);
}

void TestReferList::changeKeepsTheOrder_data() {
    QTest::addColumn<int>("row"); // which person, by row in the list
    QTest::addColumn<QVariant>("last");
    QTest::addColumn<QVariant>("first");
    QTest::newRow("to the end") << 0 << QVariant("Zzz") << QVariant("z");
    QTest::newRow("to the start") << 19 << QVariant() << QVariant();
    QTest::newRow("down a little") << 5 << QVariant("Ellis") << QVariant("f");
    QTest::newRow("up a little") << 12 << QVariant("lee") << QVariant("A");
    QTest::newRow("stays, first name only") << 10 << QVariant("Lee") << QVariant("ann");
    QTest::newRow("case only") << 17 << QVariant("SMITH") << QVariant("BOB");
    QTest::newRow("empty instead of null") << 0 << QVariant("") << QVariant();
    QTest::newRow("accented") << 3 << QVariant("Ångström") << QVariant("A");
}

void TestReferList::changeKeepsTheOrder() {
    QFETCH(int, row);
    QFETCH(QVariant, last);
    QFETCH(QVariant, first);
    fillMixed();
    ReferList list;
    QAbstractItemModelTester tester(&list, QAbstractItemModelTester::FailureReportingMode::QtTest);
    list.reload(*m_conn);
    // The row is a place in the sorted list, not the order of adding. It is turned into an ID
    // before the change, because the person may then move to another row.
    const qint64 id = list.idAt(row);
    QVERIFY(id > 0);
    // Created after the reload, whose own reset would otherwise be counted.
    QSignalSpy reset(&list, &QAbstractItemModel::modelReset);
    rename(id, last, first);
    list.personChanged(*m_conn, id);
    // The model tester reports from within a signal and cannot leave this function, so the test
    // ends here if it found something.
    QVERIFY(!QTest::currentTestFailed());
    QCOMPARE(reset.size(), 0); // kept current in place, never read again in full
    QCOMPARE(listOrder(list), referOrder());
    ReferList fresh;
    fresh.reload(*m_conn);
    QCOMPARE(listNames(list), listNames(fresh));
    QCOMPARE(list.nameAt(list.rowOf(id)), fresh.nameAt(fresh.rowOf(id)));
}

void TestReferList::addedAndRemovedPeople() {
    fillMixed();
    ReferList list;
    QAbstractItemModelTester tester(&list, QAbstractItemModelTester::FailureReportingMode::QtTest);
    list.reload(*m_conn);
    QSignalSpy inserted(&list, &QAbstractItemModel::rowsInserted);
    QSignalSpy removed(&list, &QAbstractItemModel::rowsRemoved);

    const qint64 added = addPerson(*m_conn, {{Col::LAST_NAME, "Mason"}, {Col::FIRST_NAME, "Kim"}});
    list.personChanged(*m_conn, added);
    QCOMPARE(inserted.size(), 1);
    QCOMPARE(list.rowCount(), 21);
    QCOMPARE(listOrder(list), referOrder());
    QCOMPARE(list.nameAt(list.rowOf(added)), QString("Mason, Kim  "));

    // Removed as told, or found gone when asked to read it again.
    const qint64 first = list.idAt(0);
    m_conn->db().exec(QStringLiteral("DELETE FROM Data WHERE ID = %1").arg(first).toStdString());
    list.personRemoved(first);
    QCOMPARE(list.rowOf(first), -1);
    m_conn->db().exec(QStringLiteral("DELETE FROM Data WHERE ID = %1").arg(added).toStdString());
    // The person is already gone from the file, so this call has to take the row out of the list
    // just as personRemoved does.
    list.personChanged(*m_conn, added);
    QCOMPARE(list.rowOf(added), -1);
    QCOMPARE(removed.size(), 2);
    QCOMPARE(listOrder(list), referOrder());
    list.personRemoved(added); // a second time changes nothing
    // 20 people, one added and two removed leave 19.
    QCOMPARE(list.rowCount(), 19);
}

void TestReferList::rowOfNobody() {
    const qint64 a = addPerson(*m_conn, {{Col::LAST_NAME, "Adams"}});
    const qint64 b = addPerson(*m_conn, {{Col::LAST_NAME, "Baker"}});
    ReferList list;
    list.reload(*m_conn);
    QCOMPARE(list.rowOf(a), 0);
    QCOMPARE(list.rowOf(b), 1);
    QCOMPARE(list.rowOf(0), -1); // the link a delete leaves behind
    QCOMPARE(list.rowOf(-1), -1);
    QCOMPARE(list.rowOf(b + 1000), -1);
    m_conn->db().exec(QStringLiteral("DELETE FROM Data WHERE ID = %1").arg(a).toStdString());
    list.personRemoved(a);
    QCOMPARE(list.rowOf(a), -1);
    // Baker moves up from row 1 to row 0, so a removal has to renumber the lookup by ID for the
    // rows below it.
    QCOMPARE(list.rowOf(b), 0);
    // With one row left, 5, -1 and 3 are all out of range; they give ID 0, an empty name and an
    // invalid value.
    QCOMPARE(list.idAt(5), 0);
    QCOMPARE(list.nameAt(-1), QString());
    QVERIFY(!list.data(list.index(3), Qt::DisplayRole).isValid());
}

QTEST_GUILESS_MAIN(TestReferList)
#include "tst_refer_list.moc"
