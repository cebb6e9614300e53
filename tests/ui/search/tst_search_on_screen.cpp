// SPDX-License-Identifier: GPL-3.0-or-later
// The keyword search and the search window on a real X server, driven as the user does: a keyword and Enter in
// the main window, then the search window through its menu entry and a click on a line. Run through xvfb-run
// (CTest does); without an X server it is skipped.
#include "core/db/data_connection.h"
#include "core/db/schema.h"
#include "core/records/record_source.h"
#include "core/records/row_set.h"
#include "support/people_fixture.h"
#include "support/scripted_dialogs.h"
#include "support/test_home.h"
#include "ui/app/app_context.h"
#include "ui/app/program_end.h"
#include "ui/main_window/frm_edit.h"
#include "ui/search/finder_list.h"
#include "ui/search/frm_find.h"
#include "ui/start_up/app_windows.h"
#include "ui/start_up/frm_splash.h"

#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QMenu>
#include <QTest>

class TestSearchOnScreen : public QObject {
    Q_OBJECT
private slots:
    void keywordThenSearchWindow();
};

void TestSearchOnScreen::keywordThenSearchWindow() {
    if (QGuiApplication::platformName() != QLatin1String("xcb"))
        QSKIP("needs an X server: run through xvfb-run");
    ProgramEnd::reset();
    TestHome home;
    ScriptedDialogs dialogs;
    AppContext app(dialogs, home.programFolder());
    createEmptyDataFile(home.programFolder() + "/roster.mdb");
    qint64 lee = 0;
    {
        DataConnection conn(home.programFolder() + "/roster.mdb");
        addPerson(conn, {{Col::LAST_NAME, "Smith"}, {Col::FIRST_NAME, "Anna"}, {Col::COMPANY, "Acme"}});
        addPerson(conn, {{Col::LAST_NAME, "Johnson"}, {Col::COMPANY, "Acme Corp"}});
        lee = addPerson(conn, {{Col::LAST_NAME, "Lee"}, {Col::FIRST_NAME, "Kim"}, {Col::PHONE, "555-1234"}});
        addPerson(conn, {{Col::LAST_NAME, "Wilson"}, {Col::NOTES, "met at the Acme fair"}});
    }
    frmSplash splash(app);
    QVERIFY(splash.StartUP());
    const std::unique_ptr<AppWindows> windows = splash.takeWindows();
    frmEdit* main = windows->main();
    main->activateWindow(); // no window manager does it here
    QVERIFY(QTest::qWaitForWindowActive(main));

    // The search row, a keyword and Enter.
    QTest::mouseClick(main->findChild<QWidget*>("Picture5"), Qt::LeftButton);
    auto* box = main->findChild<QLineEdit*>("ZindoBox");
    QTest::mouseClick(box, Qt::LeftButton);
    QTRY_COMPARE(QApplication::focusWidget(), box);
    QCOMPARE(box->text(), QString());
    QTest::keyClicks(box, "acme");
    QTest::keyClick(box, Qt::Key_Return);
    QTRY_COMPARE(main->findChild<QLabel*>("hlp")->text(),
                 QString("Person 1 of 'acme' group of 3 out of 4 total persons."));

    // Edit, Search for people: by the keys of the menu.
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_E, Qt::AltModifier);
    auto* edit = main->findChild<QMenu*>("mpeople");
    QTRY_VERIFY(edit->isVisible());
    QTest::keyClick(edit, Qt::Key_S);
    QTRY_VERIFY(windows->find() && windows->find()->isVisible());
    QTRY_VERIFY(!main->isVisible());
    frmFind* find = windows->find();
    QVERIFY(QTest::qWaitForWindowActive(find));
    auto* text = find->findChild<QLineEdit*>("Text1");
    QTRY_COMPARE(QApplication::focusWidget(), text);
    QTest::keyClicks(text, "5551234");
    QTest::keyClick(text, Qt::Key_Return);
    QCOMPARE(text->text(), QString("555-1234"));
    QCOMPARE(find->list()->rowCount(), 1);

    // A click on the line: the main window shows that person in the group of the search text.
    auto* list = find->findChild<QListView*>("DBList1");
    QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, list->visualRect(find->list()->index(0)).center());
    QTRY_VERIFY(main->isVisible());
    QVERIFY(QTest::qWaitForWindowActive(main));
    QTRY_COMPARE(main->Data1().recordset()->current().id(), lee);
    QCOMPARE(box->text(), QString("555-1234"));
    QCOMPARE(main->findChild<QLabel*>("hlp")->text(),
             QString("Person 1 of '555-1234' group of 1 out of 4 total persons."));
    QTRY_VERIFY(!windows->find());
    QVERIFY2(dialogs.shown.isEmpty(), qPrintable(dialogs.shown.join('\n')));
}

QTEST_MAIN(TestSearchOnScreen)
#include "tst_search_on_screen.moc"
