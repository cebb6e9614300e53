// SPDX-License-Identifier: GPL-3.0-or-later
// The folding of accents and letter case that the accent-free matching of names rests on.
#include "core/text/folding.h"

#include <QTest>

// Checks foldAccentsAndCase from two sides. The first table pins the exact folded text for each
// kind of input; the second folds two spellings and asks only whether they meet, which is how a
// typed name finds a stored one. The function needs no locale or other state, so the rows are
// independent and can run in any order.
class TestFolding : public QObject {
    Q_OBJECT
private slots:
    void folds_data();
    void folds();
    void foldedTextsMatchEachOther_data();
    void foldedTextsMatchEachOther();
};

void TestFolding::folds_data() {
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("folded");
    QTest::newRow("ascii capitals") << "MULLER"
                                    << "muller";
    QTest::newRow("umlaut") << "Müller"
                            << "muller";
    // The u and its combining mark are two characters here; the mark must vanish, leaving the same
    // text as the single ü.
    QTest::newRow("decomposed umlaut") << QString::fromUtf16(u"Mu\u0308ller") << "muller";
    // One letter becomes two, so the folded text can be longer and its positions are not those of
    // the original.
    QTest::newRow("sharp s") << "Straße"
                             << "strasse";
    QTest::newRow("capital sharp s") << QString::fromUtf16(u"STRA\u1E9EE") << "strasse";
    QTest::newRow("french") << "Élodie Lefèvre-Çelik"
                            << "elodie lefevre-celik";
    QTest::newRow("spanish") << "Ñandú Peña"
                             << "nandu pena";
    // Ł has no Unicode decomposition into a letter and a mark, so dropping marks alone would leave
    // it; the same holds for ø, æ, œ and ı below.
    QTest::newRow("polish") << "Łukasz Żółć"
                            << "lukasz zolc";
    QTest::newRow("swedish") << "Ångström Öberg"
                             << "angstrom oberg";
    QTest::newRow("danish") << "Søren Ærø"
                            << "soren aero";
    QTest::newRow("turkish dotted capital") << "İstanbul"
                                            << "istanbul";
    QTest::newRow("turkish dotless") << "Işık"
                                     << "isik";
    QTest::newRow("ligature") << "Œuvre"
                              << "oeuvre";
    QTest::newRow("apostrophe and hyphen") << "O'Brien-Smith"
                                           << "o'brien-smith";
    // Wildcards and brackets pass unchanged and only the letters fold, so a pattern keeps its
    // meaning.
    QTest::newRow("pattern characters") << "*M?LL[E-F]R#!"
                                        << "*m?ll[e-f]r#!";
    QTest::newRow("blanks stay") << "  Anne  Marie "
                                 << "  anne  marie ";
    QTest::newRow("empty") << ""
                           << "";
    QTest::newRow("greek") << "Άλφα"
                           << "αλφα";
    // The middle character takes two UTF-16 units, which must stay together while the letter
    // before it folds.
    QTest::newRow("outside the basic plane")
        << QString::fromUtf16(u"A\U0001D400b") << QString::fromUtf16(u"a\U0001D400b");
}

void TestFolding::folds() {
    QFETCH(QString, text);
    QFETCH(QString, folded);
    QCOMPARE(foldAccentsAndCase(text), folded);
}

// What the matching relies on: the spellings a user may type fold to one text, and different names stay apart.
void TestFolding::foldedTextsMatchEachOther_data() {
    QTest::addColumn<QString>("a");
    QTest::addColumn<QString>("b");
    QTest::addColumn<bool>("same");
    QTest::newRow("muller") << "muller"
                            << "MÜLLER" << true;
    QTest::newRow("precomposed and decomposed") << "José" << QString::fromUtf16(u"Jose\u0301") << true;
    QTest::newRow("strasse") << "STRASSE"
                             << "straße" << true;
    QTest::newRow("different letters") << "Muller"
                                       << "Moller" << false;
    QTest::newRow("blank kept") << "Anne Marie"
                                << "AnneMarie" << false;
}

void TestFolding::foldedTextsMatchEachOther() {
    QFETCH(QString, a);
    QFETCH(QString, b);
    QFETCH(bool, same);
    // Comparing the outcome with same lets one line check both the pairs that must meet and those
    // that must stay apart.
    QCOMPARE(foldAccentsAndCase(a) == foldAccentsAndCase(b), same);
}

QTEST_APPLESS_MAIN(TestFolding)
#include "tst_folding.moc"
