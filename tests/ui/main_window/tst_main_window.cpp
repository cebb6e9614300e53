// SPDX-License-Identifier: GPL-3.0-or-later
// The main window's behaviour, driven offscreen on a real data file: paging through a group, the position
// texts, the empty table, the binding of the fields to the current person, the referred-by list, adding and
// dropping people, leaving, and the About box. Its layout and look are in tst_main_window_layout.
#include "core/app/maker_info.h"
#include "core/db/data_connection.h"
#include "core/records/record_source.h"
#include "core/records/refer_list.h"
#include "core/records/refer_source.h"
#include "core/records/row_set.h"
#include "support/people_fixture.h"
#include "ui/app/click_label.h"
#include "ui/app/program_end.h"
#include "ui/main_window/desk.h"
#include "ui/main_window/frm_edit.h"
#include "ui/main_window/window_geometry.h"

#include <SQLiteCpp/Database.h>
#include <SQLiteCpp/Statement.h>

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QTest>

namespace {
void addNamed(DataConnection& conn, const QStringList& lastNames) {
    for (const QString& last : lastNames)
        addPerson(conn, {{Col::FIRST_NAME, QStringLiteral("F") + last}, {Col::LAST_NAME, last}});
}
} // namespace

class TestMainWindow : public QObject {
    Q_OBJECT
private slots:
    void init() { ProgramEnd::reset(); }

    void groupOfOne();
    void endsOfGroup();
    void firstStepAfterStart();
    void positionTexts_data();
    void positionTexts();
    void emptyTable();
    void addOnEmptyTable();
    void typedFirstPersonNeverLost_data() {
        QTest::addColumn<bool>("forward");
        QTest::newRow("next") << true;
        QTest::newRow("previous") << false;
    }
    void typedFirstPersonNeverLost();
    void typedFirstPersonRefusedStays();
    void typedBeforeFirstActivationKept();
    void beyondSixteenBits();
    void emptyTableQuestion_data();
    void emptyTableQuestion();

    void fieldsShowTheCurrentPerson();
    void typedTextSavedOnMove();
    void referredByShows_data();
    void referredByShows();
    void referredByPickStoresId();
    void referredByFollowsNames();
    void addAndDiscardUnnamed();
    void exitThroughPicture6();
    void tabWalksTheWindowAndLeavesNoText();
    void pictureButtonAnswersKeys_data();
    void pictureButtonAnswersKeys();
    void keyPagingKeepsFocusOffExit_data();
    void keyPagingKeepsFocusOffExit();
    void pictureButtonShowsFocus();
    void refusedEditIsNeverDropped();
    void editOfPersonRemovedElsewhere();
    void aboutMessage();
};

void TestMainWindow::groupOfOne() {
    Desk d;
    {
        DataConnection c = d.conn();
        addNamed(c, {"Only"});
    }
    QVERIFY(d.open());
    d.w->NextPrevCheck();
    QVERIFY(!d.prevShown());
    QVERIFY(!d.nextShown());
    const QString before = d.hlp();
    QCOMPARE(before, QString("Person 1 of 1 persons."));
    d.w->GoNext();
    d.w->GoPrev();
    QCOMPARE(d.last(), QString("Only"));
    QCOMPARE(d.hlp(), before);
    QCOMPARE(d.w->state().CurrentPosition, 0);
    QVERIFY2(d.dialogs.shown.isEmpty(), qPrintable(d.dialogs.shown.join('\n'))); // Rec_Check asks nothing
    QVERIFY(!d.w->Rec_Check());
}

void TestMainWindow::endsOfGroup() {
    Desk d;
    {
        DataConnection c = d.conn();
        addNamed(c, {"Cole", "Adams", "Baker"});
    }
    QVERIFY(d.open());
    // The picture is white while its action runs and light grey afterwards.
    QColor whileRunning;
    connect(&d.w->Data1(), &RecordSource::currentChanged, d.w.get(),
            [&] { whileRunning = d.c<ClickLabel>("Picture3")->backColor(); });
    d.click("Picture3");
    QCOMPARE(whileRunning, QColor(255, 255, 255));
    QCOMPARE(d.c<ClickLabel>("Picture3")->backColor(), QColor(192, 192, 192));
    QCOMPARE(d.last(), QString("Baker"));
    QVERIFY(d.prevShown() && d.nextShown());
    d.click("Picture3");
    QCOMPARE(d.last(), QString("Cole"));
    QVERIFY(d.prevShown());
    QVERIFY(!d.nextShown());
    QCOMPARE(d.hlp(), QString("Person 3 of 3 persons."));
    d.w->GoNext(); // past the end: undone, nothing changes
    QCOMPARE(d.last(), QString("Cole"));
    QCOMPARE(d.recLook(), QString("3/3"));
    d.click("Picture2");
    d.click("Picture2");
    QCOMPARE(d.last(), QString("Adams"));
    QVERIFY(!d.prevShown());
    QVERIFY(d.nextShown());
    QCOMPARE(d.hlp(), QString("Person 1 of 3 persons."));
    QVERIFY(d.dialogs.shown.isEmpty());
}

