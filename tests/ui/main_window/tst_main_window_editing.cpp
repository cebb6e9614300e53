// SPDX-License-Identifier: GPL-3.0-or-later
// The main window's editing and field aids, driven offscreen on a real data file: the limits by typing, Tab
// and paste, the telephone layout, the save on leaving a name or organization field, the help line under the
// pointer, the Edit menu's clipboard entries, Esc in the referred-by list, and removing and putting back
// through the menu.
#include "core/db/data_connection.h"
#include "support/people_fixture.h"
#include "ui/app/program_end.h"
#include "ui/main_window/desk.h"
#include "ui/main_window/window_geometry.h"

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QTest>

#include <SQLiteCpp/Database.h>
#include <SQLiteCpp/Statement.h>

namespace {
void addNamed(DataConnection& conn, const QStringList& lastNames) {
    for (const QString& last : lastNames)
        addPerson(conn, {{Col::FIRST_NAME, QStringLiteral("F") + last}, {Col::LAST_NAME, last}});
}
} // namespace

class TestMainWindowEditing : public QObject {
    Q_OBJECT
private slots:
    void init() { ProgramEnd::reset(); }

    void limitsByTabAndPaste_data();
    void limitsByTabAndPaste();
    void limitsInWholeCharacters_data();
    void limitsInWholeCharacters();
    void leavingAFieldSaves_data();
    void leavingAFieldSaves();
    void helpLineFollowsThePointer();
    void clipboardThroughTheEditMenu();
    void escClearsTheReferrer();
    void removeAndPasteBackThroughTheMenu();
    void addPutsTheFocusOnTheFirstField();
    void longTextShowsItsStart();
    void altWithALetterLeavesTheFieldAlone_data();
    void altWithALetterLeavesTheFieldAlone();
};

void TestMainWindowEditing::limitsByTabAndPaste_data() {
    QTest::addColumn<QString>("field");
    QTest::addColumn<QString>("column");
    QTest::addColumn<QString>("typed");
    QTest::addColumn<int>("cursor"); // where the paste lands
    QTest::addColumn<QString>("pasted");
    QTest::addColumn<QString>("left"); // the text after Tab, and what is stored
    const QString x30(30, 'x');
    QTest::newRow("state typed") << "Text10"
                                 << "STATE"
                                 << "Illinois yes" << 0 << ""
                                 << "Il";
    QTest::newRow("state pasted") << "Text10"
                                  << "STATE"
                                  << "" << 0 << "Texas"
                                  << "Te";
    QTest::newRow("paste cut where it lands") << "Text1"
                                              << "FIRST_NAME"
                                              << "Ann" << 1 << x30 << "A" + QString(22, 'x') + "nn";
    QTest::newRow("line breaks pasted into one line") << "Text6"
                                                      << "ADDR"
                                                      << "" << 0 << "12 Main St\r\nSuite 4\n\tRear"
                                                      << "12 Main St Suite 4 Rear";
    QTest::newRow("title at its column size") << "Text12"
                                              << "TITLE" << QString(60, 't') << 0 << "" << QString(50, 't');
    QTest::newRow("phone 7 digits") << "Text8"
                                    << "PHONE"
                                    << "5551234" << 0 << ""
                                    << "555-1234";
    QTest::newRow("fax 10 digits") << "Text13"
                                   << "FAX_PHONE"
                                   << "2125551234" << 0 << ""
                                   << "(212) 555-1234";
    QTest::newRow("home 11 digits") << "Text11"
                                    << "HOME_PHONE"
                                    << "12125551234" << 0 << ""
                                    << "12125551234";
    QTest::newRow("home with a blank") << "Text11"
                                       << "HOME_PHONE"
                                       << "555 1234" << 0 << ""
                                       << "555 1234";
    QTest::newRow("phone already formatted") << "Text8"
                                             << "PHONE"
                                             << "555-1234" << 0 << ""
                                             << "555-1234";
    QTest::newRow("phone empty") << "Text8"
                                 << "PHONE"
                                 << "" << 0 << ""
                                 << "";
    QTest::newRow("phone 24 digits typed") << "Text8"
                                           << "PHONE"
                                           << "123456789012345678901234" << 0 << ""
                                           << "12345678901234567890";
    QTest::newRow("fax 24 digits pasted") << "Text13"
                                          << "FAX_PHONE"
                                          << "" << 0 << "123456789012345678901234"
                                          << "12345678901234567890";
}

