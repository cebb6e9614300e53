// SPDX-License-Identifier: GPL-3.0-or-later
// The field aids' rules without any window: the limits and what leaving a field leaves in it, and the help
// line's rule for every kind of control.
#include "core/main_window/field_aids.h"

#include <QTest>

using FieldAids::HelpRule;

// Qt Test calls the private slots by name through the meta-object: a slot ending in _data fills a
// table, and the slot without that ending then runs once for each row. A new rule can therefore
// usually be covered by adding a row. A failed comparison leaves the function for that row, so the
// checks after it are not reached.
class TestFieldAids : public QObject {
    Q_OBJECT
private slots:
    void leftText_data();
    void leftText();
    void wholeCharacters_data();
    void wholeCharacters();
    void helpRule_data();
    void helpRule();
};

// Each row streams its values in the order of the addColumn calls, and the types must match too,
// which is why Col goes in as an int and is cast back in the test.
void TestFieldAids::leftText_data() {
    QTest::addColumn<int>("column");
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("left");
    QTest::addColumn<bool>("updates");
    QTest::newRow("state cut to 2") << int(Col::STATE) << "Illinois yes"
                                    << "Il" << false;
    QTest::newRow("prefix at its limit") << int(Col::PREFIX) << "0123456789"
                                         << "0123456789" << false;
    // One of the three kinds of column here, with last name and organization, that expect
    // updatesOnLeave to be true. It also goes over its limit: 30 typed, 25 left.
    QTest::newRow("first name cut") << int(Col::FIRST_NAME) << QString(30, 'f') << QString(25, 'f') << true;
    QTest::newRow("last name") << int(Col::LAST_NAME) << "Lee"
                               << "Lee" << true;
    QTest::newRow("organization cut") << int(Col::COMPANY) << QString(51, 'c') << QString(50, 'c') << true;
    QTest::newRow("title cut to its column") << int(Col::TITLE) << QString(60, 't') << QString(50, 't') << false;
    QTest::newRow("e-mail cut") << int(Col::E_MAIL) << QString(41, 'e') << QString(40, 'e') << false;
    QTest::newRow("notes unlimited") << int(Col::NOTES) << QString(5000, 'n') << QString(5000, 'n') << false;
    // Seven digits gain a dash and ten gain an area code in brackets, while the same seven digits
    // in the ZIP row below stay bare, so the layout depends on the column and not on the text.
    QTest::newRow("phone 7 digits") << int(Col::PHONE) << "5551234"
                                    << "555-1234" << false;
    QTest::newRow("fax 10 digits") << int(Col::FAX_PHONE) << "2125551234"
                                   << "(212) 555-1234" << false;
    // The 24 digits lose their last four to the limit of 20, and what is left gets no brackets or
    // dashes.
    QTest::newRow("home 24 digits cut, not laid out") << int(Col::HOME_PHONE) << "123456789012345678901234"
                                                      << "12345678901234567890" << false;
    QTest::newRow("zip digits stay") << int(Col::ZIP) << "5551234"
                                     << "5551234" << false;
}

// QTEST fetches the expected value by column name itself; left is fetched separately only because
// the last check feeds it back in. For example, 555-1234 must come back as 555-1234 and not be
// laid out a second time.
void TestFieldAids::leftText() {
    QFETCH(int, column);
    QFETCH(QString, typed);
    QTEST(FieldAids::leftText(Col(column), typed), "left");
    QTEST(FieldAids::updatesOnLeave(Col(column)), "updates");
    QFETCH(QString, left);
    QCOMPARE(FieldAids::leftText(Col(column), left), left); // leaving again changes nothing
}