void TestMainWindow::firstStepAfterStart() {
    Desk d;
    {
        DataConnection c = d.conn();
        addNamed(c, {"Adams", "Baker"});
    }
    QVERIFY(d.open());
    QCOMPARE(d.hlp(), QString("Person 1 of 2 persons."));
    QCOMPARE(d.recLook(), QString("1/2"));
    QVERIFY(d.prevShown()); // no NextPrevCheck yet
    QVERIFY(d.nextShown());
    d.click("Picture2");
    QCOMPARE(d.last(), QString("Adams"));
    QCOMPARE(d.w->Data1().recordset()->AbsolutePosition(), 0);
    QCOMPARE(d.hlp(), QString("Person 1 of 2 persons."));
    QVERIFY(d.prevShown()); // the display was not refreshed
    d.click("Picture3");
    QCOMPARE(d.last(), QString("Baker"));
    QVERIFY(d.dialogs.shown.isEmpty());
}

void TestMainWindow::positionTexts_data() {
    QTest::addColumn<QString>("pattern"); // "*" = all people
    QTest::addColumn<QString>("keyword"); // what ZindoBox shows
    QTest::addColumn<int>("steps");
    QTest::addColumn<QString>("sentence");
    QTest::addColumn<QString>("shortForm");
    QTest::newRow("third of 57") << "*"
                                 << "<all>" << 2 << "Person 3 of 57 persons."
                                 << "3/57";
    QTest::newRow("first of 57") << "*"
                                 << "<all>" << 0 << "Person 1 of 57 persons."
                                 << "1/57";
    QTest::newRow("all people with a keyword shown") << "*"
                                                     << "smith" << 1 << "Person 2 of 57 persons."
                                                     << "2/57";
    QTest::newRow("keyword group") << "*smith*"
                                   << "smith" << 1 << "Person 2 of 'smith' group of 4 out of 57 total persons."
                                   << "2/4 (57)";
    QTest::newRow("keyword matching everybody") << "*i*"
                                                << "i" << 3 << "Person 4 of 57 persons."
                                                << "4/57";
}

void TestMainWindow::positionTexts() {
    QFETCH(QString, pattern);
    QFETCH(QString, keyword);
    QFETCH(int, steps);
    QFETCH(QString, sentence);
    QFETCH(QString, shortForm);
    Desk d;
    {
        DataConnection c = d.conn();
        addNamed(c, {"Smith", "Goldsmith", "smithers", "Blacksmithe"});
        addNumberedPeople(c, 53); // Last00000 ..., First0 ...: an i in every first name, no smith
    }
    QVERIFY(d.open());
    if (pattern != "*") {
        auto set = d.w->Data1().openRowSet("ZindoIT", {{"f", pattern}});
        d.w->state().GroupSet = set;
        d.w->Data1().setRecordset(set);
        d.w->state().SearchPattern = pattern;
        d.w->CalcRec();
    }
    d.c<QLineEdit>("ZindoBox")->setText(keyword);
    d.w->NextPrevCheck();
    for (int i = 0; i < steps; ++i)
        d.click("Picture3");
    QCOMPARE(d.hlp(), sentence);
    QCOMPARE(d.w->state().PositionText, sentence);
    QCOMPARE(d.recLook(), shortForm);
}

void TestMainWindow::beyondSixteenBits() {
    // More people than a 16-bit count holds: positions and counts stay exact, nothing wraps round.
    Desk d;
    {
        DataConnection c = d.conn();
        addNumberedPeople(c, 33000);
    }
    QVERIFY(d.open());
    QCOMPARE(d.hlp(), QString("Person 1 of 33000 persons."));
    d.w->Data1().recordset()->MoveLast();
    d.w->NextPrevCheck();
    QCOMPARE(d.w->state().CurrentPosition, 32999);
    QCOMPARE(d.hlp(), QString("Person 33000 of 33000 persons."));
    QCOMPARE(d.recLook(), QString("33000/33000"));
    QVERIFY(!d.nextShown());
    QVERIFY(d.prevShown());
}

