// SPDX-License-Identifier: GPL-3.0-or-later
// The configuration window, driven offscreen: where every control stands and how the window looks, which picks
// enable Command1, and a change of the data folder from the menu to the next start.
#include "core/app/settings_files.h"
#include "core/db/count_people.h"
#include "core/records/record_source.h"
#include "program.h"
#include "support/file_fixture.h"
#include "ui/app/click_label.h"
#include "ui/app/twips.h"
#include "ui/search/finder_list.h"
#include "ui/search/frm_find.h"

#include <SQLiteCpp/Database.h>
#include <SQLiteCpp/Statement.h>

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QProcess>
#include <QPushButton>
#include <QScreen>
#include <QSignalSpy>

class TestConfigWindow : public QObject {
    Q_OBJECT
private slots:
    void controlsAtTheirPlaces_data();
    void controlsAtTheirPlaces();
    void lookOnScreen();
    void tabOrder();
    void loadShowsTheDataFolder_data();
    void loadShowsTheDataFolder();
    void aFolderPickedOrTypedEnablesCommand1();
    void changeFromTheMenu_data();
    void changeFromTheMenu();
    void failedMoveReopensTheOldFile();
    void damagedFileAdoptedIsRepaired_data();
    void damagedFileAdoptedIsRepaired();
    void unsavedSettingsKeepTheOldFolder();
    void closeRequestEndsTheConfiguration();
};

void TestConfigWindow::controlsAtTheirPlaces_data() {
    QTest::addColumn<QString>("name");
    QTest::addColumn<QRect>("twipsRect");
    struct Row {
        const char* name;
        int l, t, w, h;
    };
    const Row rows[] = {
        {"Shape2", 120, 0, 4095, 2535},   {"Label1", 240, 120, 3855, 255},    {"Drive1", 255, 345, 1575, 315},
        {"Dir1", 1935, 360, 2175, 1605},  {"Command1", 240, 720, 1575, 1215}, {"Fpath", 240, 2040, 3855, 315},
        {"Shape3", 120, 2640, 3255, 495}, {"Check2", 360, 2760, 2895, 255},   {"Picture6", 3600, 2760, 495, 495},
    };
    for (const Row& r : rows)
        QTest::newRow(r.name) << QString::fromLatin1(r.name) << QRect(r.l, r.t, r.w, r.h);
}

void TestConfigWindow::controlsAtTheirPlaces() {
    QFETCH(QString, name);
    QFETCH(QRect, twipsRect);
    Program p;
    QVERIFY(p.start(3));
    QWidget* control = p.flags()->findChild<QWidget*>(name);
    QVERIFY(control);
    QCOMPARE(control->parentWidget(), p.flags());
    QCOMPARE(control->geometry(),
             QRect(px(twipsRect.left()), px(twipsRect.top()), px(twipsRect.width()), px(twipsRect.height())));
}

