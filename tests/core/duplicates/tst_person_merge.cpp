// SPDX-License-Identifier: GPL-3.0-or-later
// Merging two people entered twice: the kept person's empty fields filled from the other, every referral link
// moved to the kept person, the referrer taken when the kept one had none, all of it or nothing.
#include "core/db/data_connection.h"
#include "core/duplicates/person_merge.h"
#include "support/people_fixture.h"
#include "support/temp_data_file.h"

#include <SQLiteCpp/Database.h>

#include <QTest>

namespace {
qint64 number(DataConnection& c, const std::string& sql) {
    const SQLite::Column v = c.db().execAndGet(sql);
    return v.isNull() ? -1 : v.getInt64();
}
QString text(DataConnection& c, const std::string& sql) {
    return QString::fromStdString(c.db().execAndGet(sql).getString());
}
std::string of(qint64 id) {
    return " FROM Data WHERE ID = " + std::to_string(id);
}
} // namespace

class TestPersonMerge : public QObject {
    Q_OBJECT
private slots:
    void keepsEveryLinkAndFillsEmptyFields();
    void referrerOfTheKeptPerson_data();
    void referrerOfTheKeptPerson();
    void refusedMergeChangesNothing_data();
    void refusedMergeChangesNothing();
};

// Both sides referred people and were referred: the kept person keeps its own referrer, what it referred and
// what it had; it gains the removed one's referrals and the fields it lacked.
void TestPersonMerge::keepsEveryLinkAndFillsEmptyFields() {
    TempDataFile file;
    QVERIFY2(file.ok(), file.error());
    DataConnection& c = file.conn();
    const qint64 r1 = addPerson(c, {{Col::LAST_NAME, "Referrer One"}});
    const qint64 r2 = addPerson(c, {{Col::LAST_NAME, "Referrer Two"}});
    const qint64 keep = addPerson(c, {{Col::FIRST_NAME, "Ann"},
                                      {Col::LAST_NAME, "Lee"},
                                      {Col::PHONE, "555-1234"},
                                      {Col::CITY, "  "},
                                      {Col::NOTES, "Kept notes"},
                                      {Col::REFERRED, r1}});
    const qint64 gone = addPerson(c, {{Col::FIRST_NAME, "ann"},
                                      {Col::LAST_NAME, "LEE"},
                                      {Col::PHONE, "(555) 999-0000"},
                                      {Col::CITY, "Tulsa"},
                                      {Col::E_MAIL, "ann@example.com"},
                                      {Col::NOTES, "Other notes"},
                                      {Col::REFERRED, r2}});
    const qint64 byKept = addPerson(c, {{Col::LAST_NAME, "Referred by kept"}, {Col::REFERRED, keep}});
    const qint64 byGone1 = addPerson(c, {{Col::LAST_NAME, "Referred by gone 1"}, {Col::REFERRED, gone}});
    const qint64 byGone2 = addPerson(c, {{Col::LAST_NAME, "Referred by gone 2"}, {Col::REFERRED, gone}});

    const MergeRecord m = PersonMerge(c).merge(keep, gone);
    QCOMPARE(number(c, "SELECT count(*)" + of(gone)), 0);
    QCOMPARE(number(c, "SELECT count(*) FROM Data"), 6);
    // Its own values stay (the phone, the notes); blanks count as empty.
    QCOMPARE(text(c, "SELECT FIRST_NAME || '|' || LAST_NAME || '|' || PHONE || '|' || CITY || '|' || E_MAIL || '|' || "
                     "NOTES" +
                         of(keep)),
             QString("Ann|Lee|555-1234|Tulsa|ann@example.com|Kept notes"));
    QCOMPARE(number(c, "SELECT REFERRED" + of(keep)), r1);
    QCOMPARE(number(c, "SELECT REFERRED" + of(byKept)), keep);
    QCOMPARE(number(c, "SELECT REFERRED" + of(byGone1)), keep);
    QCOMPARE(number(c, "SELECT REFERRED" + of(byGone2)), keep);
    QCOMPARE(number(c, "SELECT count(*) FROM Data WHERE REFERRED = " + std::to_string(gone)), 0);

    // What it changed, to be taken back.
    QCOMPARE(m.kept.id(), keep);
    QCOMPARE(m.kept.text(Col::CITY), QString("  "));
    QCOMPARE(m.removed.id(), gone);
    QCOMPARE(m.removed.text(Col::NOTES), QString("Other notes"));
    QCOMPARE(m.filled, columnBit(Col::CITY) | columnBit(Col::E_MAIL));
    QVERIFY(!m.referrer);
    std::vector<qint64> moved = m.moved;
    std::sort(moved.begin(), moved.end());
    QCOMPARE(moved, (std::vector<qint64>{byGone1, byGone2}));
    // The removed one is in the bin, as every removed person is.
    QVERIFY(m.binId > 0);
    QCOMPARE(text(c, "SELECT FIRST_NAME || '|' || NOTES FROM RemovedPerson WHERE BinID = " + std::to_string(m.binId) +
                         " AND ID = " + std::to_string(gone)),
             QString("ann|Other notes"));
    // The change is stamped on the kept person.
    QCOMPARE(number(c, "SELECT count(*) FROM PersonDates WHERE CHANGED IS NOT NULL AND ID = " + std::to_string(keep)),
             1);
}