void TestMainWindow::emptyTable() {
    Desk d;
    d.w = std::make_unique<frmEdit>(d.app);
    QVERIFY(d.w->load());
    QCOMPARE(d.w->state().CurrentPosition, -1);
    QCOMPARE(d.hlp(), QString("Person 0 of 0 persons."));
    QCOMPARE(d.recLook(), QString("0/0"));
    QVERIFY(!d.w->Data1().recordset()->isAdding());
    d.w->show();
    d.w->activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(d.w.get()));
    // The activation starts a new row: typing goes into it, and it is stored when saved.
    RowSet* rs = d.w->Data1().recordset();
    QVERIFY(rs->isAdding());
    QCOMPARE(d.hlp(), QString("Person 0 of 0 persons."));
    QCOMPARE(d.recLook(), QString("0/0"));
    QVERIFY(!d.prevShown() && !d.nextShown());
    QCOMPARE(d.stored("SELECT count(*) FROM Data"), 0);
    QTest::keyClicks(d.c("Text2"), "Newman");
    d.w->Data1().UpdateRecord();
    QCOMPARE(d.stored("SELECT count(*) FROM Data WHERE LAST_NAME = 'Newman'"), 1);
    QVERIFY(d.dialogs.shown.isEmpty());
}

void TestMainWindow::addOnEmptyTable() {
    // The new row the activation started was never typed into: Add stores only the person it adds.
    Desk d;
    QVERIFY(d.open());
    QVERIFY(d.w->Data1().recordset()->isAdding());
    d.click("Picture4");
    QCOMPARE(d.stored("SELECT count(*) FROM Data"), 1);
    QCOMPARE(d.stored("SELECT count(*) FROM Data WHERE LAST_NAME = ''"), 1);
    QCOMPARE(d.hlp(), QString("Person 1 of 1 persons."));
    QVERIFY(!d.prevShown() && !d.nextShown());
    QVERIFY(d.dialogs.shown.isEmpty());
}

void TestMainWindow::typedFirstPersonNeverLost() {
    // The first person typed into an empty table and not saved yet: stepping on stores and counts that person,
    // and nothing asks about an empty table.
    QFETCH(bool, forward);
    Desk d;
    QVERIFY(d.open());
    QTest::keyClicks(d.c("Text1"), "Ann");
    QTest::keyClicks(d.c("Text2"), "Lee");
    d.click(forward ? "Picture3" : "Picture2");
    QVERIFY2(d.dialogs.allDone(), qPrintable(d.dialogs.report()));
    QVERIFY(d.dialogs.shown.isEmpty());
    QVERIFY(!ProgramEnd::ended());
    QCOMPARE(d.stored("SELECT count(*) FROM Data WHERE FIRST_NAME = 'Ann' AND LAST_NAME = 'Lee'"), 1);
    QCOMPARE(d.stored("SELECT count(*) FROM Data"), 1);
    QCOMPARE(d.hlp(), QString("Person 1 of 1 persons."));
    QVERIFY(!d.prevShown() && !d.nextShown());
    QCOMPARE(d.last(), QString("Lee"));
}

// A first person the data file refuses (a value longer than its column in a file made elsewhere) is told of
// once; what was typed stays, nothing is stored and nothing asks about an empty table.
void TestMainWindow::typedFirstPersonRefusedStays() {
    Desk d;
    d.narrowColumn(Col::ADDR, 5);
    QVERIFY(d.open());
    QTest::keyClicks(d.c("Text2"), "Lee");
    const QString tooLong("1 Main Street");
    QTest::keyClicks(d.c("Text6"), tooLong);
    d.click("Picture3");
    QVERIFY2(d.dialogs.allDone(), qPrintable(d.dialogs.report()));
    QCOMPARE(d.dialogs.messages.size(), 1);
    QVERIFY2(d.dialogs.messages[0].contains("address is longer than the 5 characters"),
             qPrintable(d.dialogs.messages[0]));
    QCOMPARE(d.stored("SELECT count(*) FROM Data"), 0);
    QCOMPARE(d.last(), QString("Lee"));
    QCOMPARE(d.c<QLineEdit>("Text6")->text(), tooLong);
}

// What is typed before the window is first activated (a desktop without a window manager hands the keys over
// before that) stays in the fields when the activation starts the first person, and is stored with it.
void TestMainWindow::typedBeforeFirstActivationKept() {
    Desk d;
    d.w = std::make_unique<frmEdit>(d.app);
    QVERIFY(d.w->load());
    // Before any activation the arrows are hidden already, as they are after it.
    QCOMPARE(d.hlp(), QString("Person 0 of 0 persons."));
    QVERIFY(!d.prevShown() && !d.nextShown());
    d.typeFirstPerson();
    d.w->show();
    d.w->activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(d.w.get()));
    const QString wrong = d.firstPersonKeptAndStored();
    QVERIFY2(wrong.isEmpty(), qPrintable(wrong));
}

