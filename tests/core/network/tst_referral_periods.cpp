// SPDX-License-Identifier: GPL-3.0-or-later
// Referrals over time: the referrals per month for one person and for everybody, and the best-referrals list over
// a period or over all levels (people from before the dates were kept count in no period).
#include "core/db/data_connection.h"
#include "core/network/referral_periods.h"
#include "support/people_fixture.h"
#include "support/temp_data_file.h"

#include <SQLiteCpp/Database.h>

#include <QTest>

namespace {
// Adds a person referred by referrer (0: nobody) and added on the given day (invalid: before the dates).
qint64 add(DataConnection& c, const QString& last, qint64 referrer, QDate added) {
    const qint64 id = addPerson(c, {{Col::FIRST_NAME, "F"}, {Col::LAST_NAME, last}, {Col::REFERRED, referrer}});
    c.db().exec("DELETE FROM PersonDates WHERE ID = " + std::to_string(id));
    if (added.isValid())
        c.db().exec("INSERT INTO PersonDates (ID, ADDED, CHANGED) VALUES (" + std::to_string(id) + ", '" +
                    added.toString("yyyy-MM-dd").toStdString() + " 12:00:00', '2026-12-01 00:00:00')");
    return id;
}

QStringList lines(const std::vector<ReportRows::Referrer>& rows) {
    QStringList out;
    for (const ReportRows::Referrer& r : rows)
        out << QStringLiteral("%1 %2").arg(r.lastName).arg(r.count);
    return out;
}
} // namespace

class TestReferralPeriods : public QObject {
    Q_OBJECT
private slots:
    void perMonth();
    void bestReferrals_data();
    void bestReferrals();
};

void TestReferralPeriods::perMonth() {
    TempDataFile f;
    QVERIFY2(f.ok(), f.error());
    DataConnection& c = f.conn();
    const qint64 ann = add(c, "Ann", 0, QDate(2024, 1, 5));
    const qint64 bob = add(c, "Bob", ann, QDate(2026, 12, 2));
    add(c, "C1", ann, QDate(2026, 12, 20));
    add(c, "C2", bob, QDate(2026, 11, 30));
    add(c, "C3", ann, QDate(2025, 1, 1));   // the first month of 24
    add(c, "C4", ann, QDate(2024, 12, 31)); // before them
    add(c, "C5", ann, QDate());             // before the dates were kept
    add(c, "C6", 0, QDate(2026, 12, 3));    // not referred
    const std::vector<int> annMonths = referralsPerMonth(f.path(), ann, QDate(2026, 12, 21), 24);
    QCOMPARE(annMonths.size(), size_t(24));
    std::vector<int> expected(24, 0);
    expected[0] = 1;
    expected[23] = 2;
    QCOMPARE(annMonths, expected);
    expected[22] = 1; // Bob's referral in November
    QCOMPARE(referralsPerMonth(f.path(), 0, QDate(2026, 12, 21), 24), expected);
    QCOMPARE(referralsPerMonth(f.path(), bob, QDate(2026, 12, 21), 2), (std::vector<int>{1, 0}));
}

void TestReferralPeriods::bestReferrals_data() {
    QTest::addColumn<QDate>("from");
    QTest::addColumn<QDate>("to");
    QTest::addColumn<bool>("allLevels");
    QTest::addColumn<QStringList>("lines");
    QTest::newRow("all time, directly") << QDate() << QDate() << false
                                        << QStringList{"Ann 3", "Bob 1", "Cyc1 1", "Cyc2 1"};
    QTest::newRow("all time, all levels")
        << QDate() << QDate() << true << QStringList{"Ann 4", "Bob 1", "Cyc1 1", "Cyc2 1"};
    QTest::newRow("2026, directly") << QDate(2026, 1, 1) << QDate(2026, 12, 31) << false
                                    << QStringList{"Ann 1", "Bob 1"};
    QTest::newRow("one day, all levels") << QDate(2026, 11, 30) << QDate(2026, 11, 30) << true
                                         << QStringList{"Ann 1", "Bob 1"};
    QTest::newRow("from a day on") << QDate(2026, 12, 1) << QDate() << false << QStringList{"Ann 1"};
}

void TestReferralPeriods::bestReferrals() {
    QFETCH(QDate, from);
    QFETCH(QDate, to);
    QFETCH(bool, allLevels);
    QFETCH(QStringList, lines);
    TempDataFile f;
    QVERIFY2(f.ok(), f.error());
    DataConnection& c = f.conn();
    const qint64 ann = add(c, "Ann", 0, QDate(2024, 1, 5));
    const qint64 bob = add(c, "Bob", ann, QDate(2026, 12, 2));
    add(c, "Kim", ann, QDate(2025, 6, 1));
    add(c, "Lou", ann, QDate());
    add(c, "Max", bob, QDate(2026, 11, 30));
    // A cycle of two and a self-referral: each counted once, nobody for themselves.
    const qint64 c1 = add(c, "Cyc1", 0, QDate(2025, 1, 1));
    const qint64 c2 = add(c, "Cyc2", c1, QDate(2025, 1, 1));
    c.db().exec("UPDATE Data SET REFERRED = " + std::to_string(c2) + " WHERE ID = " + std::to_string(c1));
    const qint64 self = add(c, "Self", 0, QDate(2025, 1, 1));
    c.db().exec("UPDATE Data SET REFERRED = ID WHERE ID = " + std::to_string(self));
    QCOMPARE(::lines(bestReferrersOver(f.path(), {from, to, allLevels})), lines);
}

QTEST_GUILESS_MAIN(TestReferralPeriods)
#include "tst_referral_periods.moc"