// The kept person's referrer after the merge. People: 1 the kept one, 2 the removed one, 3 someone else.
void TestPersonMerge::referrerOfTheKeptPerson_data() {
    QTest::addColumn<qint64>("kept");    // the kept person's referrer before; -1 null
    QTest::addColumn<qint64>("removed"); // the removed person's
    QTest::addColumn<qint64>("after");   // -1 null

    QTest::newRow("kept has one, stays") << qint64(3) << qint64(-1) << qint64(3);
    QTest::newRow("both have one, the kept one's stays") << qint64(3) << qint64(3) << qint64(3);
    QTest::newRow("kept none, removed one's taken") << qint64(-1) << qint64(3) << qint64(3);
    QTest::newRow("kept 0, removed one's taken") << qint64(0) << qint64(3) << qint64(3);
    QTest::newRow("kept names nobody there, removed one's taken") << qint64(99) << qint64(3) << qint64(3);
    QTest::newRow("kept names nobody there, removed none") << qint64(99) << qint64(-1) << qint64(99);
    QTest::newRow("neither has one") << qint64(-1) << qint64(-1) << qint64(-1);
    QTest::newRow("removed referred by the kept one: not itself") << qint64(-1) << qint64(1) << qint64(-1);
    QTest::newRow("kept referred by the removed one, who had one") << qint64(2) << qint64(3) << qint64(3);
    QTest::newRow("kept referred by the removed one, who had none") << qint64(2) << qint64(-1) << qint64(0);
    QTest::newRow("removed referred itself") << qint64(-1) << qint64(2) << qint64(-1);
}

void TestPersonMerge::referrerOfTheKeptPerson() {
    QFETCH(qint64, kept);
    QFETCH(qint64, removed);
    QFETCH(qint64, after);
    TempDataFile file;
    QVERIFY2(file.ok(), file.error());
    DataConnection& c = file.conn();
    for (int i = 1; i <= 3; ++i)
        addPerson(c, {{Col::FIRST_NAME, "Ann"}, {Col::LAST_NAME, QStringLiteral("Lee %1").arg(i)}});
    const auto link = [&](qint64 id, qint64 to) {
        c.db().exec("UPDATE Data SET REFERRED = " + (to < 0 ? std::string("NULL") : std::to_string(to)) +
                    " WHERE ID = " + std::to_string(id));
    };
    link(1, kept);
    link(2, removed);
    const MergeRecord m = PersonMerge(c).merge(1, 2);
    QCOMPARE(number(c, "SELECT REFERRED" + of(1)), after);
    QCOMPARE(m.referrer.has_value(), after != kept);
    // Nobody names the removed person any more.
    QCOMPARE(number(c, "SELECT count(*) FROM Data WHERE REFERRED = 2"), 0);
}

// A person gone meanwhile, or the same person twice: told, and the file as it was.
void TestPersonMerge::refusedMergeChangesNothing_data() {
    QTest::addColumn<qint64>("keep");
    QTest::addColumn<qint64>("remove");
    QTest::newRow("kept one gone") << qint64(77) << qint64(2);
    QTest::newRow("removed one gone") << qint64(1) << qint64(77);
    QTest::newRow("one person twice") << qint64(1) << qint64(1);
}

void TestPersonMerge::refusedMergeChangesNothing() {
    QFETCH(qint64, keep);
    QFETCH(qint64, remove);
    TempDataFile file;
    QVERIFY2(file.ok(), file.error());
    DataConnection& c = file.conn();
    addPerson(c, {{Col::FIRST_NAME, "Ann"}, {Col::LAST_NAME, "Lee"}});
    addPerson(c, {{Col::FIRST_NAME, "Ann"}, {Col::LAST_NAME, "Lee"}, {Col::CITY, "Tulsa"}});
    addPerson(c, {{Col::LAST_NAME, "Referred"}, {Col::REFERRED, 2}});
    const QString before = text(c, "SELECT group_concat(ID || ',' || ifnull(CITY, '') || ',' || ifnull(REFERRED, ''), "
                                   "';') FROM Data");
    QVERIFY_THROWS_EXCEPTION(DataError, PersonMerge(c).merge(keep, remove));
    QCOMPARE(
        text(c, "SELECT group_concat(ID || ',' || ifnull(CITY, '') || ',' || ifnull(REFERRED, ''), ';') FROM Data"),
        before);
}

QTEST_GUILESS_MAIN(TestPersonMerge)
#include "tst_person_merge.moc"