// The window as the user sees it, checked on its own picture: the two frames, the wrapped caption, the exit button.
void TestConfigWindow::lookOnScreen() {
    Program p;
    QVERIFY(p.start(3));
    frmflags* f = p.flags();
    QCOMPARE(f->windowTitle(), QString("Configure Zindo"));
    // The laid-out window is 3375 twips high; the backups' list and buttons below it make it grow by 2250.
    QCOMPARE(f->size(), QSize(px(4290), px(3375 + 2250)));
    QCOMPARE(f->minimumSize(), f->maximumSize());
    QVERIFY(!(f->windowFlags() & (Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint | Qt::WindowMinimizeButtonHint |
                                  Qt::WindowMaximizeButtonHint)));
    QVERIFY(!f->windowIcon().isNull());
    const QRect screen = f->screen()->geometry();
    QVERIFY(qAbs(f->geometry().center().x() - screen.center().x()) <= 1);
    QVERIFY(qAbs(f->geometry().center().y() - screen.center().y()) <= 1);
    QCOMPARE(p.c<QLabel>("Label1")->text(), QString("Data file location on hard disk:"));
    QVERIFY(p.c<QLabel>("Label1")->alignment() & Qt::AlignHCenter);
    QVERIFY(p.c("Label1")->font().bold());
    QCOMPARE(p.c<QPushButton>("Command1")->text(), QString("Change the location of data file to the path shown below"));
    QCOMPARE(p.c<QCheckBox>("Check2")->text(), QString("Print return address on envelopes?"));
    for (const char* fits : {"Label1", "Check2"}) // captions are not cut off
        QVERIFY2(p.c(fits)->sizeHint().width() <= p.c(fits)->width(), fits);
    const QFont fpath = p.c("Fpath")->font();
    QVERIFY(!fpath.bold());
    QCOMPARE(fpath.pointSizeF(), 8.25);
    QCOMPARE(fpath.family(), classicFont().family());
    auto* exit = p.c<ClickLabel>("Picture6");
    QCOMPARE(exit->backColor(), QColor(192, 192, 192));
    QCOMPARE(exit->pixmap().size(), QSize(32, 32));

    f->show();
    QVERIFY(QTest::qWaitForWindowExposed(f));
    // The pictures in the window's own pixels, whatever the screen's scale (nearest pixel, so no outline blurs).
    const auto logical = [](QWidget* w) {
        return w->grab().toImage().scaled(w->size(), Qt::IgnoreAspectRatio, Qt::FastTransformation);
    };
    const QImage shot = logical(f);
    const QColor face = f->palette().color(QPalette::Button);
    QCOMPARE(shot.pixelColor(px(60), px(2580)), face); // between the two frames
    // Each frame's outline is drawn along its edges (the middle of its left and bottom sides), not inside.
    for (const char* shape : {"Shape2", "Shape3"}) {
        const QRect r = p.c(shape)->geometry();
        for (const QPoint& edge : {QPoint(r.left(), r.center().y()), QPoint(r.center().x(), r.bottom())})
            QVERIFY2(qGray(shot.pixel(edge)) < qGray(face.rgb()) - 40, shape);
        QCOMPARE(shot.pixelColor(r.left() + 3, r.center().y()), face);
    }
    // Command1's caption stands on several lines: rows of ink with blank rows between them.
    const QImage button = logical(p.c("Command1"));
    const int faceGrey = qGray(p.c("Command1")->palette().color(QPalette::Button).rgb());
    int lines = 0;
    bool inLine = false;
    for (int y = 4; y < button.height() - 4; ++y) {
        bool ink = false;
        for (int x = 6; x < button.width() - 6 && !ink; ++x)
            ink = qGray(button.pixel(x, y)) < faceGrey - 40;
        if (ink && !inLine)
            ++lines;
        inLine = ink;
    }
    QVERIFY2(lines >= 3, qPrintable(QString::number(lines)));
    // The exit button: light grey around its picture.
    const QRect pic = p.c("Picture6")->geometry();
    QCOMPARE(shot.pixelColor(pic.topLeft() + QPoint(1, 1)), QColor(192, 192, 192));
}

void TestConfigWindow::tabOrder() {
    Program p;
    QVERIFY(p.start(3));
    QStringList order;
    QWidget* start = p.c("Fpath");
    QWidget* w = start;
    do {
        if ((w->focusPolicy() & Qt::TabFocus) && w->parentWidget() == p.flags())
            order << w->objectName();
        w = w->nextInFocusChain();
    } while (w != start);
    QCOMPARE(
        order,
        QString("Fpath Check2 Drive1 Dir1 Command1 Picture6 BackupList RestoreBackup OpenBackupFolder").split(' '));
}

void TestConfigWindow::loadShowsTheDataFolder_data() {
    QTest::addColumn<bool>("folderGone");
    QTest::addColumn<QByteArray>("option"); // line 2 of zindo.ini
    QTest::addColumn<bool>("checked");
    QTest::newRow("data folder, option on") << false << QByteArray(" 1 ") << true;
    QTest::newRow("data folder, option off") << false << QByteArray("0") << false;
    QTest::newRow("data folder gone") << true << QByteArray("1") << true;
}

