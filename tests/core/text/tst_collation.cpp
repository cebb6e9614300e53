// SPDX-License-Identifier: GPL-3.0-or-later
// The order of names in the user's language: each locale's order of a table of names, held against ICU's own
// comparison and, in the C locale, against the order the sqlite3 tool gives the file; the initials of the letter
// bar.
#include "core/text/collation.h"

#include <unicode/coll.h>
#include <unicode/locid.h>
#include <unicode/unistr.h>

#include <sqlite3.h>

#include <algorithm>
#include <memory>

#include <QTest>

namespace {
// ICU's own comparison at the strength the lists use (letter case is no difference).
int icuCompare(const QString& locale, const QString& a, const QString& b) {
    UErrorCode status = U_ZERO_ERROR;
    // createInstance hands over ownership, and the pointer frees the collator on each way out.
    std::unique_ptr<icu::Collator> collator(
        icu::Collator::createInstance(icu::Locale(locale.toUtf8().constData()), status));
    // 2 is none of ICU's answers (-1, 0, 1) and is not below 0, so a collator that failed to load
    // fails the check of the order instead of passing it.
    if (U_FAILURE(status))
        return 2;
    // At secondary strength base letters and accents count, letter case does not: "MÜLLER" and
    // "müller" are equal.
    collator->setStrength(icu::Collator::SECONDARY);
    const icu::UnicodeString ua(reinterpret_cast<const UChar*>(a.utf16()), static_cast<int32_t>(a.size()));
    const icu::UnicodeString ub(reinterpret_cast<const UChar*>(b.utf16()), static_cast<int32_t>(b.size()));
    return collator->compare(ua, ub, status);
}

// Orders sort keys as plain unsigned bytes. When the shared length is equal the shorter key comes
// first: "ab" before "abc". memcmp promises only a sign, so it is brought to -1 or 1 for the exact
// comparison in the tests.
int keyCompare(const QByteArray& a, const QByteArray& b) {
    const int r = std::memcmp(a.constData(), b.constData(), static_cast<size_t>(std::min(a.size(), b.size())));
    if (r)
        return r < 0 ? -1 : 1;
    return a.size() < b.size() ? -1 : a.size() > b.size() ? 1 : 0;
}

// The names in the order sqlite3 gives them under COLLATE NOCASE.
QStringList sqliteNocaseOrder(const QStringList& names) {
    sqlite3* db = nullptr;
    sqlite3_open(":memory:", &db);
    sqlite3_exec(db, "CREATE TABLE t(n TEXT)", nullptr, nullptr, nullptr);
    sqlite3_stmt* insert = nullptr;
    sqlite3_prepare_v2(db, "INSERT INTO t VALUES (?)", -1, &insert, nullptr);
    for (const QString& n : names) {
        const QByteArray utf8 = n.toUtf8();
        // SQLITE_TRANSIENT makes sqlite copy the text, since utf8 is gone at the end of each turn.
        sqlite3_bind_text(insert, 1, utf8.constData(), static_cast<int>(utf8.size()), SQLITE_TRANSIENT);
        sqlite3_step(insert);
        // The statement must be reset before it can be bound and run for the next name.
        sqlite3_reset(insert);
    }
    // Both statements are finalized before the close, because sqlite3_close refuses a connection
    // that still has one.
    sqlite3_finalize(insert);
    QStringList out;
    sqlite3_stmt* select = nullptr;
    // NOCASE leaves "smith" and "SMITH" equal. The rowid then keeps them in the order of
    // insertion, just as the stable sort on the other side does.
    sqlite3_prepare_v2(db, "SELECT n FROM t ORDER BY n COLLATE NOCASE, rowid", -1, &select, nullptr);
    // The column's text is valid only until the next step, so it is copied into a QString at once.
    while (sqlite3_step(select) == SQLITE_ROW)
        out << QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(select, 0)));
    sqlite3_finalize(select);
    sqlite3_close(db);
    return out;
}
} // namespace

