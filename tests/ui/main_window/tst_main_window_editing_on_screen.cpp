// SPDX-License-Identifier: GPL-3.0-or-later
// The field aids on a real X server: typing and Tab with the length limits and the telephone layout, the Edit
// menu's shortcuts and access keys on the system clipboard, and the help line under the pointer. Run through
// xvfb-run (CTest does); without an X server it is skipped.
#include "core/db/data_connection.h"
#include "support/people_fixture.h"
#include "ui/app/program_end.h"
#include "ui/main_window/desk.h"

#include <QApplication>
#include <QClipboard>
#include <QLineEdit>
#include <QMenu>

class TestMainWindowEditingOnScreen : public QObject {
    Q_OBJECT
private slots:
    void typingTabShortcutsAndHelpLine();
};

void TestMainWindowEditingOnScreen::typingTabShortcutsAndHelpLine() {
    if (QGuiApplication::platformName() != QLatin1String("xcb"))
        QSKIP("needs an X server: run through xvfb-run");
    ProgramEnd::reset();
    Desk d;
    {
        DataConnection c = d.conn();
        addPerson(c, {{Col::PREFIX, "Mr"}, {Col::FIRST_NAME, "Ann"}, {Col::LAST_NAME, "Adams"}});
        addPerson(c, {{Col::LAST_NAME, "Baker"}});
    }
    QVERIFY(d.open());
    auto key = [](Qt::Key k, Qt::KeyboardModifiers m = Qt::NoModifier) {
        QTest::keyClick(QApplication::focusWidget(), k, m);
    };
    auto type = [](const char* text) { QTest::keyClicks(QApplication::focusWidget(), text); };

    // Typing stops at the state's two characters; Tab goes on to the ZIP code.
    QTest::mouseClick(d.c("Text10"), Qt::LeftButton);
    type("Illinois");
    key(Qt::Key_Tab);
    QCOMPARE(d.c<QLineEdit>("Text10")->text(), QString("Il"));
    QCOMPARE(QApplication::focusWidget(), d.c("Text7"));
    // A telephone number is laid out when the field is left.
    key(Qt::Key_Tab);
    QCOMPARE(QApplication::focusWidget(), d.c("Text8"));
    type("2125551234");
    key(Qt::Key_Tab);
    QCOMPARE(d.c<QLineEdit>("Text8")->text(), QString("(212) 555-1234"));

    // Ctrl+C and Ctrl+V through the system clipboard; Ctrl+X cuts.
    QTest::mouseClick(d.c("Text1"), Qt::LeftButton);
    key(Qt::Key_A, Qt::ControlModifier);
    key(Qt::Key_C, Qt::ControlModifier);
    QTRY_COMPARE(QGuiApplication::clipboard()->text(), QString("Ann"));
    QTest::mouseClick(d.c("Text4"), Qt::LeftButton);
    key(Qt::Key_V, Qt::ControlModifier);
    QCOMPARE(d.c<QLineEdit>("Text4")->text(), QString("Ann"));
    QTest::mouseClick(d.c("Text3"), Qt::LeftButton);
    key(Qt::Key_A, Qt::ControlModifier);
    key(Qt::Key_X, Qt::ControlModifier);
    QCOMPARE(d.c<QLineEdit>("Text3")->text(), QString());
    QTRY_COMPARE(QGuiApplication::clipboard()->text(), QString("Mr"));
    // The Edit menu by its access keys pastes into the field that had the focus before the menu opened.
    QTest::mouseClick(d.c("Text12"), Qt::LeftButton);
    key(Qt::Key_E, Qt::AltModifier);
    QTRY_VERIFY(QApplication::activePopupWidget());
    QTest::keyClick(QApplication::activePopupWidget(), Qt::Key_P);
    QTRY_COMPARE(d.c<QLineEdit>("Text12")->text(), QString("Mr"));
    QVERIFY(!QApplication::activePopupWidget());

    // The help line under the pointer.
    QTest::mouseMove(d.c("Text11"));
    QTRY_COMPARE(d.hlp(), QString("home telephone number (auto-formatting field)"));
    QTest::mouseMove(d.c("Text14"));
    QTest::qWait(50);
    QCOMPARE(d.hlp(), QString("home telephone number (auto-formatting field)"));
    QTest::mouseMove(d.c("client"), QPoint(110, 282));
    QTRY_COMPARE(d.hlp(), QString("Person 1 of 2 persons."));

    d.click("Picture3");
    QCOMPARE(d.stored("SELECT count(*) FROM Data WHERE LAST_NAME = 'Adams' AND STATE = 'Il' AND "
                      "PHONE = '(212) 555-1234' AND SUFFIX = 'Ann' AND PREFIX IS NULL AND TITLE = 'Mr'"),
             1);
    QVERIFY2(d.dialogs.shown.isEmpty(), qPrintable(d.dialogs.shown.join('\n')));
}

QTEST_MAIN(TestMainWindowEditingOnScreen)
#include "tst_main_window_editing_on_screen.moc"
