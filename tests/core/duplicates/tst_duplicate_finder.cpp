// SPDX-License-Identifier: GPL-3.0-or-later
// Which people are paired as likely entered twice: names with accents, letter case and blanks folded, telephone
// digits whatever their punctuation, e-mail in any case; and the people who look alike but are not paired.
#include "core/db/data_connection.h"
#include "core/duplicates/duplicate_finder.h"
#include "core/text/collation.h"
#include "support/people_fixture.h"
#include "support/temp_data_file.h"

#include <QScopeGuard>
#include <QTest>

namespace {
// A null string leaves its column unset, while an empty but non-null one would be stored. The {}
// defaults are null, so person(1, {}, "Acme") makes a record with no first name at all rather than
// a blank one.
PersonRecord person(qint64 id, const QString& first, const QString& last, const QString& phone = {},
                    const QString& mail = {}, const QString& home = {}) {
    PersonRecord p;
    p[Col::ID] = id;
    const auto set = [&](Col c, const QString& v) {
        if (!v.isNull())
            p[c] = v;
    };
    set(Col::FIRST_NAME, first);
    set(Col::LAST_NAME, last);
    set(Col::PHONE, phone);
    set(Col::E_MAIL, mail);
    set(Col::HOME_PHONE, home);
    return p;
}
} // namespace

// Lets addColumn, the row data and QFETCH carry a PersonRecord. It has to stand outside the
// unnamed namespace and ahead of those uses.
Q_DECLARE_METATYPE(PersonRecord)

class TestDuplicateFinder : public QObject {
    Q_OBJECT
private slots:
    // Qt Test runs the private slots as tests, but takes a slot ending in _data as the source of
    // rows for the slot of the same name without the ending. Renaming one means renaming both.
    void pairOfTwo_data();
    void pairOfTwo();
    void onePairForManyKeys();
    void crowdedKeyGivesNoPairs();
    void fromTheFileInNameOrder();
};

// In each row the left person has id 1 and the right one id 2, which pairOfTwo relies on. The
// third value is compared with reasonText as a whole, so it must match in wording, order and
// commas.
void TestDuplicateFinder::pairOfTwo_data() {
    QTest::addColumn<PersonRecord>("a");
    QTest::addColumn<PersonRecord>("b");
    QTest::addColumn<QString>("why"); // empty: not paired

    QTest::newRow("accents") << person(1, "José", "García") << person(2, "Jose", "Garcia") << "same name";
    QTest::newRow("accents and case together")
        << person(1, "ÉLODIE", "Müller") << person(2, "elodie", "MULLER") << "same name";
    // The bytes CC 81 are the combining acute accent in UTF-8, so this is a plain e followed by a
    // mark, compared with é as one character.
    QTest::newRow("decomposed accent") << person(1, QString::fromUtf8("Jose\xCC\x81"), "Ito")
                                       << person(2, "José", "Ito") << "same name";
    // Ł has no Unicode decomposition into L and a mark, so dropping combining marks alone would
    // not fold it, as it does for ę.
    QTest::newRow("letters with a stroke")
        << person(1, "Łukasz", "Wałęsa") << person(2, "Lukasz", "Walesa") << "same name";
    QTest::newRow("letter case") << person(1, "ANN", "lee") << person(2, "Ann", "Lee") << "same name";
    // Blanks are dropped, not just trimmed or run together: "De la Cruz" and "Dela  Cruz" both
    // come down to delacruz.
    QTest::newRow("blanks inside and around")
        << person(1, " Mary Ann ", "De la Cruz") << person(2, "Maryann", "Dela  Cruz") << "same name";
    QTest::newRow("phone punctuation") << person(1, "Ann", "Lee", "(555) 123-4567")
                                       << person(2, "Bob", "Ray", "555.123.4567") << "same telephone";
    // Numbers are compared across columns: 5551234 is the office number of one and the home number
    // of the other. Ann and Annie differ, which leaves the telephone as the one reason.
    QTest::newRow("home phone against office phone")
        << person(1, "Ann", "Lee", "555-1234") << person(2, "Annie", "Lee", {}, {}, "555 1234") << "same telephone";
    QTest::newRow("e-mail case and blanks") << person(1, "Ann", "Lee", {}, " Ann@Example.COM")
                                            << person(2, "A.", "Lee", {}, "ann@example.com ") << "same e-mail";
    QTest::newRow("name and phone") << person(1, "Ann", "Lee", "5551234") << person(2, "ann", "lee", "555-1234")
                                    << "same name, same telephone";

    QTest::newRow("similar names") << person(1, "Jon", "Smith") << person(2, "John", "Smith") << "";
    QTest::newRow("same last name only") << person(1, "Ann", "Lee") << person(2, "Bob", "Lee") << "";
    QTest::newRow("first and last swapped") << person(1, "Lee", "Ann") << person(2, "Ann", "Lee") << "";
    QTest::newRow("a letter more") << person(1, "Ann", "Lee") << person(2, "Anne", "Lee") << "";
    // The last names are equal once case is folded, yet without a first name they are no ground
    // for a pair.
    QTest::newRow("last name only, both") << person(1, {}, "Acme") << person(2, {}, "ACME") << "";
    // Both numbers come down to the digits 12, which are equal but too few to count. The seven
    // digits of 555-1234 are enough in the rows above.
    QTest::newRow("short phone digits") << person(1, "Ann", "Lee", "x12") << person(2, "Bob", "Ray", "12") << "";
    QTest::newRow("phone one digit apart")
        << person(1, "Ann", "Lee", "555-1234") << person(2, "Bob", "Ray", "555-1235") << "";
    QTest::newRow("e-mail differs") << person(1, "Ann", "Lee", {}, "ann@example.com")
                                    << person(2, "Bob", "Ray", {}, "ann@example.org") << "";
    // Two missing values must not count as equal, or people with nothing filled in would pair with
    // one another.
    QTest::newRow("no names, phones or e-mail") << person(1, {}, {}) << person(2, {}, {}) << "";
}