// A field holds no more than its column, typed or pasted; leaving it lays out a telephone number; and what it
// is left with is what is stored.
void TestMainWindowEditing::limitsByTabAndPaste() {
    QFETCH(QString, field);
    QFETCH(QString, column);
    QFETCH(QString, typed);
    QFETCH(int, cursor);
    QFETCH(QString, pasted);
    QFETCH(QString, left);
    Desk d;
    {
        DataConnection c = d.conn();
        addNamed(c, {"Adams", "Baker"});
    }
    QVERIFY(d.open());
    auto* edit = d.c<QLineEdit>(field.toLatin1());
    edit->setFocus();
    edit->clear();
    QTest::keyClicks(edit, typed);
    if (!pasted.isEmpty()) {
        QGuiApplication::clipboard()->setText(pasted);
        edit->setCursorPosition(cursor);
        d.w->findChild<QAction*>("mpaste")->trigger();
    }
    QTest::keyClick(edit, Qt::Key_Tab);
    QVERIFY(!edit->hasFocus());
    QCOMPARE(edit->text(), left);
    d.click("Picture3");
    const QString sql = QStringLiteral("SELECT count(*) FROM Data WHERE LAST_NAME = 'Adams' AND %1 %2")
                            .arg(column, left.isEmpty() ? QStringLiteral("IS NULL") : "= '" + left + "'");
    QCOMPARE(d.stored(sql.toUtf8().constData()), 1);
    QVERIFY2(d.dialogs.shown.isEmpty(), qPrintable(d.dialogs.shown.join('\n')));
}

void TestMainWindowEditing::limitsInWholeCharacters_data() {
    QTest::addColumn<QString>("field");
    QTest::addColumn<int>("column");
    QTest::addColumn<QString>("typed"); // one key press for each character, as a keyboard or input method gives it
    QTest::addColumn<QString>("pasted");
    QTest::addColumn<QString>("left"); // shown after Tab, stored, and shown again after a restart
    const QString smile = QString::fromUtf8("\U0001F600"), flag = QString::fromUtf8("\U0001F1FA\U0001F1F8");
    const QString e = QString::fromUtf8("\u00e9"), euro = QString::fromUtf8("\u20ac");
    QTest::newRow("an emoji as the prefix's tenth") << "Text3" << int(Col::PREFIX) << "abcdefghi" + smile << ""
                                                    << "abcdefghi" + smile;
    QTest::newRow("an emoji past the prefix's tenth") << "Text3" << int(Col::PREFIX) << "abcdefghij" + smile << ""
                                                      << "abcdefghij";
    QTest::newRow("16 emoji typed into the city")
        << "Text9" << int(Col::CITY) << smile.repeated(16) << "" << smile.repeated(16);
    QTest::newRow("31 emoji pasted into the city")
        << "Text9" << int(Col::CITY) << "" << smile.repeated(31) << smile.repeated(30);
    QTest::newRow("an emoji paste cut where it lands")
        << "Text1" << int(Col::FIRST_NAME) << "Ann" << smile.repeated(30) << "A" + smile.repeated(22) + "nn";
    QTest::newRow("accented letters pasted into the address")
        << "Text6" << int(Col::ADDR) << "" << e.repeated(61) << e.repeated(60);
    QTest::newRow("three-byte letters typed into the e-mail")
        << "Text14" << int(Col::E_MAIL) << euro.repeated(41) << "" << euro.repeated(40);
    QTest::newRow("a flag fills the state") << "Text10" << int(Col::STATE) << flag + "X"
                                            << "" << flag;
}