void TestMainWindow::emptyTableQuestion_data() {
    QTest::addColumn<bool>("leave");
    QTest::newRow("No starts a new person") << false;
    QTest::newRow("Yes ends the program") << true;
}

void TestMainWindow::emptyTableQuestion() {
    QFETCH(bool, leave);
    Desk d;
    QVERIFY(d.open());
    d.dialogs.expectYesNo("No data in system, exit?", leave);
    d.c("Text6")->setFocus(); // the user was in another field
    d.click("Picture3");
    QVERIFY2(d.dialogs.allDone(), qPrintable(d.dialogs.report()));
    QCOMPARE(d.dialogs.shown.value(0), QString("yesno|No data|No data in system, exit?"));
    QCOMPARE(ProgramEnd::ended(), leave);
    if (leave) {
        QVERIFY(QFile::exists(d.home.programFolder() + "/zindo.set"));
        QCOMPARE(d.stored("SELECT count(*) FROM Data"), 0); // the unnamed new row was not stored
    } else {
        // A stored person with an empty last name, shown as the only one.
        QCOMPARE(d.stored("SELECT count(*) FROM Data WHERE LAST_NAME = '' AND FIRST_NAME IS NULL"), 1);
        QCOMPARE(d.hlp(), QString("Person 1 of 1 persons."));
        QVERIFY(!d.prevShown() && !d.nextShown());
        // The user types the new person at once, as after "&Add a new person".
        QCOMPARE(QApplication::focusWidget(), d.c("Text3"));
    }
}

void TestMainWindow::fieldsShowTheCurrentPerson() {
    Desk d;
    qint64 id = 0;
    {
        DataConnection c = d.conn();
        id = addPerson(c, {{Col::PREFIX, "Dr"},
                           {Col::FIRST_NAME, "Ann"},
                           {Col::LAST_NAME, "Adams"},
                           {Col::SUFFIX, "Jr"},
                           {Col::COMPANY, "Acme"},
                           {Col::ADDR, "1 Main St"},
                           {Col::CITY, "Springfield"},
                           {Col::STATE, "IL"},
                           {Col::ZIP, "62701"},
                           {Col::PHONE, "(217) 555-0100"},
                           {Col::FAX_PHONE, "(217) 555-0101"},
                           {Col::HOME_PHONE, "555-0102"},
                           {Col::E_MAIL, "ann@example.com"},
                           {Col::TITLE, "Owner"},
                           {Col::NOTES, "line one\r\nline two"}});
        addPerson(c, {{Col::LAST_NAME, "Baker"}}); // every other column null
        addPerson(c, {{Col::LAST_NAME, "Cole"}, {Col::NOTES, "written elsewhere\nwith a bare line feed"}});
    }
    QVERIFY(d.open());
    QVERIFY(!d.w->Data1().recordset()->isDirty()); // filling the fields is no edit
    const std::pair<const char*, QString> shown[] = {
        {"Text3", "Dr"},
        {"Text1", "Ann"},
        {"Text2", "Adams"},
        {"Text4", "Jr"},
        {"Text5", "Acme"},
        {"Text6", "1 Main St"},
        {"Text9", "Springfield"},
        {"Text10", "IL"},
        {"Text7", "62701"},
        {"Text8", "(217) 555-0100"},
        {"Text13", "(217) 555-0101"},
        {"Text11", "555-0102"},
        {"Text14", "ann@example.com"},
        {"Text12", "Owner"},
        {"IDtxt", QString::number(id)},
    };
    for (const auto& [name, text] : shown)
        QCOMPARE(d.c<QLineEdit>(name)->text(), text);
    QCOMPARE(d.c<QPlainTextEdit>("Text15")->toPlainText(), QString("line one\nline two"));
    d.click("Picture3");
    for (const auto& [name, text] : shown)
        if (QLatin1String(name) != "Text2" && QLatin1String(name) != "IDtxt")
            QCOMPARE(d.c<QLineEdit>(name)->text(), QString()); // null shows as empty
    QVERIFY(d.c<QPlainTextEdit>("Text15")->toPlainText().isEmpty());
    d.click("Picture3");
    QCOMPARE(d.c<QPlainTextEdit>("Text15")->toPlainText(), QString("written elsewhere\nwith a bare line feed"));
    QVERIFY(!d.w->Data1().recordset()->isDirty());
    d.click("Picture2");
    // Showing people changed nothing in the file: notes keep their line ends, nulls stay null.
    QCOMPARE(d.stored("SELECT count(*) FROM Data WHERE NOTES = 'line one' || char(13,10) || 'line two'"), 1);
    QCOMPARE(d.stored("SELECT count(*) FROM Data WHERE LAST_NAME = 'Baker' AND COMPANY IS NULL AND NOTES IS NULL"), 1);
}