void TestDuplicateFinder::pairOfTwo() {
    QFETCH(PersonRecord, a);
    QFETCH(PersonRecord, b);
    QFETCH(QString, why);
    // Whichever comes first, the older person is on the left.
    for (const auto& people : {std::vector<PersonRecord>{a, b}, std::vector<PersonRecord>{b, a}}) {
        const std::vector<DuplicatePair> pairs = DuplicateFinder::pairsAmong(people);
        if (why.isEmpty()) {
            // The message may be worked out even when the check passes, so the condition keeps
            // pairs[0] from being read in an empty vector.
            QVERIFY2(pairs.empty(), pairs.empty() ? "" : qPrintable(DuplicateFinder::reasonText(pairs[0].reasons)));
            continue;
        }
        // QCOMPARE leaves the function when it fails, so the lines below index pairs[0] only when
        // there is one.
        QCOMPARE(pairs.size(), size_t(1));
        QCOMPARE(pairs[0].left, qint64(1));
        QCOMPARE(pairs[0].right, qint64(2));
        QCOMPARE(DuplicateFinder::reasonText(pairs[0].reasons), why);
    }
}

// Three people sharing a name, one of them also the phone and e-mail of another: three pairs, each once.
void TestDuplicateFinder::onePairForManyKeys() {
    // The ids are out of order on purpose of the check: the result must still come as 5-7, 5-9,
    // 7-9. Person 5 has one number in two columns, which must neither pair 5 with itself nor
    // repeat the pair 5-9.
    const std::vector<PersonRecord> people = {
        person(5, "Ann", "Lee", "555-1234", "ann@example.com", "555-1234"),
        person(9, "ann", "LEE", "5551234", "ANN@example.com"),
        person(7, "Ann", "Lee"),
    };
    QStringList seen;
    for (const DuplicatePair& p : DuplicateFinder::pairsAmong(people))
        seen << QStringLiteral("%1-%2 %3").arg(p.left).arg(p.right).arg(DuplicateFinder::reasonText(p.reasons));
    QCOMPARE(seen, QStringList({"5-7 same name", "5-9 same name, same telephone, same e-mail", "7-9 same name"}));
}