// The limits count whole characters as the data file does: typed or pasted, an emoji counts once and is never cut
// in half, and what the field is left with is stored and shown again after a restart.
void TestMainWindowEditing::limitsInWholeCharacters() {
    QFETCH(QString, field);
    QFETCH(int, column);
    QFETCH(QString, typed);
    QFETCH(QString, pasted);
    QFETCH(QString, left);
    Desk d;
    {
        DataConnection c = d.conn();
        addNamed(c, {"Adams", "Baker"});
    }
    QVERIFY(d.open());
    auto* edit = d.c<QLineEdit>(field.toLatin1());
    QTest::mouseClick(edit, Qt::LeftButton);
    edit->clear();
    for (const char32_t c : typed.toUcs4())
        QTest::sendKeyEvent(QTest::Click, edit, Qt::Key_unknown, QString::fromUcs4(&c, 1), Qt::NoModifier);
    if (!pasted.isEmpty()) {
        QGuiApplication::clipboard()->setText(pasted);
        edit->setCursorPosition(std::min(int(edit->text().size()), 1));
        d.w->findChild<QAction*>("mpaste")->trigger();
    }
    QTest::keyClick(edit, Qt::Key_Tab);
    QCOMPARE(edit->text(), left);
    d.click("Picture6");
    QVERIFY(ProgramEnd::ended());
    d.w.reset();
    {
        DataConnection c(d.app.dataFile(), DataConnection::Mode::ReadOnly);
        const std::string name = columnInfo(Col(column)).name;
        SQLite::Statement q(c.db(), "SELECT " + name + ", length(" + name + ") FROM Data WHERE LAST_NAME = 'Adams'");
        QVERIFY(q.executeStep());
        QCOMPARE(QString::fromStdString(q.getColumn(0).getString()), left);
        QCOMPARE(q.getColumn(1).getInt(), int(left.toUcs4().size()));
    }
    ProgramEnd::reset();
    QVERIFY(d.open());
    QCOMPARE(d.last(), QString("Adams"));
    QCOMPARE(d.c<QLineEdit>(field.toLatin1())->text(), left);
    QVERIFY2(d.dialogs.shown.isEmpty(), qPrintable(d.dialogs.shown.join('\n')));
}

void TestMainWindowEditing::leavingAFieldSaves_data() {
    QTest::addColumn<QString>("field");
    QTest::addColumn<QString>("column");
    QTest::addColumn<bool>("saved"); // stored on leaving, before any move
    QTest::newRow("first name") << "Text1"
                                << "FIRST_NAME" << true;
    QTest::newRow("last name") << "Text2"
                               << "LAST_NAME" << true;
    QTest::newRow("organization") << "Text5"
                                  << "COMPANY" << true;
    QTest::newRow("suffix") << "Text4"
                            << "SUFFIX" << false;
}

// Leaving a name or organization field saves the person at once and brings the referred-by list up to date;
// the person stays current.
void TestMainWindowEditing::leavingAFieldSaves() {
    QFETCH(QString, field);
    QFETCH(QString, column);
    QFETCH(bool, saved);
    Desk d;
    {
        DataConnection c = d.conn();
        addNamed(c, {"Adams", "Baker"});
    }
    QVERIFY(d.open());
    d.click("Picture3");
    auto* edit = d.c<QLineEdit>(field.toLatin1());
    edit->setFocus();
    edit->selectAll();
    QTest::keyClicks(edit, "Zz");
    QTest::keyClick(edit, Qt::Key_Tab);
    const QString sql = QStringLiteral("SELECT count(*) FROM Data WHERE %1 = 'Zz'").arg(column);
    QCOMPARE(d.stored(sql.toUtf8().constData()), int(saved));
    QCOMPARE(d.hlp(), QString("Person 2 of 2 persons."));
    QCOMPARE(edit->text(), QString("Zz"));
    auto* combo = d.c<QComboBox>("DBCombo1");
    const QStringList expected{"Adams, FAdams  ", "Baker, FBaker  "};
    QStringList shown;
    for (int i = 0; i < combo->count(); ++i)
        shown << combo->itemText(i);
    if (!saved)
        QCOMPARE(shown, expected);
    else if (column == "LAST_NAME")
        QCOMPARE(shown, (QStringList{"Adams, FAdams  ", "Zz, FBaker  "}));
    else
        QCOMPARE(shown.size(), 2);
    QVERIFY2(d.dialogs.shown.isEmpty(), qPrintable(d.dialogs.shown.join('\n')));
}

// The help line describes the control under the mouse pointer; over the background, a field caption, the help
// line itself and the ID it shows the position sentence again; over the other controls it stays as it was.
void TestMainWindowEditing::helpLineFollowsThePointer() {
    Desk d;
    {
        DataConnection c = d.conn();
        addNamed(c, {"Adams", "Baker"});
    }
    QVERIFY(d.open());
    d.w->setOuterHeight(MainGeometry::kFullHeight);
    QVERIFY(QTest::qWaitForWindowExposed(d.w.get()));
    const QString resting = "Person 1 of 2 persons.";
    const std::pair<const char*, QString> walk[] = {
        {"Text11", "home telephone number (auto-formatting field)"},
        {"Text14", "home telephone number (auto-formatting field)"}, // e-mail: left as it was
        {"Label1", resting},
        {"Text3", "prefix for person's name, ie: Mr, Ms, Dr"},
        {"", resting}, // the background
        {"Jmp_10", "Jump to last name 'K'"},
        {"RecLook", "Jump to last name 'K'"},
        {"IDtxt", resting},
        {"Text15", "notes (can be zindo searched)"},
        {"hlp", resting},
        {"DBCombo1", "person who referred this person to you"},
        {"Label11", "person who referred this person to you"},
        {"Picture6", "Exit Zindo"},
        {"ZindoBox", "show records containing this word"},
        {"Command1", "show records containing this word"}, // the <all> button: left as it was
        {"Picture5", "zindo people based on keyword"},
        {"Jmp_0", "Jump to last name 'A'"},
        {"Jmp_25", "Jump to last name 'Z'"},
    };
    QWidget* client = d.c("client");
    for (const auto& [name, text] : walk) {
        if (*name)
            QTest::mouseMove(d.c(name));
        else
            QTest::mouseMove(client, QPoint(110, 282)); // between the print and previous buttons
        QCOMPARE(d.hlp(), text);
    }
    QVERIFY(d.dialogs.shown.isEmpty());
}

