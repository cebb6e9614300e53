// SPDX-License-Identifier: GPL-3.0-or-later
// The Like pattern used by the keyword search, the letter jump and the search window.
#include "core/db/pattern_match.h"

#include <QTest>

// Runs likeMatch and literalPattern over tables of short strings, with no data file involved. The
// first pair of slots compares likeMatch with the result expected for each pattern and text. The
// second pair escapes a text with literalPattern and feeds the outcome back to likeMatch, so it
// relies on the rules the first pair checks, above all that a wildcard inside brackets is an
// ordinary character.
class TestPatternMatch : public QObject {
    Q_OBJECT
private slots:
    void matches_data();
    void matches();
    void literalPatternMatchesOnlyItself_data();
    void literalPatternMatchesOnlyItself();
};

void TestPatternMatch::matches_data() {
    // Rows are written pattern first, while likeMatch takes the text first; matches() swaps them.
    QTest::addColumn<QString>("pattern");
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("match");
    QTest::newRow("star alone, empty") << "*"
                                       << "" << true;
    QTest::newRow("star alone") << "*"
                                << "anything" << true;
    QTest::newRow("word inside") << "*acme*"
                                 << "The Acme Co." << true;
    QTest::newRow("word absent") << "*acme*"
                                 << "Acne" << false;
    QTest::newRow("prefix") << "smi*"
                            << "Smith" << true;
    // Without a leading star the pattern is tied to the start of the text, so "smi" further in
    // does not count.
    QTest::newRow("prefix not inside") << "smi*"
                                       << "Lasmith" << false;
    QTest::newRow("exact needs all") << "smith"
                                     << "smiths" << false;
    QTest::newRow("question one char") << "sm?th"
                                       << "SMITH" << true;
    QTest::newRow("question not zero") << "sm?th"
                                       << "smth" << false;
    // Each # takes exactly one digit: three, a hyphen, then four.
    QTest::newRow("hash digit") << "###-####"
                                << "555-1234" << true;
    QTest::newRow("hash not letter") << "#"
                                     << "a" << false;
    QTest::newRow("list") << "[bc]at"
                          << "Cat" << true;
    QTest::newRow("list miss") << "[bc]at"
                               << "hat" << false;
    QTest::newRow("range") << "[a-f]*"
                           << "Dora" << true;
    QTest::newRow("range miss") << "[a-f]*"
                                << "Zed" << false;
    // "!" right after the bracket turns the list round. Z lies outside a to m and matches; the
    // "bob" of the next row starts inside it and does not.
    QTest::newRow("negated list") << "[!a-m]*"
                                  << "Zed" << true;
    QTest::newRow("negated list miss") << "[!a-m]*"
                                       << "bob" << false;
    QTest::newRow("accent case") << "*é*"
                                 << "CAFÉ" << true;
    QTest::newRow("accent upper pattern") << "É*"
                                          << "école" << true;
    // "?" takes one character, not one byte: the accented letter is two bytes in UTF-8 but a
    // single step here.
    QTest::newRow("accent is not plain e") << "caf?"
                                           << "café" << true;
    // Case is ignored but accents are not, so a plain e never stands for an accented one.
    QTest::newRow("accent differs from e") << "cafe"
                                           << "café" << false;
    // After the first "a" the second star has to grow over "axa" before the final "b" fits. In the
    // next row the only "b" is followed by another "a", so no split uses up the whole text.
    QTest::newRow("star backtracks") << "*a*b"
                                     << "aaxab" << true;
    QTest::newRow("star backtracks miss") << "*a*b"
                                          << "aaxba" << false;
    QTest::newRow("unclosed bracket literal") << "*[ab*"
                                              << "x[ab" << true;
    // Read as a list of a and b, this would match; as plain text it needs all three characters.
    QTest::newRow("unclosed bracket not a list") << "[ab"
                                                 << "a" << false;
    // A range that runs backwards makes the whole bracket plain text, matched character by
    // character.
    QTest::newRow("reversed range literal") << "[z-a]"
                                            << "[z-a]" << true;
    // A list holding only the star is how a literal star is written.
    QTest::newRow("escaped star") << "a[*]"
                                  << "a*" << true;
    QTest::newRow("escaped star not any") << "a[*]"
                                          << "ab" << false;
    // "%" and "_" are wildcards in SQL but plain characters here, as this row and the three after
    // it show.
    QTest::newRow("percent is plain") << "50%"
                                      << "50%" << true;
    QTest::newRow("percent not wildcard") << "5%"
                                          << "50" << false;
    QTest::newRow("underscore is plain") << "a_c"
                                         << "abc" << false;
    QTest::newRow("quote in pattern") << "*o'brien*"
                                      << "Mr O'Brien" << true;
    QTest::newRow("empty pattern, empty text") << ""
                                               << "" << true;
    QTest::newRow("empty pattern, text") << ""
                                         << "a" << false;
    // An empty list takes up no character, so what is left of the pattern is "ab".
    QTest::newRow("empty list matches nothing extra") << "a[]b"
                                                      << "ab" << true;
}

void TestPatternMatch::matches() {
    QFETCH(QString, pattern);
    QFETCH(QString, text);
    QFETCH(bool, match);
    QCOMPARE(likeMatch(text, pattern), match);
}

// Each "other" is a text the raw pattern would match, such as "axxb" for "a*b" or "11" for "#1".
// It must stop matching once the pattern is escaped.
void TestPatternMatch::literalPatternMatchesOnlyItself_data() {
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("other");
    QTest::newRow("star") << "a*b"
                          << "axxb";
    QTest::newRow("question") << "a?"
                              << "ab";
    QTest::newRow("hash") << "#1"
                          << "11";
    QTest::newRow("bracket") << "[ab]"
                             << "a";
}

void TestPatternMatch::literalPatternMatchesOnlyItself() {
    QFETCH(QString, text);
    QFETCH(QString, other);
    QVERIFY(likeMatch(text, literalPattern(text)));
    QVERIFY(!likeMatch(other, literalPattern(text)));
    // A star added after escaping still works as a wildcard: the escaped "a*b" followed by "*"
    // matches "a*btail".
    QVERIFY(likeMatch(text + "tail", literalPattern(text) + "*"));
}

QTEST_GUILESS_MAIN(TestPatternMatch)
#include "tst_pattern_match.moc"
