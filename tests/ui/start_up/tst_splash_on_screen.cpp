// SPDX-License-Identifier: GPL-3.0-or-later
// The splash on a real X server: it is drawn on the screen before the start-up begins, so the user sees the
// progress from the first step on. Run through xvfb-run (CTest does); without an X server it is skipped.
#include "support/scripted_dialogs.h"
#include "support/test_home.h"
#include "ui/app/app_context.h"
#include "ui/start_up/frm_splash.h"

#include <QApplication>
#include <QScreen>
#include <QTest>

class TestSplashOnScreen : public QObject {
    Q_OBJECT
private slots:
    void drawnBeforeTheStartBegins();
};

void TestSplashOnScreen::drawnBeforeTheStartBegins() {
    if (QGuiApplication::platformName() != QLatin1String("xcb"))
        QSKIP("needs an X server: run through xvfb-run");
    TestHome home;
    ScriptedDialogs dialogs;
    AppContext app{dialogs, home.programFolder()};
    frmSplash splash{app};
    bool ran = false;
    QImage onScreen;
    splash.startWhenShown([&] {
        ran = true;
        // What the X server shows where the splash is, as the first step would find it.
        const QRect area(splash.mapToGlobal(QPoint(0, 0)), splash.size());
        onScreen = splash.screen()->grabWindow(0, area.x(), area.y(), area.width(), area.height()).toImage();
    });
    QTRY_VERIFY_WITH_TIMEOUT(ran, 10000);
    QVERIFY(!onScreen.isNull());
    // The light grey window with its texts and logo, not an undrawn (black) frame.
    qint64 lit = 0;
    for (int y = 0; y < onScreen.height(); ++y)
        for (int x = 0; x < onScreen.width(); ++x)
            lit += qGray(onScreen.pixel(x, y)) > 128 ? 1 : 0;
    QVERIFY2(lit > qint64(onScreen.width()) * onScreen.height() / 2,
             qPrintable(QStringLiteral("%1 of %2 pixels drawn").arg(lit).arg(onScreen.width() * onScreen.height())));
}

QTEST_MAIN(TestSplashOnScreen)
#include "tst_splash_on_screen.moc"