// The data folder in the lists and in Fpath; one that is gone gives way to the program folder, saved on close.
void TestConfigWindow::loadShowsTheDataFolder() {
    QFETCH(bool, folderGone);
    QFETCH(QByteArray, option);
    QFETCH(bool, checked);
    Program p;
    QVERIFY(p.start(3));
    const QString program = p.home.programFolder();
    p.flags()->ExitArea(); // closed: the next showing loads it again
    p.app.settings.PrintReturnAddress = TextOrNumber::fromText(QString::fromLatin1(option));
    if (folderGone) {
        const QString gone = p.folderBeside("Gone");
        QVERIFY(QDir(gone).removeRecursively());
        p.app.settings.DataFolder = gone;
    }
    p.windows->showConfiguration();
    QCOMPARE(p.c<QCheckBox>("Check2")->isChecked(), checked);
    QCOMPARE(p.app.settings.DataFolder, program);
    QCOMPARE(p.c<QLineEdit>("Fpath")->text(), program);
    QCOMPARE(p.flags()->dirPath(), program);
    QCOMPARE(p.flags()->drive(), QString("/"));
    // Dir1 shows it too, opened down to it and in sight, once the tree has listed and sorted the folders above
    // it (the sort comes a moment after the listing).
    auto* folders = qobject_cast<QFileSystemModel*>(p.dir1()->model());
    QSignalSpy listed(folders, &QFileSystemModel::directoryLoaded);
    QVERIFY(QTest::qWaitForWindowExposed(p.flags()));
    QTRY_VERIFY(listed.contains(QVariantList{QFileInfo(program).absolutePath()}));
    QTest::qWait(300);
    const QModelIndex shown = folders->index(program);
    QVERIFY(p.dir1()->viewport()->rect().intersects(p.dir1()->visualRect(shown)));
    QVERIFY(!p.c("Command1")->isEnabled());
    p.flags()->ExitArea();
    const QList<QByteArray> ini = readFile(program + "/zindo.ini").split('\n');
    QCOMPARE(ini.value(2), program.toUtf8() + "\r");
    QCOMPARE(ini.value(1), option + "\r"); // read, not changed: written back as it was
    QVERIFY2(p.dialogs.allDone(), qPrintable(p.dialogs.report()));
}

// Command1 waits for a pick in the lists; typing into Fpath never enables it.
void TestConfigWindow::aFolderPickedOrTypedEnablesCommand1() {
    Program p;
    QVERIFY(p.start(3));
    const QString other = p.folderBeside("Other");
    p.windows->showConfiguration();
    QVERIFY(QTest::qWaitForWindowExposed(p.flags()));
    QWidget* command1 = p.c("Command1");
    auto* fpath = p.c<QLineEdit>("Fpath");
    QVERIFY(!command1->isEnabled());

    // A typed path that names a folder is applied like a picked one; one that names none, or no full path, is not.
    fpath->selectAll();
    QTest::keyClicks(fpath, other);
    QCOMPARE(fpath->text(), other);
    QVERIFY(command1->isEnabled());
    QTest::keyClicks(fpath, "-gone");
    QVERIFY(!command1->isEnabled());
    fpath->selectAll();
    QTest::keyClicks(fpath, "Other");
    QVERIFY(!command1->isEnabled());
    // Hidden folders are listed, as the program's own folder under ~/.local/share is, so it can be picked again.
    const QString hidden = p.folderBeside(".hidden-place");
    QTRY_VERIFY(!p.placeInDir1(hidden).isEmpty());

    QTRY_VERIFY(!p.placeInDir1(other).isEmpty());
    QTest::mouseClick(p.dir1()->viewport(), Qt::LeftButton, {}, p.placeInDir1(other).center());
    QVERIFY(command1->isEnabled());
    QCOMPARE(fpath->text(), other);
    QCOMPARE(p.flags()->dirPath(), other);

    QTest::keyClicks(fpath, "x"); // a pick edited by hand into a folder that is not there
    QVERIFY(!command1->isEnabled());

    auto* drive1 = p.c<QComboBox>("Drive1");
    QVERIFY(drive1->count() >= 1);
    QCOMPARE(drive1->findData("/") >= 0, true);
    emit drive1->activated(drive1->findData("/"));
    QVERIFY(command1->isEnabled());
    QCOMPARE(fpath->text(), QString("/"));
    // Shown again, the window starts with Command1 disabled.
    p.flags()->hide();
    p.flags()->show();
    QVERIFY(!command1->isEnabled());
    QVERIFY2(p.dialogs.allDone(), qPrintable(p.dialogs.report()));
}

void TestConfigWindow::changeFromTheMenu_data() {
    QTest::addColumn<bool>("move");
    QTest::addColumn<bool>("fileThere");
    QTest::addColumn<int>("peopleAfter"); // in the data file the main window shows afterwards
    QTest::addColumn<QString>("message");
    QTest::newRow("move") << true << false << 5 << QString();
    QTest::newRow("no move, no data file there")
        << false << false << 0 << QString("No data files found here.  New data file created!");
    QTest::newRow("no move, a data file there")
        << false << true << 2 << QString("Another Zindo data file found, New file will now be used.");
}

