// SPDX-License-Identifier: GPL-3.0-or-later
// The telephone layout and the digit test behind it, one table each.
#include "core/app/phone_format.h"

#include <QTest>

// Runs FormatPhone and IsAllDigits over tables of sample texts. QTest calls each _data method
// first and then the slot of the same name once for each row, where QFETCH takes the row's columns
// by name. Neither slot needs settings or a window, so a main without an application object is
// enough.
class TestPhoneFormat : public QObject {
    Q_OBJECT
private slots:
    void formatPhone_data();
    void formatPhone();
    void isAllDigits_data();
    void isAllDigits();
};

void TestPhoneFormat::formatPhone_data() {
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("shown");
    QTest::newRow("7 digits") << "5551234"
                              << "555-1234";
    QTest::newRow("10 digits") << "2125551234"
                               << "(212) 555-1234";
    // Only lengths of 7 and 10 are laid out, so a number typed with a leading 1 is neither split
    // nor shortened.
    QTest::newRow("11 digits stay") << "12125551234"
                                    << "12125551234";
    QTest::newRow("6 digits stay") << "555123"
                                   << "555123";
    QTest::newRow("with a blank") << "555 1234"
                                  << "555 1234";
    QTest::newRow("already 7 formatted") << "555-1234"
                                         << "555-1234";
    QTest::newRow("already 10 formatted") << "(212) 555-1234"
                                          << "(212) 555-1234";
    QTest::newRow("empty") << ""
                           << "";
    // A 24-digit text cut to its first 20 characters on leaving the field is neither 7 nor 10 long.
    QTest::newRow("24 cut to 20") << QString("123456789012345678901234").left(20) << "12345678901234567890";
    // Seven characters long, so the length alone would fit; that they are not 0 to 9 is what keeps
    // them as typed.
    QTest::newRow("other script digits") << QString::fromUtf8("٥٥٥١٢٣٤") << QString::fromUtf8("٥٥٥١٢٣٤");
}

void TestPhoneFormat::formatPhone() {
    QFETCH(QString, typed);
    QFETCH(QString, shown);
    QCOMPARE(FormatPhone(typed), shown);
    QCOMPARE(FormatPhone(FormatPhone(typed)), shown); // leaving the field again changes nothing
}

void TestPhoneFormat::isAllDigits_data() {
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("digits");
    // No character fails the test, so empty text passes.
    QTest::newRow("empty") << "" << true;
    QTest::newRow("all ten digits") << "0123456789" << true;
    QTest::newRow("letter") << "555a" << false;
    QTest::newRow("blank") << " 5" << false;
    QTest::newRow("dash") << "555-1234" << false;
    // The neighbours of 9 and 0 in ASCII catch a range check that is off by one at either end.
    QTest::newRow("one after 9") << ":" << false;
    QTest::newRow("one before 0") << "/" << false;
    QTest::newRow("full-width digit") << QString::fromUtf8("５") << false;
}

void TestPhoneFormat::isAllDigits() {
    QFETCH(QString, text);
    QFETCH(bool, digits);
    QCOMPARE(IsAllDigits(text), digits);
}

QTEST_APPLESS_MAIN(TestPhoneFormat)
#include "tst_phone_format.moc"