// An office's switchboard number on many people pairs none of them; a real pair among them still shows by name.
void TestDuplicateFinder::crowdedKeyGivesNoPairs() {
    std::vector<PersonRecord> people;
    // One more person than the limit shares the number, and the first names differ, so no pair can
    // come from names here.
    for (int i = 1; i <= DuplicateFinder::kCrowd + 1; ++i)
        people.push_back(person(i, QStringLiteral("First%1").arg(i), QStringLiteral("Staff"), "(555) 000-1000"));
    // Shares both name and number with person 1. Its id stays unique as long as kCrowd is below
    // 99.
    people.push_back(person(100, "First1", "STAFF", "(555) 000-1000"));
    const std::vector<DuplicatePair> pairs = DuplicateFinder::pairsAmong(people);
    QCOMPARE(pairs.size(), size_t(1));
    QCOMPARE(pairs[0].left, qint64(1));
    QCOMPARE(pairs[0].right, qint64(100));
    QCOMPARE(DuplicateFinder::reasonText(pairs[0].reasons), QString("same name"));

    // At the limit the shared number still pairs them all.
    people.resize(DuplicateFinder::kCrowd);
    // Cutting the list to kCrowd drops person 100 too, so the pairs come from the number alone.
    // Among n people there are n(n-1)/2 pairs; 4 people would give 6.
    QCOMPARE(DuplicateFinder::pairsAmong(people).size(),
             size_t(DuplicateFinder::kCrowd * (DuplicateFinder::kCrowd - 1) / 2));
}

// Read from a data file: the names as stored for the list, the pairs in the order of the left person's name in
// the user's language (Ávila among the A's, not after Zed as the file's own order has it).
void TestDuplicateFinder::fromTheFileInNameOrder() {
    Collation::setCurrentLocale(QStringLiteral("en_US"));
    // A failed check returns early from the test, so the locale is put back by a guard and not by
    // a last statement that could be skipped.
    const auto userOrder = qScopeGuard([] { Collation::setCurrentLocale({}); });
    TempDataFile file;
    QVERIFY2(file.ok(), file.error());
    DataConnection& c = file.conn();
    // Added first but expected last, which shows that the pairs follow the names and not the ids.
    const qint64 zed = addPerson(c, {{Col::FIRST_NAME, "Ann"}, {Col::LAST_NAME, "Zed"}});
    const qint64 adams = addPerson(c, {{Col::FIRST_NAME, "Bo"}, {Col::LAST_NAME, "Adams"}, {Col::PHONE, "555-1234"}});
    const qint64 zed2 = addPerson(c, {{Col::FIRST_NAME, "ann"}, {Col::LAST_NAME, "zed "}});
    addPerson(c, {{Col::FIRST_NAME, "Cy"}, {Col::LAST_NAME, "Other"}});
    const qint64 adams2 =
        addPerson(c, {{Col::FIRST_NAME, "Bob"}, {Col::LAST_NAME, "Adams"}, {Col::FAX_PHONE, "555 1234"}});
    // The first names Eva and E. differ, so these two are linked by the e-mail address alone,
    // whose case differs.
    const qint64 avila =
        addPerson(c, {{Col::FIRST_NAME, "Eva"}, {Col::LAST_NAME, "Ávila"}, {Col::E_MAIL, "eva@x.org"}});
    const qint64 avila2 =
        addPerson(c, {{Col::FIRST_NAME, "E."}, {Col::LAST_NAME, "Avila"}, {Col::E_MAIL, "EVA@x.org"}});
    const std::vector<DuplicatePair> pairs = DuplicateFinder::find(c);
    QCOMPARE(pairs.size(), size_t(3));
    QCOMPARE(pairs[0].left, adams);
    QCOMPARE(pairs[0].right, adams2);
    QCOMPARE(pairs[0].leftName, QString("Bo Adams"));
    QCOMPARE(pairs[0].rightName, QString("Bob Adams"));
    QCOMPARE(pairs[1].left, avila);
    QCOMPARE(pairs[1].right, avila2);
    QCOMPARE(pairs[2].left, zed);
    QCOMPARE(pairs[2].right, zed2);
    // The last name was entered as "zed " with a blank at its end, which is gone from the name
    // shown.
    QCOMPARE(pairs[2].rightName, QString("ann zed"));
}

QTEST_GUILESS_MAIN(TestDuplicateFinder)
#include "tst_duplicate_finder.moc"
