// SPDX-License-Identifier: GPL-3.0-or-later
// The keyword row, the notice, the search row toggle, the letter bar and the hand-over on the real main window.
#include "core/records/record_source.h"
#include "core/records/row_set.h"
#include "core/text/collation.h"
#include "support/people_fixture.h"
#include "ui/app/click_label.h"
#include "ui/main_window/desk.h"
#include "ui/main_window/window_geometry.h"

#include <QAction>
#include <QApplication>
#include <QFile>
#include <QPushButton>
#include <QScopeGuard>
#include <QSignalSpy>

namespace {
// The main window on eight people, three of whom carry "acme" somewhere.
struct SearchDesk : Desk {
    qint64 wilson = 0;
    SearchDesk() {
        DataConnection c = conn();
        addPerson(c, {{Col::LAST_NAME, "Smith"}, {Col::FIRST_NAME, "Anna"}, {Col::COMPANY, "Acme"}});
        addPerson(c, {{Col::LAST_NAME, "Johnson"}, {Col::COMPANY, "Acme Corp"}});
        addPerson(c, {{Col::LAST_NAME, "Kelson"}, {Col::CITY, "Boston"}});
        wilson = addPerson(c, {{Col::LAST_NAME, "Wilson"}, {Col::NOTES, "met at the Acme fair"}});
        addPerson(c, {{Col::LAST_NAME, "kent"}});
        addPerson(c, {{Col::LAST_NAME, "Lee"}});
        addPerson(c, {{Col::LAST_NAME, "Adams"}});
        addPerson(c, {{Col::LAST_NAME, "Baker"}});
    }
    QLineEdit* box() const { return c<QLineEdit>("ZindoBox"); }
    QLabel* notice() const { return c<QLabel>("blankLAB"); }
    // Into the keyword box by the mouse, as the user goes there.
    void clickIntoBox() const {
        w->setOuterHeight(MainGeometry::kFullHeight);
        QTest::mouseClick(box(), Qt::LeftButton);
    }
};
} // namespace

class TestMainWindowSearch : public QObject {
    Q_OBJECT
private slots:
    void keywordBox_data();
    void keywordBox();
    void spaceSearchesAndTypingGoesOn();
    void doubleClickShowsAllWithoutSearching();
    void noticeStaysUntilTheNextSearch();
    void reportsAfterAllActOnEverybody();
    void searchRowToggle_data();
    void searchRowToggle();
    void letterBar();
    void letterBarInTheUsersLanguage_data();
    void letterBarInTheUsersLanguage();
    void keywordIgnoringAccents();
    void handOverOnActivation();
};

void TestMainWindowSearch::keywordBox_data() {
    QTest::addColumn<int>("key"); // what ends the keyword; 0: leaving the box by Tab
    QTest::newRow("Enter") << int(Qt::Key_Return);
    QTest::newRow("leaving the box") << 0;
}

// Each way runs the search once: the search moves the focus, and leaving the box then searches for the same
// keyword, which stops at once.
void TestMainWindowSearch::keywordBox() {
    QFETCH(int, key);
    SearchDesk d;
    QVERIFY(d.open());
    d.clickIntoBox();
    QCOMPARE(d.box()->text(), QString()); // emptied, ready for a keyword
    QSignalSpy groups(&d.w->Data1(), &RecordSource::recordsetReplaced);
    QTest::keyClicks(d.box(), "acme");
    if (key)
        QTest::keyClick(d.box(), Qt::Key(key));
    else
        QTest::keyClick(d.box(), Qt::Key_Tab);
    QCOMPARE(groups.count(), 1);
    QCOMPARE(d.box()->text(), QString("acme"));
    QCOMPARE(d.w->state().GroupCount, 3);
    QCOMPARE(d.hlp(), QString("Person 1 of 'acme' group of 3 out of 8 total persons."));
    QCOMPARE(d.recLook(), QString("1/3 (8)"));
    QCOMPARE(QApplication::focusWidget(), d.c("Text3"));
    QVERIFY(!d.prevShown() && d.nextShown());
    QVERIFY(QGuiApplication::overrideCursor() == nullptr);
}