// Cut, copy and paste of the Edit menu act on the focused field through the system clipboard, and on nothing
// else.
void TestMainWindowEditing::clipboardThroughTheEditMenu() {
    Desk d;
    {
        DataConnection c = d.conn();
        addPerson(c, {{Col::PREFIX, "Mr"}, {Col::FIRST_NAME, "Ann"}, {Col::LAST_NAME, "Adams"}});
        addNamed(c, {"Baker"});
    }
    QVERIFY(d.open());
    QClipboard* clip = QGuiApplication::clipboard();
    auto trigger = [&](const char* name) { d.w->findChild<QAction*>(name)->trigger(); };
    auto* first = d.c<QLineEdit>("Text1");
    first->setFocus();
    first->selectAll();
    trigger("mcopy");
    QCOMPARE(clip->text(), QString("Ann"));
    QCOMPARE(first->text(), QString("Ann"));
    auto* prefix = d.c<QLineEdit>("Text3");
    prefix->setFocus();
    prefix->selectAll();
    trigger("mcut");
    QCOMPARE(clip->text(), QString("Mr"));
    QCOMPARE(prefix->text(), QString());
    auto* notes = d.c<QPlainTextEdit>("Text15");
    notes->setFocus();
    trigger("mpaste");
    QCOMPARE(notes->toPlainText(), QString("Mr"));
    auto* combo = d.c<QComboBox>("DBCombo1");
    combo->setFocus();
    clip->setText("Adams, Ann  ");
    trigger("mpaste");
    trigger("mcut");
    QCOMPARE(combo->currentIndex(), -1);
    QCOMPARE(clip->text(), QString("Adams, Ann  "));
    d.click("Picture3");
    QCOMPARE(d.stored("SELECT count(*) FROM Data WHERE PREFIX IS NULL AND NOTES = 'Mr'"), 1);
}

// Esc in the referred-by list shows "<none>" and clears the person's link, saved with the row.
void TestMainWindowEditing::escClearsTheReferrer() {
    Desk d;
    {
        DataConnection c = d.conn();
        const qint64 zed = addPerson(c, {{Col::FIRST_NAME, "Zoe"}, {Col::LAST_NAME, "Zed"}});
        addPerson(c, {{Col::FIRST_NAME, "Bob"}, {Col::LAST_NAME, "Baker"}, {Col::REFERRED, zed}});
    }
    QVERIFY(d.open());
    auto* combo = d.c<QComboBox>("DBCombo1");
    QCOMPARE(combo->currentText(), QString("Zed, Zoe  "));
    combo->setFocus();
    QTest::keyClick(combo, Qt::Key_Escape);
    QCOMPARE(combo->placeholderText(), QString("<none>")); // what the list shows with no entry chosen
    QCOMPARE(combo->currentIndex(), -1);
    d.click("Picture3");
    QCOMPARE(d.stored("SELECT count(*) FROM Data WHERE LAST_NAME = 'Baker' AND REFERRED IS NULL"), 1);
    QCOMPARE(combo->currentText(), QString()); // Zed was referred by nobody
    QCOMPARE(combo->placeholderText(), QString());
    d.click("Picture2");
    QCOMPARE(combo->currentIndex(), -1);
    QCOMPARE(combo->placeholderText(), QString());
    QVERIFY(d.dialogs.shown.isEmpty());
}

