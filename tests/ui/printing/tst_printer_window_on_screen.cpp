// SPDX-License-Identifier: GPL-3.0-or-later
// The printer choice window on a real X server: centred on the screen, its caption, size and colours, the main
// window disabled while it is shown, and a click on an entry that closes it and gives the main window back.
// Run through xvfb-run (CTest does); without an X server it is skipped.
#include "support/fixed_printer_catalog.h"
#include "ui/main_window/desk.h"
#include "ui/printing/frm_printer.h"
#include "ui/printing/report_actions.h"

#include <QAction>
#include <QApplication>
#include <QLabel>
#include <QListWidget>
#include <QScreen>

class TestPrinterWindowOnScreen : public QObject {
    Q_OBJECT
private slots:
    void chooseOnScreen();
};

void TestPrinterWindowOnScreen::chooseOnScreen() {
    if (QGuiApplication::platformName() != QLatin1String("xcb"))
        QSKIP("needs an X server: run through xvfb-run");
    Desk d;
    FixedPrinterCatalog catalog({"Alpha", "Beta", "Gamma"}, "Alpha");
    d.app.printerCatalog = &catalog;
    d.app.printer = CurrentPrinter::atStart(catalog);
    QVERIFY(d.open());
    d.w->findChild<QAction*>(QStringLiteral("mchdef"))->trigger();
    frmPrinter* p = d.w->reports().printerWindow();
    QVERIFY(QTest::qWaitForWindowExposed(p));
    QVERIFY(!d.w->isEnabled());

    // 3150 x 3090 twips, centred on the screen.
    QCOMPARE(p->size(), QSize(210, 206));
    const QRect screen = QGuiApplication::primaryScreen()->geometry();
    QVERIFY2(std::abs(p->geometry().center().x() - screen.center().x()) <= 1 &&
                 std::abs(p->geometry().center().y() - screen.center().y()) <= 1,
             qPrintable(QStringLiteral("at %1,%2").arg(p->x()).arg(p->y())));
    QVERIFY(!(p->windowFlags() & Qt::WindowCloseButtonHint));
    const QImage shot = p->grab().toImage();
    QCOMPARE(shot.pixelColor(2, 100), QColor(128, 255, 255));
    QListWidget* list = p->List1();
    QCOMPARE(shot.pixelColor(list->geometry().right() - 3, list->geometry().bottom() - 3), QColor(Qt::white));
    QCOMPARE(p->findChild<QLabel*>(QStringLiteral("Label1"))->text(), QStringLiteral("Select Default Printer"));

    QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, list->visualItemRect(list->item(2)).center());
    QTRY_VERIFY(!p->isVisible());
    QCOMPARE(d.app.printer.name, QStringLiteral("Gamma"));
    QVERIFY(d.w->isEnabled());
}

QTEST_MAIN(TestPrinterWindowOnScreen)
#include "tst_printer_window_on_screen.moc"