// The tests make their own Collation for a given locale, except localeFromTheEnvironment, which
// changes the environment and the current collation shared by the process and has to put them
// back.
class TestCollation : public QObject {
    Q_OBJECT
private slots:
    void ordersAsTheLocale_data();
    void ordersAsTheLocale();
    void fileOrderIsSqlitesNocase();
    void localeFromTheEnvironment_data();
    void localeFromTheEnvironment();
    void initials_data();
    void initials();
};

// Each list is already in the expected order. Neighbours must differ by more than letter case,
// because the test wants each strictly before the next.
void TestCollation::ordersAsTheLocale_data() {
    QTest::addColumn<QString>("locale");
    QTest::addColumn<QStringList>("ordered");
    // An accent decides only when the base letters are equal: "Öberg" follows "Oberg" but precedes
    // "Ostrowski". An umlaut is not spelled out as "ue", so "Müller" stands beside "muller".
    QTest::newRow("german") << "de_DE" << QStringList{"Avila",  "Ávila", "Lukas", "Łukasz", "Mueller",   "muller",
                                                      "Müller", "Oberg", "Öberg", "Ósmy",   "Ostrowski", "Zwick"};
    // Blank, apostrophe and hyphen are not skipped but come before letters, which puts "O'Brien"
    // ahead of "Oakes" and "Obrien" behind it.
    QTest::newRow("english, apostrophes and hyphens")
        << "en_US" << QStringList{"O Brien", "O'Brien",     "Oakes",       "Öberg",    "Obrien",
                                  "Smith",   "Smith Jones", "Smith-Jones", "Smithers", "Zwick"};
    // Accents are weighed from the front of the word: "coté" and "côte" first differ at the o, and
    // the plain one leads.
    QTest::newRow("french") << "fr_FR"
                            << QStringList{"cote",     "coté",     "côte",     "côté",    "D'Artagnan", "Dartagnan",
                                           "Jean Luc", "Jean-Luc", "Lefebvre", "Lefèvre", "Œuvre",      "Zola"};
    // Ñ is a letter of its own after N, so "Ñandú" follows even "Núñez", while ú is only an
    // accented u.
    QTest::newRow("spanish") << "es_ES" << QStringList{"Avila", "Ávila", "Nunez", "Nuñez", "Núñez", "Ñandú", "Ocampo"};
    QTest::newRow("polish") << "pl_PL" << QStringList{"Czech", "Ćwik", "Lubicz",  "Łukasz", "Ostrowski",
                                                      "Ósmy",  "Zyg",  "Źrebiec", "Żak"};
    // Å, Ä and Ö are letters after Z, in that order.
    QTest::newRow("swedish") << "sv_SE" << QStringList{"Aalto", "Oberg", "Zwick", "Ångström", "Ärlig", "Öberg"};
    // The dotless ı, whose capital is I, comes before the dotted i, whose capital is İ, so "Isik"
    // precedes "ilker"; the English row below mixes the two.
    QTest::newRow("turkish") << "tr_TR"
                             << QStringList{"Celik", "Çelik", "Dede", "Inan", "Isik", "Işık", "ilker", "İnan"};
    QTest::newRow("english, dotted and dotless i")
        << "en_US" << QStringList{"Celik", "Çelik", "Dede", "ilker", "Inan", "İnan", "Isik", "Işık"};
}

// Shuffled and ordered again, the names come out as the locale orders them; each neighbour is before the next by
// ICU's own comparison too, and the keys order as the comparison does.
void TestCollation::ordersAsTheLocale() {
    QFETCH(QString, locale);
    QFETCH(QStringList, ordered);
    const Collation collation(locale);
    QCOMPARE(collation.isFileOrder(), false);
    QStringList names = ordered;
    // The scrambling is fixed, so a failure repeats. Twelve names are reversed and then turned by
    // four. The stable sort leaves names that compare equal as they lie, so a lost difference can
    // show.
    std::reverse(names.begin(), names.end());
    std::rotate(names.begin(), names.begin() + names.size() / 3, names.end());
    std::stable_sort(names.begin(), names.end(),
                     [&](const QString& a, const QString& b) { return collation.compare(a, b) < 0; });
    QCOMPARE(names, ordered);
    for (qsizetype i = 0; i + 1 < ordered.size(); ++i) {
        const QString &a = ordered[i], &b = ordered[i + 1];
        QVERIFY2(icuCompare(locale, a, b) < 0, qPrintable(a + " / " + b));
        QCOMPARE(keyCompare(collation.key(a), collation.key(b)), -1);
        // The key made straight from UTF-8 must be the same bytes, or the two ways could not be
        // mixed in one order. Its length is in bytes, not characters.
        QCOMPARE(collation.key(a), collation.keyOfUtf8(a.toUtf8().constData(), static_cast<int>(a.toUtf8().size())));
    }
    // Letter case alone is no difference: the tie is broken elsewhere (by the ID).
    QCOMPARE(collation.compare(u"MÜLLER", u"müller"), 0);
    QCOMPARE(collation.key(u"MÜLLER"), collation.key(u"müller"));
}