void TestMainWindow::typedTextSavedOnMove() {
    Desk d;
    {
        DataConnection c = d.conn();
        addNamed(c, {"Adams", "Baker"});
    }
    QVERIFY(d.open());
    QTest::mouseClick(d.c("Text6"), Qt::LeftButton);
    QTest::keyClicks(d.c("Text6"), "1 Main St");
    QTest::mouseClick(d.c("Text15"), Qt::LeftButton);
    QTest::keyClicks(d.c("Text15"), "one");
    QTest::keyClick(d.c("Text15"), Qt::Key_Return);
    QTest::keyClicks(d.c("Text15"), "two");
    QCOMPARE(d.stored("SELECT count(*) FROM Data WHERE ADDR IS NOT NULL"), 0); // pending until saved
    d.click("Picture3");
    QCOMPARE(d.stored("SELECT count(*) FROM Data WHERE LAST_NAME = 'Adams' AND ADDR = '1 Main St' "
                      "AND NOTES = 'one' || char(13,10) || 'two'"),
             1);
    QCOMPARE(d.c<QLineEdit>("Text6")->text(), QString());
    d.click("Picture2");
    QCOMPARE(d.c<QLineEdit>("Text6")->text(), QString("1 Main St"));
    // Emptying a field makes the column null again.
    d.c<QLineEdit>("Text6")->clear();
    d.click("Picture3");
    QCOMPARE(d.stored("SELECT count(*) FROM Data WHERE LAST_NAME = 'Adams' AND ADDR IS NULL"), 1);
    QVERIFY(d.dialogs.shown.isEmpty());
}

void TestMainWindow::referredByShows_data() {
    QTest::addColumn<QString>("link"); // what Baker's REFERRED holds
    QTest::addColumn<QString>("shown");
    QTest::newRow("null") << "null"
                          << "";
    QTest::newRow("zero") << "zero"
                          << "";
    QTest::newRow("deleted person") << "deleted"
                                    << "";
    QTest::newRow("a person") << "zed"
                              << "Zed, Zoe  Zco";
}

void TestMainWindow::referredByShows() {
    QFETCH(QString, link);
    QFETCH(QString, shown);
    Desk d;
    {
        DataConnection c = d.conn();
        const qint64 zed = addPerson(c, {{Col::FIRST_NAME, "Zoe"}, {Col::LAST_NAME, "Zed"}, {Col::COMPANY, "Zco"}});
        const qint64 gone = addPerson(c, {{Col::LAST_NAME, "Gone"}});
        QVariant value;
        if (link == "zero")
            value = 0;
        else if (link == "deleted")
            value = gone;
        else if (link == "zed")
            value = zed;
        addPerson(c, {{Col::FIRST_NAME, "Bob"}, {Col::LAST_NAME, "Baker"}, {Col::REFERRED, value}});
        c.db().exec("DELETE FROM Data WHERE LAST_NAME = 'Gone'");
    }
    QVERIFY(d.open());
    QCOMPARE(d.last(), QString("Baker"));
    auto* combo = d.c<QComboBox>("DBCombo1");
    QCOMPARE(combo->count(), 2); // everybody, the current person included
    QCOMPARE(combo->currentText(), shown);
    QCOMPARE(combo->currentIndex() == -1, shown.isEmpty());
    QVERIFY(!combo->isEditable());
    // Stepping away and back shows the same, and showing stored nothing.
    d.click("Picture3");
    QCOMPARE(d.last(), QString("Zed"));
    QCOMPARE(combo->currentIndex(), -1);
    d.click("Picture2");
    QCOMPARE(combo->currentText(), shown);
    QCOMPARE(d.stored("SELECT count(*) FROM Data WHERE LAST_NAME = 'Baker' AND REFERRED IS NULL"), int(link == "null"));
}