// The space bar searches for the word typed so far and is typed into the box, which keeps the focus: the next
// word extends the keyword, Enter searches for the whole phrase, and nothing typed reaches a person.
void TestMainWindowSearch::spaceSearchesAndTypingGoesOn() {
    SearchDesk d;
    QVERIFY(d.open());
    d.clickIntoBox();
    QSignalSpy groups(&d.w->Data1(), &RecordSource::recordsetReplaced);
    QTest::keyClicks(d.box(), "acme");
    QTest::keyClick(d.box(), Qt::Key_Space);
    QCOMPARE(groups.count(), 1);
    QCOMPARE(d.w->state().GroupCount, 3);
    QCOMPARE(d.hlp(), QString("Person 1 of 'acme' group of 3 out of 8 total persons."));
    QCOMPARE(QApplication::focusWidget(), d.box());
    QTest::keyClicks(d.box(), "corp");
    QCOMPARE(d.box()->text(), QString("acme corp"));
    QCOMPARE(groups.count(), 1);
    QTest::keyClick(d.box(), Qt::Key_Return);
    QCOMPARE(groups.count(), 2);
    QCOMPARE(d.box()->text(), QString("acme corp"));
    QCOMPARE(d.w->state().SearchPattern, QString("*acme corp*"));
    QCOMPARE(d.w->state().GroupCount, 1);
    QCOMPARE(d.last(), QString("Johnson"));
    QCOMPARE(QApplication::focusWidget(), d.c("Text3"));
    QCOMPARE(d.stored("SELECT count(*) FROM Data WHERE PREFIX IS NOT NULL"), 0);
}

void TestMainWindowSearch::doubleClickShowsAllWithoutSearching() {
    SearchDesk d;
    QVERIFY(d.open());
    d.clickIntoBox();
    QSignalSpy groups(&d.w->Data1(), &RecordSource::recordsetReplaced);
    QTest::keyClicks(d.box(), "acme");
    QTest::mouseDClick(d.box(), Qt::LeftButton);
    QCOMPARE(d.box()->text(), QString("<all>"));
    QCOMPARE(groups.count(), 0);
    QCOMPARE(d.w->state().GroupCount, 8);
}

// A keyword nobody carries: the red notice, everybody shown, and the notice stays while stepping and after the
// "<all>" button, until the next search.
void TestMainWindowSearch::noticeStaysUntilTheNextSearch() {
    SearchDesk d;
    QVERIFY(d.open());
    d.clickIntoBox();
    QTest::keyClicks(d.box(), "zzqx");
    QTest::keyClick(d.box(), Qt::Key_Return);
    QVERIFY(d.notice()->isVisibleTo(d.w.get()));
    QCOMPARE(d.notice()->text(), QString("Nothing found for zzqx"));
    QCOMPARE(d.box()->text(), QString("<all>"));
    QCOMPARE(d.hlp(), QString("Person 1 of 8 persons."));
    d.click("Picture3");
    QCOMPARE(d.hlp(), QString("Person 2 of 8 persons."));
    QVERIFY(d.notice()->isVisibleTo(d.w.get()));
    QTest::mouseClick(d.c("Command1"), Qt::LeftButton);
    QVERIFY(d.notice()->isVisibleTo(d.w.get()));
    QCOMPARE(d.w->state().SearchPattern, QString("*"));
    d.clickIntoBox();
    QTest::keyClicks(d.box(), "lee");
    QTest::keyClick(d.box(), Qt::Key_Return);
    QVERIFY(!d.notice()->isVisibleTo(d.w.get()));
    QCOMPARE(d.w->state().GroupCount, 1);
}