// The Edit menu's remove and put-back entries, with the captions of the put-back entry.
void TestMainWindowEditing::removeAndPasteBackThroughTheMenu() {
    Desk d;
    {
        DataConnection c = d.conn();
        const qint64 adams = addPerson(c, {{Col::FIRST_NAME, "Ann"}, {Col::LAST_NAME, "Adams"}});
        addPerson(c, {{Col::FIRST_NAME, "Bob"}, {Col::LAST_NAME, "Baker"}, {Col::REFERRED, adams}});
    }
    QVERIFY(d.open());
    auto* undo = d.w->findChild<QAction*>("mundo");
    QCOMPARE(undo->text(), QString("&Undo"));
    QVERIFY(!undo->isEnabled());
    d.w->findChild<QAction*>("mdel")->trigger();
    QCOMPARE(undo->text(), QString("&Paste back Ann Adams"));
    QVERIFY(undo->isEnabled());
    QCOMPARE(d.last(), QString("Baker"));
    QCOMPARE(d.c<QComboBox>("DBCombo1")->currentText(), QString()); // the link to Adams is cleared
    QCOMPARE(d.hlp(), QString("Person 1 of 1 persons."));
    QVERIFY(!d.prevShown() && !d.nextShown());
    undo->trigger();
    QVERIFY(!undo->isEnabled());
    QCOMPARE(undo->text(), QString("&Paste back Ann Adams"));
    QCOMPARE(d.last(), QString("Adams"));
    QCOMPARE(d.hlp(), QString("Person 1 of 2 persons."));
    d.click("Picture3");
    QCOMPARE(d.c<QComboBox>("DBCombo1")->currentText(), QString("Adams, Ann  "));
    QVERIFY(d.dialogs.shown.isEmpty());
}

// After adding, the keys go to the new person's first field.
void TestMainWindowEditing::addPutsTheFocusOnTheFirstField() {
    Desk d;
    {
        DataConnection c = d.conn();
        addNamed(c, {"Adams"});
    }
    QVERIFY(d.open());
    d.c("Text15")->setFocus();
    d.w->findChild<QAction*>("mnuadd")->trigger();
    QCOMPARE(QApplication::focusWidget(), d.c("Text3"));
    QTest::keyClicks(QApplication::focusWidget(), "Dr");
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
    QTest::keyClicks(QApplication::focusWidget(), "Eve");
    d.click("Picture3");
    QCOMPARE(d.stored("SELECT count(*) FROM Data WHERE PREFIX = 'Dr' AND FIRST_NAME = 'Eve' AND LAST_NAME = ''"), 1);
    QVERIFY(d.dialogs.shown.isEmpty());
}

// A field too narrow for its text shows the text's start, as a person's name is read, not its end.
void TestMainWindowEditing::longTextShowsItsStart() {
    Desk d;
    {
        DataConnection c = d.conn();
        addPerson(c, {{Col::LAST_NAME, "Abernathy-Worthington Jr"}, {Col::COMPANY, QString(50, 'c')}});
        addNamed(c, {"Baker"});
    }
    QVERIFY(d.open());
    d.click("Picture3");
    d.click("Picture2");
    for (const char* name : {"Text2", "Text5"}) {
        auto* edit = d.c<QLineEdit>(name);
        QVERIFY(!edit->hasFocus());
        QCOMPARE(edit->cursorPosition(), 0);
    }
}

void TestMainWindowEditing::altWithALetterLeavesTheFieldAlone_data() {
    QTest::addColumn<QString>("field");
    QTest::newRow("last name") << "Text2";
    QTest::newRow("address") << "Text6";
    QTest::newRow("notes") << "Text15";
}

// Alt with a letter that is no menu's access key (or reaches no menu, the window not active) changes no person: the
// letter is not typed into the field.
void TestMainWindowEditing::altWithALetterLeavesTheFieldAlone() {
    QFETCH(QString, field);
    Desk d;
    {
        DataConnection c = d.conn();
        addNamed(c, {"Adams"});
    }
    QVERIFY(d.open());
    QWidget* w = d.c(field.toLatin1().constData());
    w->setFocus();
    const auto text = [w] {
        if (auto* line = qobject_cast<QLineEdit*>(w))
            return line->text();
        return qobject_cast<QPlainTextEdit*>(w)->toPlainText();
    };
    const QString before = text();
    QTest::keyClick(w, Qt::Key_X, Qt::AltModifier);
    QTest::keyClick(w, Qt::Key_Q, Qt::AltModifier | Qt::ShiftModifier);
    QCOMPARE(text(), before);
    // Plain typing still goes in.
    QTest::keyClick(w, Qt::Key_X);
    QCOMPARE(text().size(), before.size() + 1);
}

QTEST_MAIN(TestMainWindowEditing)
#include "tst_main_window_editing.moc"