void TestMainWindow::referredByPickStoresId() {
    Desk d;
    qint64 zed = 0;
    {
        DataConnection c = d.conn();
        addNamed(c, {"Baker"});
        zed = addPerson(c, {{Col::FIRST_NAME, "Zoe"}, {Col::LAST_NAME, "Zed"}});
    }
    QVERIFY(d.open());
    auto* combo = d.c<QComboBox>("DBCombo1");
    QCOMPARE(combo->currentIndex(), -1);
    combo->setFocus();
    QTest::keyClick(combo, Qt::Key_End); // the last name in the list, Zed
    QCOMPARE(combo->currentText(), QString("Zed, Zoe  "));
    d.click("Picture3");
    QCOMPARE(d.stored("SELECT REFERRED FROM Data WHERE LAST_NAME = 'Baker'"), int(zed));
    QCOMPARE(combo->currentIndex(), -1); // Zed was referred by nobody
    d.click("Picture2");
    QCOMPARE(combo->currentText(), QString("Zed, Zoe  "));
}

void TestMainWindow::referredByFollowsNames() {
    Desk d;
    {
        DataConnection c = d.conn();
        const qint64 adams = addPerson(c, {{Col::FIRST_NAME, "Ann"}, {Col::LAST_NAME, "Adams"}});
        addPerson(c, {{Col::FIRST_NAME, "Bob"}, {Col::LAST_NAME, "Baker"}, {Col::REFERRED, adams}});
    }
    QVERIFY(d.open());
    ReferSource& data2 = d.w->Data2();
    const int reads = data2.fullReads();
    auto* combo = d.c<QComboBox>("DBCombo1");
    // A name changed here shows in the list at once, in its new place, without reading the list again.
    QTest::mouseClick(d.c("Text2"), Qt::LeftButton);
    QTest::keyClick(d.c("Text2"), Qt::Key_End);
    QTest::keyClicks(d.c("Text2"), "son");
    d.click("Picture3");
    QCOMPARE(combo->currentText(), QString("Adamsson, Ann  "));
    QCOMPARE(combo->itemText(0), QString("Adamsson, Ann  "));
    QCOMPARE(data2.fullReads(), reads);
    // A change made through another connection (a delete's link update, an import) is read in full.
    {
        DataConnection c = d.conn();
        c.db().exec("UPDATE Data SET FIRST_NAME = 'Anna' WHERE LAST_NAME = 'Adamsson'");
    }
    d.click("Picture2");
    QCOMPARE(data2.fullReads(), reads + 1);
    QCOMPARE(combo->itemText(0), QString("Adamsson, Anna  "));
    d.click("Picture3");
    QCOMPARE(combo->currentText(), QString("Adamsson, Anna  "));
}

void TestMainWindow::addAndDiscardUnnamed() {
    Desk d;
    {
        DataConnection c = d.conn();
        addNamed(c, {"Adams", "Baker", "Cole"});
    }
    QVERIFY(d.open());
    d.click("Picture3");
    QColor whileRunning;
    connect(&d.w->Data1(), &RecordSource::currentChanged, d.w.get(),
            [&] { whileRunning = d.c<ClickLabel>("Picture4")->backColor(); });
    d.click("Picture4");
    QCOMPARE(whileRunning, QColor(255, 255, 255));
    QCOMPARE(d.c<ClickLabel>("Picture4")->backColor(), QColor(192, 192, 192));
    QCOMPARE(d.stored("SELECT count(*) FROM Data"), 4);
    QCOMPARE(d.last(), QString());
    QCOMPARE(d.hlp(), QString("Person 1 of 4 persons."));
    QCOMPARE(d.c<QComboBox>("DBCombo1")->count(), 4);
    // Moving on without a name drops the new person again, and the counts say so.
    d.click("Picture3");
    QCOMPARE(d.stored("SELECT count(*) FROM Data"), 3);
    QCOMPARE(d.last(), QString("Adams"));
    QCOMPARE(d.hlp(), QString("Person 1 of 3 persons."));
    QVERIFY(!d.prevShown());
    QCOMPARE(d.c<QComboBox>("DBCombo1")->count(), 3);
    QVERIFY(!d.c<QAction>("mundo")->isEnabled()); // nothing to paste back
    // A person with only a first name stays.
    d.w->findChild<QAction*>("mnuadd")->trigger();
    QTest::keyClicks(d.c("Text1"), "Cher");
    d.click("Picture3");
    QCOMPARE(d.stored("SELECT count(*) FROM Data WHERE FIRST_NAME = 'Cher' AND LAST_NAME = ''"), 1);
    QCOMPARE(d.hlp(), QString("Person 2 of 4 persons."));
    QVERIFY(d.dialogs.shown.isEmpty());
}

