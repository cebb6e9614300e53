// The main window on a real X server without a window manager, where the window takes keys before it is first
// activated. Run through xvfb-run (CTest does); without an X server it is skipped.
#include "ui/app/program_end.h"
#include "ui/main_window/desk.h"

#include <QApplication>

class TestMainWindowOnScreen : public QObject {
    Q_OBJECT
private slots:
    void typedBeforeFirstActivationKept();
};

// Keys typed into the fields of a window shown but not yet activated stay there when the window is first
// activated on an empty table, and are the first person.
void TestMainWindowOnScreen::typedBeforeFirstActivationKept() {
    if (QGuiApplication::platformName() != QLatin1String("xcb"))
        QSKIP("needs an X server: run through xvfb-run");
    ProgramEnd::reset();
    Desk d;
    d.w = std::make_unique<frmEdit>(d.app);
    QVERIFY(d.w->load());
    d.w->show();
    QVERIFY(QTest::qWaitForWindowExposed(d.w.get()));
    QVERIFY(!d.w->isActiveWindow());
    QTest::keyClicks(d.c("Text3"), "Mr");
    QTest::keyClicks(d.c("Text1"), "John");
    QTest::keyClicks(d.c("Text2"), "Smith");
    d.w->activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(d.w.get()));
    QCOMPARE(d.c<QLineEdit>("Text3")->text(), QString("Mr"));
    QCOMPARE(d.c<QLineEdit>("Text1")->text(), QString("John"));
    QCOMPARE(d.last(), QString("Smith"));
    d.click("Picture3");
    QVERIFY2(d.dialogs.allDone(), qPrintable(d.dialogs.report()));
    QCOMPARE(d.stored("SELECT count(*) FROM Data WHERE PREFIX = 'Mr' AND FIRST_NAME = 'John' AND LAST_NAME = 'Smith'"),
             1);
}

QTEST_MAIN(TestMainWindowOnScreen)
#include "tst_main_window_on_screen.moc"