void TestCollation::fileOrderIsSqlitesNocase() {
    // NOCASE folds only ASCII letters, to lower case, and compares bytes otherwise. So the empty
    // name is first, "_under" precedes "Avila" ('_' is 0x5F, 'a' 0x61), and "Öberg", "ávila" and
    // "Łukasz" follow "Zwick".
    const QStringList names{"Zwick", "Öberg", "ávila", "Avila", "smith", "SMITH", "_under", "O'Brien", "Łukasz", ""};
    const Collation collation(QStringLiteral("C"));
    QVERIFY(collation.isFileOrder());
    QStringList sorted = names;
    std::stable_sort(sorted.begin(), sorted.end(),
                     [&](const QString& a, const QString& b) { return collation.compare(a, b) < 0; });
    QCOMPARE(sorted, sqliteNocaseOrder(names));
}

// An empty value stands for a variable that is not set. LC_ALL outranks LC_COLLATE, which outranks
// LANG; encoding and modifier are cut off, and C, POSIX or nothing at all give "C".
void TestCollation::localeFromTheEnvironment_data() {
    QTest::addColumn<QByteArray>("lcAll");
    QTest::addColumn<QByteArray>("lcCollate");
    QTest::addColumn<QByteArray>("lang");
    QTest::addColumn<QString>("locale");
    QTest::newRow("LANG") << QByteArray() << QByteArray() << QByteArray("de_DE.UTF-8") << "de_DE";
    QTest::newRow("LC_COLLATE over LANG")
        << QByteArray() << QByteArray("sv_SE.UTF-8") << QByteArray("de_DE.UTF-8") << "sv_SE";
    QTest::newRow("LC_ALL over both") << QByteArray("tr_TR.UTF-8") << QByteArray("sv_SE") << QByteArray("de_DE")
                                      << "tr_TR";
    QTest::newRow("modifier") << QByteArray() << QByteArray() << QByteArray("de_DE.UTF-8@euro") << "de_DE";
    QTest::newRow("C.UTF-8") << QByteArray() << QByteArray() << QByteArray("C.UTF-8") << "C";
    QTest::newRow("POSIX") << QByteArray() << QByteArray("POSIX") << QByteArray("de_DE") << "C";
    QTest::newRow("none") << QByteArray() << QByteArray() << QByteArray() << "C";
}

void TestCollation::localeFromTheEnvironment() {
    QFETCH(QByteArray, lcAll);
    QFETCH(QByteArray, lcCollate);
    QFETCH(QByteArray, lang);
    QFETCH(QString, locale);
    const QByteArray saved[] = {qgetenv("LC_ALL"), qgetenv("LC_COLLATE"), qgetenv("LANG")};
    const char* names[] = {"LC_ALL", "LC_COLLATE", "LANG"};
    const QByteArray values[] = {lcAll, lcCollate, lang};
    for (int i = 0; i < 3; ++i)
        values[i].isEmpty() ? qunsetenv(names[i]) : qputenv(names[i], values[i]);
    const int before = Collation::generation();
    // The empty name asks for the locale of the environment, so this comes after the variables are
    // set.
    Collation::setCurrentLocale(QString());
    const QString found = Collation::current().locale();
    // Restored before any comparison: a failing QCOMPARE leaves the function at once, and the
    // tests after it would run with the row's variables.
    for (int i = 0; i < 3; ++i)
        saved[i].isEmpty() ? qunsetenv(names[i]) : qputenv(names[i], saved[i]);
    // Asked again, so that the current collation follows the restored environment.
    Collation::setCurrentLocale(QString());
    QCOMPARE(found, locale);
    QVERIFY(Collation::generation() != before);
}