void TestMainWindow::exitThroughPicture6() {
    Desk d;
    {
        DataConnection c = d.conn();
        addNamed(c, {"Adams"});
    }
    QVERIFY(d.open());
    d.click("Picture4"); // a new person without names, kept on the way out for its organization
    QTest::keyClicks(d.c("Text5"), "Only a company");
    d.click("Picture6");
    QVERIFY(ProgramEnd::ended());
    QVERIFY(!d.w->isVisible());
    QCOMPARE(d.stored("SELECT count(*) FROM Data"), 2);
    QCOMPARE(d.stored("SELECT count(*) FROM Data WHERE COMPANY = 'Only a company' AND FIRST_NAME IS NULL"), 1);
    QCOMPARE(d.app.settings.MainHeight, MainGeometry::kCompactHeight);
    QVERIFY(QFile::exists(d.home.programFolder() + "/zindo.set"));
}

void TestMainWindow::refusedEditIsNeverDropped() {
    // Typed text the data file refuses (longer than its column in a file made elsewhere) stays on screen:
    // moving, adding and leaving each tell the user instead of going on without it.
    Desk d;
    d.narrowColumn(Col::ADDR, 5);
    {
        DataConnection c = d.conn();
        addNamed(c, {"Adams", "Baker"});
    }
    QVERIFY(d.open());
    QTest::mouseClick(d.c("Text6"), Qt::LeftButton);
    const QString tooLong("1 Main Street");
    QTest::keyClicks(d.c("Text6"), tooLong);
    d.click("Picture3");
    QCOMPARE(d.last(), QString("Adams"));
    d.click("Picture4");
    QCOMPARE(d.last(), QString("Adams"));
    QCOMPARE(d.stored("SELECT count(*) FROM Data"), 2);
    QCOMPARE(d.dialogs.messages.size(), 2);
    QVERIFY2(d.dialogs.messages[1].contains("address is longer than the 5 characters"),
             qPrintable(d.dialogs.messages[1]));
    QCOMPARE(d.c<QLineEdit>("Text6")->text(), tooLong);

    d.dialogs.expectYesNo("Leave Zindo without them?", false);
    d.click("Picture6");
    QVERIFY(!ProgramEnd::ended());
    // One sentence with the reason, then the question.
    QCOMPARE(d.dialogs.shown.last(),
             QString("yesno|Zindo|The changes to this person could not be stored in %1: the address is longer "
                     "than the 5 characters it can hold.\rLeave Zindo without them?")
                 .arg(d.app.dataFile()));
    QVERIFY(d.w->isVisible());
    QCOMPARE(d.c<QLineEdit>("Text6")->text(), tooLong);
    d.dialogs.expectYesNo("Leave Zindo without them?", true);
    d.click("Picture6");
    QVERIFY(ProgramEnd::ended());
    QVERIFY2(d.dialogs.allDone(), qPrintable(d.dialogs.report()));
}

void TestMainWindow::editOfPersonRemovedElsewhere() {
    Desk d;
    qint64 adams = 0;
    {
        DataConnection c = d.conn();
        adams = addPerson(c, {{Col::LAST_NAME, "Adams"}});
        addNamed(c, {"Baker", "Clark"});
    }
    QVERIFY(d.open());
    QTest::mouseClick(d.c("Text6"), Qt::LeftButton);
    QTest::keyClicks(d.c("Text6"), "1 Main St");
    {
        DataConnection other = d.conn();
        SQLite::Statement del(other.db(), "DELETE FROM Data WHERE ID = ?");
        del.bind(1, static_cast<int64_t>(adams));
        del.exec();
    }
    d.click("Picture3");
    QCOMPARE(d.dialogs.messages,
             QStringList{"This person was removed from the data file elsewhere; the changes to it could not be kept."});
    QCOMPARE(d.last(), QString("Baker"));
    // The counts lose the person removed elsewhere.
    QCOMPARE(d.hlp(), QString("Person 1 of 2 persons."));
    QVERIFY(!d.prevShown());
    QVERIFY(d.nextShown());
    d.click("Picture3");
    QCOMPARE(d.last(), QString("Clark"));
    QCOMPARE(d.hlp(), QString("Person 2 of 2 persons."));
    QVERIFY(!d.nextShown());
    QCOMPARE(d.dialogs.messages.size(), 1);
    QCOMPARE(d.stored("SELECT count(*) FROM Data WHERE ADDR IS NOT NULL"), 0);
}

void TestMainWindow::aboutMessage() {
    Desk d;
    QVERIFY(d.open());
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_I, Qt::ControlModifier);
    const QChar cr(13);
    const QString expected = QString("Brisol Zindo") + cr + cr + maker::street + cr + maker::city + cr + cr +
                             maker::phone + cr + cr + maker::email + cr + cr + maker::web;
    QCOMPARE(d.dialogs.messages, QStringList{expected});
    QCOMPARE(d.dialogs.messageTitles, QStringList{"Zindo"});
}

