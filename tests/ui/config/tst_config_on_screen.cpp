// SPDX-License-Identifier: GPL-3.0-or-later
// The configuration window on a real X server: a folder picked in Dir1 with the mouse, and the data file moved
// there with a click on Command1. Run through xvfb-run (CTest does); without an X server it is skipped.
#include "core/db/count_people.h"
#include "core/records/record_source.h"
#include "program.h"
#include "ui/app/twips.h"

#include <QAction>
#include <QApplication>
#include <QLineEdit>
#include <QScreen>

class TestConfigOnScreen : public QObject {
    Q_OBJECT
private slots:
    void pickAFolderAndMoveThere();
};

void TestConfigOnScreen::pickAFolderAndMoveThere() {
    if (QGuiApplication::platformName() != QLatin1String("xcb"))
        QSKIP("needs an X server: run through xvfb-run");
    Program p;
    QVERIFY(p.start(7));
    const QString program = p.home.programFolder();
    const QString target = p.folderBeside("Moved here");
    QVERIFY(QTest::qWaitForWindowExposed(p.main()));
    p.main()->findChild<QAction*>("mconfig")->trigger();
    frmflags* f = p.flags();
    QVERIFY(QTest::qWaitForWindowExposed(f));
    f->activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(f));
    QVERIFY(!p.main()->isVisible());
    QVERIFY(!p.c("Command1")->isEnabled());
    // What the X server shows where the window is: the frames and the exit button where the layout puts them.
    const QImage shot =
        f->screen()
            ->grabWindow(0, f->mapToGlobal(QPoint(0, 0)).x(), f->mapToGlobal(QPoint(0, 0)).y(), f->width(), f->height())
            .toImage();
    const int face = qGray(f->palette().color(QPalette::Button).rgb());
    QVERIFY(qGray(shot.pixel(px(120), px(1200))) < face - 40);                    // Shape2's left side
    QVERIFY(qGray(shot.pixel(px(1800), px(3135) - 1)) < face - 40);               // Shape3's bottom side
    QCOMPARE(shot.pixelColor(px(3600) + 1, px(2760) + 1), QColor(192, 192, 192)); // Picture6's ground
    QCOMPARE(qGray(shot.pixel(px(60), px(2580))), face);                          // between the frames

    QTRY_VERIFY(!p.placeInDir1(target).isEmpty());
    QTest::mouseClick(p.dir1()->viewport(), Qt::LeftButton, {}, p.placeInDir1(target).center());
    QTRY_VERIFY(p.c("Command1")->isEnabled());
    QCOMPARE(p.c<QLineEdit>("Fpath")->text(), target);

    p.dialogs.expectYesNo("Move current data files to the new location?", true);
    QTest::mouseClick(p.c("Command1"), Qt::LeftButton);
    QVERIFY2(p.dialogs.allDone(), qPrintable(p.dialogs.report()));
    QCOMPARE(p.dialogs.messages, QStringList());
    QCOMPARE(p.app.settings.DataFolder, target);
    QVERIFY(!QFile::exists(program + "/roster.mdb"));
    QCOMPARE(CountPeople(target + "/roster.mdb"), 7);
    QCOMPARE(p.main()->Data1().databaseName(), target + "/roster.mdb");

    QTest::mouseClick(p.c("Picture6"), Qt::LeftButton);
    QVERIFY(QTest::qWaitForWindowExposed(p.main()));
    QVERIFY(!f->isVisible());
    QCOMPARE(p.main()->state().TotalCount, 7);
}

QTEST_MAIN(TestConfigOnScreen)
#include "tst_config_on_screen.moc"