// The export menu searches for the box's text first: after the "<all>" button that is "<all>", and everybody
// is written, whatever the last keyword was.
void TestMainWindowSearch::reportsAfterAllActOnEverybody() {
    SearchDesk d;
    QVERIFY(d.open());
    d.clickIntoBox();
    QTest::keyClicks(d.box(), "acme");
    QTest::keyClick(d.box(), Qt::Key_Return);
    QTest::mouseClick(d.c("Command1"), Qt::LeftButton);
    QCOMPARE(d.w->state().GroupCount, 8);
    const QString file = d.home.path() + "/people.csv";
    d.dialogs.expectInput("export", file);
    d.c<QAction>("mexport")->trigger();
    QVERIFY2(d.dialogs.allDone(), qPrintable(d.dialogs.report()));
    QFile out(file);
    QVERIFY(out.open(QIODevice::ReadOnly));
    QCOMPARE(out.readAll().count("\r\n"), 1 + 8); // the header and everybody
    QCOMPARE(d.w->state().SearchPattern, QString("*"));
}

void TestMainWindowSearch::searchRowToggle_data() {
    QTest::addColumn<int>("saved"); // the height saved at the last exit, 0 for none
    QTest::newRow("compact at start") << 0;
    QTest::newRow("full height saved") << MainGeometry::kFullHeight;
}

// Picture5 starts light grey whatever the height; each click switches between the two heights.
void TestMainWindowSearch::searchRowToggle() {
    QFETCH(int, saved);
    SearchDesk d;
    d.app.settings.MainHeight = saved;
    QVERIFY(d.open());
    auto* picture = d.c<ClickLabel>("Picture5");
    const QColor grey(192, 192, 192), white(255, 255, 255);
    QCOMPARE(picture->backColor(), grey);
    const bool full = saved == MainGeometry::kFullHeight;
    QCOMPARE(d.w->outerHeight(), full ? MainGeometry::kFullHeight : MainGeometry::kCompactHeight);
    d.click("Picture5");
    QCOMPARE(d.w->outerHeight(), full ? MainGeometry::kCompactHeight : MainGeometry::kFullHeight);
    QCOMPARE(picture->backColor(), full ? grey : white);
    d.click("Picture5");
    QCOMPARE(d.w->outerHeight(), full ? MainGeometry::kFullHeight : MainGeometry::kCompactHeight);
    QCOMPARE(picture->backColor(), full ? white : grey);
}

// A press on a letter moves to the first last name with it, letter case ignored, inside the group.
void TestMainWindowSearch::letterBar() {
    SearchDesk d;
    QVERIFY(d.open());
    d.w->setOuterHeight(MainGeometry::kFullHeight);
    QTest::mousePress(d.c("Jmp_10"), Qt::LeftButton); // K
    QCOMPARE(d.last(), QString("Kelson"));
    QCOMPARE(d.hlp(), QString("Person 4 of 8 persons."));
    QVERIFY(d.prevShown() && d.nextShown());
    d.w->reZINDO("acme");
    QTest::mousePress(d.c("Jmp_10"), Qt::LeftButton); // no K among them
    QCOMPARE(d.last(), QString("Johnson"));
    QTest::mousePress(d.c("Jmp_22"), Qt::LeftButton); // W
    QCOMPARE(d.last(), QString("Wilson"));
    QCOMPARE(d.hlp(), QString("Person 3 of 'acme' group of 3 out of 8 total persons."));
    QVERIFY(d.prevShown() && !d.nextShown());
}

void TestMainWindowSearch::letterBarInTheUsersLanguage_data() {
    QTest::addColumn<QString>("locale");
    QTest::addColumn<QString>("atO");
    QTest::addColumn<QString>("atZ");
    QTest::addColumn<QString>("zPlace");
    QTest::newRow("german") << "de_DE"
                            << "Öberg"
                            << "Zorn"
                            << "Person 11 of 11 persons.";
    QTest::newRow("swedish") << "sv_SE"
                             << "Olsen"
                             << "Zorn"
                             << "Person 10 of 11 persons.";
    QTest::newRow("file order") << "C"
                                << "Olsen"
                                << "Zorn"
                                << "Person 10 of 11 persons.";
}