// From the menu to the next start: the main window hides, a folder is picked and applied, the main window comes
// back on the new folder's file with what was typed kept, and the settings are read back at the next start.
void TestConfigWindow::changeFromTheMenu() {
    QFETCH(bool, move);
    QFETCH(bool, fileThere);
    QFETCH(int, peopleAfter);
    QFETCH(QString, message);
    auto p = std::make_unique<Program>();
    QVERIFY(p->start(5));
    const QString program = p->home.programFolder();
    const QString target = p->folderBeside("Target");
    if (fileThere) {
        createEmptyDataFile(target + "/roster.mdb");
        DataConnection conn(target + "/roster.mdb");
        addNumberedPeople(conn, 2);
    }
    frmEdit* before = p->main();
    QVERIFY(QTest::qWaitForWindowExposed(before));
    // An edit typed on the main window and not yet stored.
    auto* last = before->findChild<QLineEdit*>("Text2");
    last->selectAll();
    QTest::keyClicks(last, "Typed");

    QVERIFY(p->windows->find()); // loaded at start-up, on the old file
    before->findChild<QAction*>("mconfig")->trigger();
    QVERIFY(!before->isVisible());
    QVERIFY(p->flags()->isVisible());
    QVERIFY(QTest::qWaitForWindowExposed(p->flags()));
    QTest::mouseClick(p->c<QCheckBox>("Check2"), Qt::LeftButton);
    QTRY_VERIFY(!p->placeInDir1(target).isEmpty());
    QTest::mouseClick(p->dir1()->viewport(), Qt::LeftButton, {}, p->placeInDir1(target).center());
    QCOMPARE(p->c<QLineEdit>("Fpath")->text(), target);

    p->dialogs.expectYesNo("Move current data files to the new location?", move);
    QTest::mouseClick(p->c("Command1"), Qt::LeftButton);
    QVERIFY2(p->dialogs.allDone(), qPrintable(p->dialogs.report()));
    QCOMPARE(p->dialogs.messages, message.isEmpty() ? QStringList() : QStringList{message});
    QCOMPARE(p->app.settings.DataFolder, target);
    QCOMPARE(p->app.settings.Relocating, 0);
    QVERIFY(!ProgramEnd::ended());
    QCOMPARE(p->c<QLineEdit>("Fpath")->text(), target);
    QVERIFY(!p->c("Command1")->isEnabled());
    // The edit was stored in the file it was typed for before that file was closed.
    const QString typedIn = move ? target + "/roster.mdb" : program + "/roster.mdb";
    {
        DataConnection conn(typedIn, DataConnection::Mode::ReadOnly);
        QCOMPARE(conn.db().execAndGet("SELECT count(*) FROM Data WHERE LAST_NAME = 'Typed'").getInt(), 1);
    }
    QCOMPARE(QFile::exists(program + "/roster.mdb"), !move);
    // The main window is a new one on the new folder's file, hidden until the configuration ends.
    frmEdit* after = p->main();
    QVERIFY(after);
    QCOMPARE(after->Data1().databaseName(), target + "/roster.mdb");
    QCOMPARE(after->state().TotalCount, peopleAfter);
    QVERIFY(!after->isVisible());
    QVERIFY(!p->windows->find()); // closed with the main window; made again when next opened
    // The settings file names the new folder at once.
    QCOMPARE(readFile(program + "/zindo.ini").split('\n').value(2), target.toUtf8() + "\r");

    QTest::mouseClick(p->c("Picture6"), Qt::LeftButton);
    QVERIFY(!p->flags()->isVisible());
    QVERIFY(after->isVisible() && after->isEnabled());
    QCOMPARE(readFile(program + "/zindo.ini").split('\n').value(1), QByteArray(" 1 \r"));
    // The search window opened again lists the people of the new folder's file.
    p->windows->showFind();
    QVERIFY(p->windows->find());
    QCOMPARE(p->windows->find()->list()->rowCount(), peopleAfter);
    p->windows->find()->goBack();

    // The next start reads both back.
    p->windows.reset();
    p->app.dataLock.release();
    ScriptedDialogs nextDialogs;
    AppContext next{nextDialogs, program};
    frmSplash splash{next};
    QVERIFY(splash.StartUP());
    const std::unique_ptr<AppWindows> nextWindows = splash.takeWindows();
    QCOMPARE(next.settings.DataFolder, target);
    QCOMPARE(next.settings.PrintReturnAddress.toNumber(), 1);
    QCOMPARE(nextWindows->main()->state().TotalCount, peopleAfter);
    QVERIFY(nextWindows->configuration()->findChild<QCheckBox*>("Check2")->isChecked());
    QVERIFY2(nextDialogs.allDone(), qPrintable(nextDialogs.report()));
}