void TestFieldAids::wholeCharacters_data() {
    QTest::addColumn<int>("column");
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("left");
    QTest::addColumn<int>("characters"); // as the data file's length() counts what is left
    // QString holds UTF-16, so smile has size 2 but is one character, and flag has size 4 but is
    // two. Rows with these texts fail if a limit is counted with size().
    const QString smile = QString::fromUtf8("\U0001F600"), flag = QString::fromUtf8("\U0001F1FA\U0001F1F8");
    const QString acute = QString::fromUtf8("e\u0301"), e = QString::fromUtf8("\u00e9"),
                  euro = QString::fromUtf8("\u20ac");
    const QString family = QString::fromUtf8("\U0001F469\u200D\U0001F469\u200D\U0001F467");
    QTest::newRow("an emoji as the tenth character")
        << int(Col::PREFIX) << "abcdefghi" + smile << "abcdefghi" + smile << 10;
    QTest::newRow("an emoji past the tenth") << int(Col::PREFIX) << "abcdefghij" + smile << "abcdefghij" << 10;
    QTest::newRow("16 emoji in the city") << int(Col::CITY) << smile.repeated(16) << smile.repeated(16) << 16;
    QTest::newRow("31 emoji in the city") << int(Col::CITY) << smile.repeated(31) << smile.repeated(30) << 30;
    QTest::newRow("accented letters, two bytes each") << int(Col::CITY) << e.repeated(31) << e.repeated(30) << 30;
    QTest::newRow("three-byte letters in the title") << int(Col::TITLE) << euro.repeated(51) << euro.repeated(50) << 50;
    // The nine letters plus e and its separate accent make 11 characters against a limit of 10.
    // Cutting at ten would leave a bare e, so both go and nine remain.
    QTest::newRow("a letter and its accent stay together")
        << int(Col::PREFIX) << "abcdefghi" + acute << "abcdefghi" << 9;
    QTest::newRow("a flag, two characters, fills the state") << int(Col::STATE) << flag << flag << 2;
    QTest::newRow("a flag after a letter is left out") << int(Col::STATE) << "A" + flag << "A" << 1;
    // Three people and two joiners make five characters, so 5 + 5 just fills the limit of 10. In
    // the next row 6 + 5 is 11, and the whole family goes, leaving 6.
    QTest::newRow("a family of five characters kept whole")
        << int(Col::PREFIX) << "abcde" + family << "abcde" + family << 10;
    QTest::newRow("a family past the limit left out whole") << int(Col::PREFIX) << "abcdef" + family << "abcdef" << 6;
}

// Limits count whole characters as the data file does, and a cut never splits one.
void TestFieldAids::wholeCharacters() {
    QFETCH(int, column);
    QFETCH(QString, typed);
    QFETCH(QString, left);
    QCOMPARE(FieldAids::leftText(Col(column), typed), left);
    QTEST(FieldAids::characters(left), "characters");
    // Typed into the field as it goes, the text is cut where it lands, to the same.
    int pos = int(typed.size());
    // The cursor starts at the end of the typed text and is passed as a variable because the call
    // moves it. It counts UTF-16 units, not characters: for 31 emoji it goes from 62 to 60. The
    // position can only be checked after this call.
    QCOMPARE(FieldAids::fitAtCursor(typed, pos, FieldAids::limit(Col(column))), left);
    QCOMPARE(pos, int(left.size()));
}

void TestFieldAids::helpRule_data() {
    QTest::addColumn<QString>("control");
    QTest::addColumn<int>("kind");
    QTest::addColumn<QString>("text");
    // The int copies give the rows the type that the kind column declares; streaming the enum
    // values directly would not match it.
    const int text = HelpRule::Text, resting = HelpRule::Resting, unchanged = HelpRule::Unchanged;
    QTest::newRow("first name") << "Text1" << text << "Person's first name";
    QTest::newRow("home telephone") << "Text11" << text << "home telephone number (auto-formatting field)";
    QTest::newRow("referred by") << "DBCombo1" << text << "person who referred this person to you";
    QTest::newRow("exit") << "Picture6" << text << "Exit Zindo";
    QTest::newRow("keyword box") << "ZindoBox" << text << "show records containing this word";
    QTest::newRow("letter A") << "Jmp_0" << text << "Jump to last name 'A'";
    QTest::newRow("letter K") << "Jmp_10" << text << "Jump to last name 'K'";
    // Letters count from 0, so 10 gives K and 25 gives Z; 26 is the first number past the alphabet
    // and must leave the help line unchanged.
    QTest::newRow("letter Z") << "Jmp_25" << text << "Jump to last name 'Z'";
    QTest::newRow("no 27th letter") << "Jmp_26" << unchanged << "";
    QTest::newRow("background") << "" << resting << "";
    QTest::newRow("caption 1") << "Label1" << resting << "";
    // Paired with Label11 below, which is unchanged, this catches a rule that only looks at how
    // the name begins.
    QTest::newRow("caption 10") << "Label10" << resting << "";
    QTest::newRow("help line") << "hlp" << resting << "";
    QTest::newRow("ID") << "IDtxt" << resting << "";
    QTest::newRow("e-mail") << "Text14" << unchanged << "";
    QTest::newRow("search caption") << "Label11" << unchanged << "";
    QTest::newRow("position") << "RecLook" << unchanged << "";
    QTest::newRow("nothing found") << "blankLAB" << unchanged << "";
    QTest::newRow("all button") << "Command1" << unchanged << "";
}

// The text is compared for every kind, so Resting and Unchanged rules must also carry an empty
// text.
void TestFieldAids::helpRule() {
    QFETCH(QString, control);
    const HelpRule rule = FieldAids::helpRule(control);
    QTEST(int(rule.kind), "kind");
    QTEST(rule.text, "text");
}

// No application object is created, which is enough because the tests only pass values to
// FieldAids functions. The moc include that follows is needed because the Q_OBJECT class is
// defined in a source file.
QTEST_APPLESS_MAIN(TestFieldAids)
#include "tst_field_aids.moc"