// The people in the order of the user's language, and the letter bar's jump to the first of an initial as the
// language files names: "Öberg" among the O's in German, after Z in Swedish.
void TestMainWindowSearch::letterBarInTheUsersLanguage() {
    QFETCH(QString, locale);
    Collation::setCurrentLocale(locale);
    const auto userLocale = qScopeGuard([] { Collation::setCurrentLocale(QString()); });
    SearchDesk d;
    {
        DataConnection c = d.conn();
        addPerson(c, {{Col::LAST_NAME, "Öberg"}});
        addPerson(c, {{Col::LAST_NAME, "Olsen"}});
        addPerson(c, {{Col::LAST_NAME, "Zorn"}});
    }
    QVERIFY(d.open());
    d.w->setOuterHeight(MainGeometry::kFullHeight);
    QTest::mousePress(d.c("Jmp_14"), Qt::LeftButton); // O
    QTEST(d.last(), "atO");
    QTest::mousePress(d.c("Jmp_25"), Qt::LeftButton); // Z
    QTEST(d.last(), "atZ");
    QTEST(d.hlp(), "zPlace");
}

// The Options menu's entry beside the pattern match: with it a keyword ignores accents as well as letter case,
// the choice is kept in the settings, and without it the keyword matches as it always has.
void TestMainWindowSearch::keywordIgnoringAccents() {
    SearchDesk d;
    {
        DataConnection c = d.conn();
        addPerson(c, {{Col::LAST_NAME, "Müller"}});
        addPerson(c, {{Col::LAST_NAME, "MULLER"}});
        addPerson(c, {{Col::LAST_NAME, "Möller"}});
    }
    QVERIFY(d.open());
    auto* accents = d.c<QAction>("maccents");
    QVERIFY(accents && accents->isCheckable() && !accents->isChecked());
    d.w->reZINDO("muller");
    QCOMPARE(d.w->state().GroupCount, 1);
    accents->trigger();
    QFile ini(d.home.programFolder() + "/zindo.ini");
    QVERIFY(ini.open(QIODevice::ReadOnly));
    QVERIFY(ini.readAll().contains("KeywordIgnoresAccents=1\r\n"));
    ini.close();
    d.w->reZINDO("m?ller");
    QCOMPARE(d.w->state().GroupCount, 3);
    d.w->reZINDO("muller");
    QCOMPARE(d.w->state().GroupCount, 2);
    QCOMPARE(d.hlp(), QString("Person 1 of 'muller' group of 2 out of 11 total persons."));
    accents->trigger();
    d.w->reZINDO("MÜLLER");
    QCOMPARE(d.w->state().GroupCount, 1);
    QCOMPARE(d.last(), QString("Müller"));
    // The choice comes back with the next window.
    accents->trigger();
    d.w.reset();
    QVERIFY(d.open());
    QVERIFY(d.c<QAction>("maccents")->isChecked());
    d.w->reZINDO("muller");
    QCOMPARE(d.w->state().GroupCount, 2);
}

// A person chosen in the search window: the activation shows that person inside the group of the search text.
void TestMainWindowSearch::handOverOnActivation() {
    SearchDesk d;
    QVERIFY(d.open());
    d.app.settings.PendingPersonID = d.wilson;
    d.app.settings.PendingKeyword = "Acme";
    d.w->Activate();
    QCOMPARE(d.app.settings.PendingPersonID, qint64(-1));
    QCOMPARE(d.last(), QString("Wilson"));
    QCOMPARE(d.box()->text(), QString("Acme"));
    QCOMPARE(d.hlp(), QString("Person 3 of 'Acme' group of 3 out of 8 total persons."));
    QCOMPARE(d.recLook(), QString("3/3 (8)"));
    QVERIFY(d.prevShown() && !d.nextShown());
    // Going back (no person chosen) leaves person and group as they are.
    d.w->Activate();
    QCOMPARE(d.last(), QString("Wilson"));
    QCOMPARE(d.w->state().GroupCount, 3);
}

QTEST_MAIN(TestMainWindowSearch)
#include "tst_main_window_search.moc"