// A move that cannot be done (another program has the data file open) opens the main window again on the old file,
// and the settings keep naming the old folder.
void TestConfigWindow::failedMoveReopensTheOldFile() {
    Program p;
    QVERIFY(p.start(4));
    const QString program = p.home.programFolder();
    const QString target = p.folderBeside("Target");
    QProcess holder;
    holder.start("sh", {"-c", "exec 3<\"$0\"; echo ready; exec sleep 60", program + "/roster.mdb"});
    QVERIFY(holder.waitForReadyRead(30000));
    // "ready" comes before the shell becomes sleep, the name the message tells.
    QTRY_COMPARE(readFile(QString("/proc/%1/comm").arg(holder.processId())), QByteArray("sleep\n"));
    const QByteArray iniBefore = readFile(program + "/zindo.ini");

    p.main()->findChild<QAction*>("mconfig")->trigger();
    QTRY_VERIFY(!p.placeInDir1(target).isEmpty());
    QTest::mouseClick(p.dir1()->viewport(), Qt::LeftButton, {}, p.placeInDir1(target).center());
    p.dialogs.expectYesNo("Move current data files to the new location?", true);
    QTest::mouseClick(p.c("Command1"), Qt::LeftButton);
    QVERIFY2(p.dialogs.allDone(), qPrintable(p.dialogs.report()));
    QCOMPARE(p.dialogs.messages.size(), 1);
    QVERIFY(p.dialogs.messages[0].startsWith("Another program (sleep) has the data file"));
    QCOMPARE(p.app.settings.DataFolder, program);
    QCOMPARE(p.c<QLineEdit>("Fpath")->text(), program);
    QVERIFY(p.main() && !p.main()->isVisible());
    QCOMPARE(p.main()->Data1().databaseName(), program + "/roster.mdb");
    QCOMPARE(p.main()->state().TotalCount, 4);
    QCOMPARE(readFile(program + "/zindo.ini"), iniBefore);
    QVERIFY(!QFile::exists(target + "/roster.mdb"));
    p.flags()->ExitArea();
    QVERIFY(p.main()->isVisible());
    holder.kill();
    QVERIFY(holder.waitForFinished(30000));
}

void TestConfigWindow::damagedFileAdoptedIsRepaired_data() {
    QTest::addColumn<int>("offset"); // within a leaf page of table Data, as a torn sector leaves it
    QTest::addColumn<QByteArray>("bytes");
    QTest::newRow("cell-pointer array") << 12 << QByteArray("\x0f\xa1\x33", 3);
    QTest::newRow("two bytes of the cell-pointer array") << 14 << QByteArray("\xff\x7f", 2);
}