// begins tells whether the name belongs under that letter of the bar in that locale.
void TestCollation::initials_data() {
    QTest::addColumn<QString>("locale");
    QTest::addColumn<QString>("name");
    QTest::addColumn<QChar>("letter");
    QTest::addColumn<bool>("begins");
    QTest::newRow("german umlaut among the O") << "de_DE"
                                               << "Öberg" << QChar('O') << true;
    QTest::newRow("english umlaut among the O") << "en_US"
                                                << "öberg" << QChar('O') << true;
    // A letter that the locale sorts after Z belongs to no plain letter: "Öberg" is neither under
    // O nor, in the next row, under Z.
    QTest::newRow("swedish umlaut after Z") << "sv_SE"
                                            << "Öberg" << QChar('O') << false;
    QTest::newRow("swedish umlaut not Z either") << "sv_SE"
                                                 << "Öberg" << QChar('Z') << false;
    QTest::newRow("swedish plain O") << "sv_SE"
                                     << "Oberg" << QChar('O') << true;
    QTest::newRow("swedish ring") << "sv_SE"
                                  << "Åberg" << QChar('A') << false;
    QTest::newRow("german ring") << "de_DE"
                                 << "Åberg" << QChar('A') << true;
    QTest::newRow("polish stroke its own letter") << "pl_PL"
                                                  << "Łukasz" << QChar('L') << false;
    QTest::newRow("german stroke under L") << "de_DE"
                                           << "Łukasz" << QChar('L') << true;
    QTest::newRow("turkish dotted capital") << "tr_TR"
                                            << "İnan" << QChar('I') << false;
    QTest::newRow("turkish dotless") << "tr_TR"
                                     << "Işık" << QChar('I') << true;
    QTest::newRow("english dotted capital") << "en_US"
                                            << "İnan" << QChar('I') << true;
    // Czech sorts "ch" as one letter, so the C at the front does not count by itself.
    QTest::newRow("czech ch its own letter") << "cs_CZ"
                                             << "Chalupa" << QChar('C') << false;
    QTest::newRow("english ch") << "en_US"
                                << "Chalupa" << QChar('C') << true;
    // The first character counts even when it is no letter; the apostrophe is not skipped to reach
    // the t.
    QTest::newRow("apostrophe first") << "en_US"
                                      << "'t Hooft" << QChar('T') << false;
    QTest::newRow("lower case letter") << "en_US"
                                       << "zwick" << QChar('z') << true;
    QTest::newRow("other letter") << "en_US"
                                  << "Zwick" << QChar('A') << false;
    QTest::newRow("empty") << "en_US"
                           << "" << QChar('A') << false;
    QTest::newRow("file order: the first character") << "C"
                                                     << "oberg" << QChar('O') << true;
    QTest::newRow("file order: an umlaut is no O") << "C"
                                                   << "Öberg" << QChar('O') << false;
}

void TestCollation::initials() {
    QFETCH(QString, locale);
    QFETCH(QString, name);
    QFETCH(QChar, letter);
    QFETCH(bool, begins);
    const Collation collation(locale);
    QCOMPARE(collation.beginsWithLetter(name, letter), begins);
    // The same answer from the letter's range of keys, which the letter jump compares with every name's key.
    if (collation.isFileOrder() || name.isEmpty())
        return;
    const Collation::KeyRange range = collation.initialKeys(letter);
    const QByteArray key = collation.key(name);
    // The range includes from and excludes to. An empty from means no name matches. An empty to
    // means there is no upper bound to compare with, so the direct answer is used there.
    const bool inRange =
        !range.from.isEmpty() && keyCompare(key, range.from) >= 0 &&
        (range.to.isEmpty() ? collation.beginsWithLetter(name, letter) : keyCompare(key, range.to) < 0);
    QCOMPARE(inRange, begins);
}

QTEST_APPLESS_MAIN(TestCollation)
#include "tst_collation.moc"