// Tab moves through the window in its tab order, through the notes too, and types nothing into any field.
void TestMainWindow::tabWalksTheWindowAndLeavesNoText() {
    Desk d;
    {
        DataConnection c = d.conn();
        addNamed(c, {"Adams", "Baker", "Clark"});
    }
    QVERIFY(d.open());
    d.w->NextPrevCheck();
    QCOMPARE(QApplication::focusWidget(), d.c("Text3"));
    QStringList walk;
    for (int i = 0; i < 40 && (walk.isEmpty() || walk.last() != "Text3"); ++i) {
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        walk << QApplication::focusWidget()->objectName();
    }
    // On the first person the previous arrow is hidden, so it takes no focus.
    QCOMPARE(walk.join(' '), QString("Text1 Text2 Text4 Text12 Text5 Text6 Text9 Text10 Text7 Text8 Text13 Text11 "
                                     "Text14 DBCombo1 Text15 Picture3 Picture6 Picture4 Picture1 ZindoBox Picture5 "
                                     "Command1 Text3"));
    QCOMPARE(d.c<QPlainTextEdit>("Text15")->toPlainText(), QString());
    d.w->GoNext();
    QCOMPARE(d.stored("SELECT count(*) FROM Data WHERE NOTES IS NOT NULL OR PREFIX IS NOT NULL"), 0);
    QVERIFY2(d.dialogs.allDone(), qPrintable(d.dialogs.report()));
}

void TestMainWindow::pictureButtonAnswersKeys_data() {
    QTest::addColumn<int>("key");
    QTest::newRow("space") << int(Qt::Key_Space);
    QTest::newRow("enter") << int(Qt::Key_Enter);
    QTest::newRow("return") << int(Qt::Key_Return);
}

// A picture button with the focus acts on Space and Enter as on a click.
void TestMainWindow::pictureButtonAnswersKeys() {
    QFETCH(int, key);
    Desk d;
    {
        DataConnection c = d.conn();
        addNamed(c, {"Adams", "Baker", "Clark"});
    }
    QVERIFY(d.open());
    QWidget* next = d.c("Picture3");
    next->setFocus();
    QCOMPARE(QApplication::focusWidget(), next);
    QTest::keyClick(next, Qt::Key(key));
    QCOMPARE(d.last(), QString("Baker"));
    QTest::keyClick(d.c("Picture2"), Qt::Key_A); // other keys do nothing
    QCOMPARE(d.last(), QString("Baker"));
    QVERIFY2(d.dialogs.allDone(), qPrintable(d.dialogs.report()));
}

void TestMainWindow::keyPagingKeepsFocusOffExit_data() {
    QTest::addColumn<bool>("forward");
    QTest::newRow("next to the last person") << true;
    QTest::newRow("previous to the first person") << false;
}

// Paging with Space on an arrow until that arrow hides leaves the focus on the other arrow, never on the exit
// button, where the next Space would end the program.
void TestMainWindow::keyPagingKeepsFocusOffExit() {
    QFETCH(bool, forward);
    Desk d;
    {
        DataConnection c = d.conn();
        addNamed(c, {"Adams", "Baker", "Clark"});
    }
    QVERIFY(d.open());
    if (!forward) {
        d.click("Picture3");
        d.click("Picture3");
        QCOMPARE(d.last(), QString("Clark"));
    }
    QWidget* arrow = d.c(forward ? "Picture3" : "Picture2");
    arrow->setFocus();
    QTest::keyClick(arrow, Qt::Key_Space);
    QTest::keyClick(arrow, Qt::Key_Space);
    QCOMPARE(d.last(), QString(forward ? "Clark" : "Adams"));
    QVERIFY(!arrow->isVisibleTo(d.w.get()));
    QCOMPARE(QApplication::focusWidget(), d.c(forward ? "Picture2" : "Picture3"));
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Space);
    QVERIFY(!ProgramEnd::ended());
    QCOMPARE(d.last(), QString("Baker"));
    QVERIFY2(d.dialogs.allDone(), qPrintable(d.dialogs.report()));
}

// The picture button that has the focus looks different from one that has not.
void TestMainWindow::pictureButtonShowsFocus() {
    Desk d;
    QVERIFY(d.open());
    QWidget* add = d.c("Picture4");
    d.c("Text3")->setFocus();
    const QImage without = add->grab().toImage();
    add->setFocus();
    QCOMPARE(QApplication::focusWidget(), add);
    const QImage with = add->grab().toImage();
    QVERIFY(with != without);
}

QTEST_MAIN(TestMainWindow)
#include "tst_main_window.moc"