// A data file found in the folder picked, whose check passes but whose people do not read (a torn page), is adopted:
// the main window's load finds the damage, the file is kept aside and repaired, and the program goes on, at once
// and at the next start. It never ends on it, nor tells the engine's words.
void TestConfigWindow::damagedFileAdoptedIsRepaired() {
    QFETCH(int, offset);
    QFETCH(QByteArray, bytes);
    auto p = std::make_unique<Program>();
    QVERIFY(p->start(5));
    const QString program = p->home.programFolder();
    const QString target = p->folderBeside("Target");
    const QString torn = target + "/roster.mdb";
    createEmptyDataFile(torn);
    QList<int> leaves;
    {
        DataConnection conn(torn);
        addNumberedPeople(conn, 3000);
        conn.db().exec("VACUUM");
        SQLite::Statement q(conn.db(), "SELECT pageno FROM dbstat WHERE name = 'Data' AND pagetype = 'leaf' "
                                       "ORDER BY pageno");
        while (q.executeStep())
            leaves << q.getColumn(0).getInt();
    }
    QVERIFY(leaves.size() > 20);
    {
        QFile f(torn);
        QVERIFY(f.open(QIODevice::ReadWrite));
        QVERIFY(f.seek(qint64(leaves[leaves.size() / 2] - 1) * 4096 + offset));
        QCOMPARE(f.write(bytes), qint64(bytes.size()));
    }

    p->main()->findChild<QAction*>("mconfig")->trigger();
    QTRY_VERIFY(!p->placeInDir1(target).isEmpty());
    QTest::mouseClick(p->dir1()->viewport(), Qt::LeftButton, {}, p->placeInDir1(target).center());
    p->dialogs.expectYesNo("Move current data files to the new location?", false);
    QTest::mouseClick(p->c("Command1"), Qt::LeftButton);
    QVERIFY2(p->dialogs.allDone(), qPrintable(p->dialogs.report()));
    QVERIFY(!ProgramEnd::ended());
    QVERIFY2(!p->dialogs.shown.join('\n').contains("malformed"), qPrintable(p->dialogs.shown.join('\n')));
    QCOMPARE(p->app.settings.DataFolder, target);
    QVERIFY2(p->main(), qPrintable(p->dialogs.shown.join('\n')));
    QCOMPARE(p->main()->Data1().databaseName(), torn);
    QVERIFY(p->main()->state().TotalCount > 2900);
    QCOMPARE(QDir(target).entryList({"roster.damaged-*.mdb"}).size(), 1);
    p->flags()->ExitArea();
    QVERIFY(p->main()->isVisible());

    // The next start goes on with the repaired file.
    p->windows.reset();
    p->app.dataLock.release();
    ScriptedDialogs nextDialogs;
    AppContext next{nextDialogs, program};
    frmSplash splash{next};
    QVERIFY(splash.StartUP());
    const std::unique_ptr<AppWindows> nextWindows = splash.takeWindows();
    QVERIFY(nextWindows->main() && nextWindows->main()->isVisible());
    QCOMPARE(nextWindows->main()->Data1().databaseName(), torn);
    QVERIFY2(nextDialogs.shown.isEmpty(), qPrintable(nextDialogs.shown.join('\n')));
}

// A settings file that cannot be written keeps naming the old folder: the data file stays there, where the next start
// looks for it.
void TestConfigWindow::unsavedSettingsKeepTheOldFolder() {
    Program p;
    QVERIFY(p.start(4));
    const QString program = p.home.programFolder();
    const QString target = p.folderBeside("Target");
    QVERIFY(QFile::remove(program + "/zindo.ini"));
    QVERIFY(QDir(program).mkdir("zindo.ini")); // no file can take its place

    p.main()->findChild<QAction*>("mconfig")->trigger();
    QTRY_VERIFY(!p.placeInDir1(target).isEmpty());
    QTest::mouseClick(p.dir1()->viewport(), Qt::LeftButton, {}, p.placeInDir1(target).center());
    p.dialogs.expectYesNo("Move current data files to the new location?", true);
    QTest::mouseClick(p.c("Command1"), Qt::LeftButton);
    QVERIFY2(p.dialogs.allDone(), qPrintable(p.dialogs.report()));
    QVERIFY(!p.dialogs.messages.isEmpty());
    QVERIFY2(p.dialogs.messages.last().endsWith("The data file stays in " + program + "."),
             qPrintable(p.dialogs.messages.join('|')));
    QCOMPARE(p.app.settings.DataFolder, program);
    QCOMPARE(CountPeople(program + "/roster.mdb"), 4);
    QVERIFY(!QFile::exists(target + "/roster.mdb"));
    QVERIFY(p.main() && !ProgramEnd::ended());
    QCOMPARE(p.main()->Data1().databaseName(), program + "/roster.mdb");
    QCOMPARE(p.main()->state().TotalCount, 4);
}

void TestConfigWindow::closeRequestEndsTheConfiguration() {
    Program p;
    QVERIFY(p.start(3));
    p.main()->findChild<QAction*>("mconfig")->trigger();
    QVERIFY(p.flags()->isVisible());
    QFile::remove(p.home.programFolder() + "/zindo.ini");
    p.flags()->close();
    QVERIFY(!p.flags()->isVisible());
    QVERIFY(p.main()->isVisible());
    QVERIFY(QFile::exists(p.home.programFolder() + "/zindo.ini"));
    QVERIFY(!ProgramEnd::ended());
}

QTEST_MAIN(TestConfigWindow)
#include "tst_config_window.moc"
