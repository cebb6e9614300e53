// SPDX-License-Identifier: GPL-3.0-or-later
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
    d.typeFirstPerson();
    d.w->activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(d.w.get()));
    const QString wrong = d.firstPersonKeptAndStored();
    QVERIFY2(wrong.isEmpty(), qPrintable(wrong));
}

QTEST_MAIN(TestMainWindowOnScreen)
#include "tst_main_window_on_screen.moc"
