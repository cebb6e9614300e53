// SPDX-License-Identifier: GPL-3.0-or-later
// Start-up on a folder, the progress bar, and the orderly end through ExitEdit.
#include "core/db/data_connection.h"
#include "core/db/schema.h"
#include "core/records/record_source.h"
#include "core/records/row_set.h"
#include "support/file_fixture.h"
#include "support/normal_user.h"
#include "support/people_fixture.h"
#include "support/scripted_dialogs.h"
#include "support/test_home.h"
#include "ui/app/app_context.h"
#include "ui/app/program_end.h"
#include "ui/app/shutdown_requests.h"
#include "ui/config/frm_flags.h"
#include "ui/main_window/frm_edit.h"
#include "ui/main_window/window_geometry.h"
#include "ui/search/finder_list.h"
#include "ui/search/frm_find.h"
#include "ui/start_up/app_windows.h"
#include "ui/start_up/frm_splash.h"

#include <SQLiteCpp/Database.h>

#include <csignal>

#include <unistd.h>

#include <QAction>
#include <QApplication>
#include <QDir>
#include <QFile>
#include <QLineEdit>
#include <QListView>
#include <QScreen>
#include <QTest>

namespace {
// A program folder, the shared context and the splash window that starts the program in it.
struct Start {
    TestHome home;
    ScriptedDialogs dialogs;
    AppContext app{dialogs, home.programFolder()};
    frmSplash splash{app};
};
} // namespace

class TestStartUp : public QObject {
    Q_OBJECT
private slots:
    void init() { ProgramEnd::reset(); }
    void firstStartOnEmptyFolder();
    void searchWindowMadeAtStartAndAgain();
    void progressBarAdvancesOnScreen();
    void sequenceWaitsForTheSplashOnScreen();
    void exitEditWritesPlacement();
    void savedPlacementIsUsed_data();
    void savedPlacementIsUsed();
    void damagedIniEndsStartUp();
    void unwritableSettingsDoNotStopStartUp();
    void closeWhileRelocatingDoesNotExit();
    void secondCopyIsToldOnce();
    void readOnlyDataFolderIsToldOnce();
    void shutdownSignalEndsAsTheExitButton_data();
    void shutdownSignalEndsAsTheExitButton();
    void noDataFileThereAsksFirst_data();
    void noDataFileThereAsksFirst();
    void unusableFolderLineIsTold_data();
    void unusableFolderLineIsTold();
};

void TestStartUp::firstStartOnEmptyFolder() {
    Start s;
    auto& [home, dialogs, app, splash] = s;
    QVERIFY(splash.StartUP());
    QVERIFY2(dialogs.shown.isEmpty(), qPrintable(dialogs.shown.join('\n')));
    QCOMPARE(splash.progressValues(), (std::vector<int>{2, 20, 25, 30, 35, 40, 50, 60, 70, 80, 85, 90, 95, 100}));
    QCOMPARE(splash.barEndTwips(), 5520.0);
    QVERIFY(!splash.isVisible());
    const std::unique_ptr<AppWindows> windows = splash.takeWindows();
    frmEdit* main = windows->main();
    QVERIFY(main && main->isVisible());
    // The configuration window is loaded on the way, and waits hidden.
    QVERIFY(windows->configuration() && windows->configuration()->loaded());
    QVERIFY(!windows->configuration()->isVisible());
    QCOMPARE(app.settings.PendingPersonID, qint64(-1));
    QCOMPARE(app.settings.PendingKeyword, QString());
    QVERIFY(QGuiApplication::overrideCursor() == nullptr); // the busy pointer is gone

    const QString folder = home.programFolder();
    QVERIFY(folder.startsWith(home.path())); // never the real home folder
    const QList<QByteArray> ini = readFile(folder + "/zindo.ini").split('\n');
    QCOMPARE(ini.size(), 7);
    QCOMPARE(ini[2], folder.toUtf8() + "\r");
    DataConnection conn(folder + "/roster.mdb", DataConnection::Mode::ReadOnly);
    QCOMPARE(conn.db().execAndGet("SELECT count(*) FROM pragma_table_info('Data')").getInt(), 17);
    QCOMPARE(conn.db().execAndGet("SELECT count(*) FROM sqlite_master WHERE type='index' AND sql IS NOT NULL").getInt(),
             9);
    QCOMPARE(conn.db().execAndGet("SELECT count(*) FROM sqlite_master WHERE type='view'").getInt(), 2);
    QCOMPARE(conn.db().execAndGet("SELECT count(*) FROM Data").getInt(), 0);
}

// The search window is made hidden at start, listing everybody; its menu entry shows it instead of the main
// window, a chosen person comes back to the main window, and the next time it is made anew.
void TestStartUp::searchWindowMadeAtStartAndAgain() {
    Start s;
    auto& [home, dialogs, app, splash] = s;
    const QString file = home.programFolder() + "/roster.mdb";
    createEmptyDataFile(file);
    qint64 wilson = 0;
    {
        DataConnection conn(file);
        addPerson(conn, {{Col::LAST_NAME, "Smith"}, {Col::COMPANY, "Acme"}});
        addPerson(conn, {{Col::LAST_NAME, "Lee"}});
        wilson = addPerson(conn, {{Col::LAST_NAME, "Wilson"}, {Col::COMPANY, "Acme Two"}});
    }
    QVERIFY(splash.StartUP());
    QVERIFY2(dialogs.shown.isEmpty(), qPrintable(dialogs.shown.join('\n')));
    const std::unique_ptr<AppWindows> windows = splash.takeWindows();
    frmEdit* main = windows->main();
    QPointer<frmFind> find = windows->find();
    QVERIFY(find && !find->isVisible());
    QCOMPARE(find->list()->rowCount(), 3);
    QVERIFY(QTest::qWaitForWindowActive(main));

    main->findChild<QAction*>("mfindme")->trigger();
    QVERIFY(find->isVisible());
    QVERIFY(!main->isVisible());
    QVERIFY(QTest::qWaitForWindowActive(find.data()));
    auto* text = find->findChild<QLineEdit*>("Text1");
    QTest::keyClicks(text, "Acme");
    QTest::keyClick(text, Qt::Key_Return);
    QCOMPARE(find->list()->rowCount(), 2);
    auto* list = find->findChild<QListView*>("DBList1");
    QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, list->visualRect(find->list()->index(1)).center());
    QVERIFY(main->isVisible());
    QVERIFY(QTest::qWaitForWindowActive(main));
    QTRY_VERIFY(!find); // destroyed
    QCOMPARE(main->Data1().recordset()->current().id(), wilson);
    QCOMPARE(main->findChild<QLineEdit*>("ZindoBox")->text(), QString("Acme"));
    QCOMPARE(main->state().GroupCount, 2);

    main->findChild<QAction*>("mfindme")->trigger();
    QVERIFY(windows->find() && windows->find()->isVisible());
    QCOMPARE(windows->find()->findChild<QLineEdit*>("Text1")->text(), QString());
    QCOMPARE(windows->find()->list()->rowCount(), 3);
    // A change of the data folder closes it at once, with the main window: it reads through the main window's
    // connection.
    QVERIFY(windows->unloadForMove());
    QVERIFY(!windows->find());
}

void TestStartUp::progressBarAdvancesOnScreen() {
    Start s;
    auto& [home, dialogs, app, splash] = s;
    splash.show();
    QVERIFY(QTest::qWaitForWindowExposed(&splash));
    const QColor grey(192, 192, 192);
    const int y = 3727 / 15;
    splash.RefBar(0);
    QCOMPARE(splash.barEndTwips(), 240.0);
    QVERIFY(splash.grab().toImage().pixelColor(2880 / 15, y) != grey);
    splash.RefBar(50); // right end at 2880 twips
    QCOMPARE(splash.barEndTwips(), 2880.0);
    const QImage half = splash.grab().toImage();
    QCOMPARE(half.pixelColor(2800 / 15, y), grey);
    QVERIFY(half.pixelColor(3000 / 15, y) != grey);
}

// The start-up runs only once the splash is on screen and painted, so that its progress is seen from the first
// step; every step's bar is painted before the next step starts.
void TestStartUp::sequenceWaitsForTheSplashOnScreen() {
    Start s;
    auto& [home, dialogs, app, splash] = s;
    bool ran = false, shownAtStart = false;
    double paintedAtStart = -1;
    splash.startWhenShown([&] {
        ran = true;
        shownAtStart = splash.isVisible();
        paintedAtStart = splash.paintedBarEndTwips();
    });
    QVERIFY(!ran); // never from inside show()
    QTRY_VERIFY(ran);
    QVERIFY(shownAtStart);
    QCOMPARE(paintedAtStart, 255.0); // the empty bar, as the window first shows it
    for (int per : {2, 20, 50, 100}) {
        splash.RefBar(per);
        QCOMPARE(splash.paintedBarEndTwips(), splash.barEndTwips());
    }
}

void TestStartUp::exitEditWritesPlacement() {
    Start s;
    auto& [home, dialogs, app, splash] = s;
    QVERIFY(splash.StartUP());
    const std::unique_ptr<AppWindows> windows = splash.takeWindows();
    frmEdit* main = windows->main();
    main->move(40, 60);
    main->setOuterHeight(MainGeometry::kFullHeight);
    QVERIFY(QTest::qWaitForWindowExposed(main));
    const int left = main->leftTwips(), top = main->topTwips();
    main->ExitEdit();
    QVERIFY(ProgramEnd::ended());
    QVERIFY(!main->isVisible());
    const QByteArray expected = QStringLiteral(" %1 \r\n %2 \r\n 6060 \r\n").arg(top).arg(left).toUtf8();
    QCOMPARE(readFile(home.programFolder() + "/zindo.set"), expected);
    QCOMPARE(app.settings.MainHeight, 6060);
}

void TestStartUp::savedPlacementIsUsed_data() {
    QTest::addColumn<QByteArray>("set");
    QTest::addColumn<bool>("centred");
    QTest::addColumn<int>("height");
    QTest::newRow("saved") << QByteArray(" 1500 \r\n 900 \r\n 6060 \r\n") << false << 6060;
    QTest::newRow("zeros centre") << QByteArray(" 0 \r\n 0 \r\n 0 \r\n") << true << 5220;
    QTest::newRow("top only") << QByteArray(" 1500 \r\n") << true << 5220;
    QTest::newRow("no file") << QByteArray() << true << 5220;
    QTest::newRow("off every screen") << QByteArray(" -900000 \r\n 900000 \r\n 6060 \r\n") << true << 6060;
    QTest::newRow("height too small") << QByteArray(" 1500 \r\n 900 \r\n 270 \r\n") << false << 5220;
    QTest::newRow("height too large") << QByteArray(" 1500 \r\n 900 \r\n 150000000 \r\n") << false << 6060;
}

void TestStartUp::savedPlacementIsUsed() {
    QFETCH(QByteArray, set);
    QFETCH(bool, centred);
    QFETCH(int, height);
    Start s;
    auto& [home, dialogs, app, splash] = s;
    if (!set.isEmpty())
        QVERIFY(writeFile(home.programFolder() + "/zindo.set", set));
    QVERIFY(splash.StartUP());
    const std::unique_ptr<AppWindows> windows = splash.takeWindows();
    frmEdit* main = windows->main();
    QCOMPARE(main->outerHeight(), height);
    const QRect screen = main->screen()->geometry();
    const int expectedLeft = centred ? screen.width() * 15 / 2 - MainGeometry::kOuterWidth / 2 : 900;
    QVERIFY2(qAbs(main->leftTwips() - expectedLeft) <= 15, qPrintable(QString::number(main->leftTwips())));
    if (!centred)
        QVERIFY(qAbs(main->topTwips() - 1500) <= 15);
    else if (set.isEmpty() || set.count('\n') == 3)
        QVERIFY(qAbs(main->topTwips() - (screen.height() * 15 / 2 - height / 2)) <= 15);
}

void TestStartUp::damagedIniEndsStartUp() {
    Start s;
    auto& [home, dialogs, app, splash] = s;
    QVERIFY(writeFile(home.programFolder() + "/zindo.ini", QByteArray()));
    QVERIFY(!splash.StartUP());
    QCOMPARE(dialogs.messages, QStringList{"ini file is corrupted.\rPlease restart"});
    QCOMPARE(splash.progressValues(), std::vector<int>{2});
    QVERIFY(!splash.takeWindows());
    QVERIFY(!QFile::exists(home.programFolder() + "/zindo.ini"));
    QVERIFY(!QFile::exists(home.programFolder() + "/roster.mdb"));
    QVERIFY(QGuiApplication::overrideCursor() == nullptr);
}

void TestStartUp::unwritableSettingsDoNotStopStartUp() {
    Start s;
    auto& [home, dialogs, app, splash] = s;
    QVERIFY(QDir(home.programFolder()).mkdir("zindo.ini"));
    QVERIFY(QDir(home.programFolder()).mkdir("zindo.set"));
    QVERIFY(splash.StartUP());
    QCOMPARE(dialogs.messages.size(), 1);
    QVERIFY(dialogs.messages[0].contains("could not save its settings"));
    const std::unique_ptr<AppWindows> windows = splash.takeWindows();
    frmEdit* main = windows->main();
    QVERIFY(main->isVisible());
    main->ExitEdit(); // the settings and the placement cannot be written either: not told again
    QVERIFY(ProgramEnd::ended());
    // One message over the whole run, and none claims that the program goes on while it ends.
    QCOMPARE(dialogs.messages.size(), 1);
    QVERIFY2(!dialogs.messages[0].contains("goes on"), qPrintable(dialogs.messages[0]));
    QVERIFY(dialogs.messages[0].contains("will not be kept"));
}

void TestStartUp::closeWhileRelocatingDoesNotExit() {
    Start s;
    auto& [home, dialogs, app, splash] = s;
    QVERIFY(splash.StartUP());
    const std::unique_ptr<AppWindows> windows = splash.takeWindows();
    frmEdit* main = windows->main();
    app.settings.Relocating = -1;
    main->close();
    QVERIFY(!main->isVisible());
    QVERIFY(!ProgramEnd::ended());
    QVERIFY(!QFile::exists(home.programFolder() + "/zindo.set"));
    // Without the flag a close request is the orderly end.
    app.settings.Relocating = 0;
    main->show();
    main->close();
    QVERIFY(ProgramEnd::ended());
    QVERIFY(QFile::exists(home.programFolder() + "/zindo.set"));
}

// A start while another copy of Zindo has the data folder says so once, and the program starts all the same.
void TestStartUp::secondCopyIsToldOnce() {
    Start s;
    auto& [home, dialogs, app, splash] = s;
    QVERIFY(splash.StartUP()); // the first copy runs on, holding the data folder's lock
    QVERIFY(app.dataLock.held());

    ScriptedDialogs secondDialogs;
    AppContext second{secondDialogs, home.programFolder()};
    frmSplash secondSplash{second};
    QVERIFY(secondSplash.StartUP());
    QCOMPARE(secondDialogs.messages,
             QStringList{QString("Another copy of Zindo already has the data file %1 open.\rBoth copies can change "
                                 "the same people, and the automatic backup is not made while the other copy runs. "
                                 "Close one of them.")
                             .arg(second.dataFile())});
    const std::unique_ptr<AppWindows> windows = secondSplash.takeWindows();
    frmEdit* main = windows->main();
    QVERIFY(main && main->isVisible());
    QVERIFY2(secondDialogs.allDone(), qPrintable(secondDialogs.report()));
}

// A data folder that cannot be written is told once, at start, in plain words; the people are still shown. Root
// may write anywhere, so as root this case runs again as a normal user.
void TestStartUp::readOnlyDataFolderIsToldOnce() {
    if (::geteuid() == 0) {
        const NormalUserRun run = runAsNormalUser(QTest::currentTestFunction());
        QVERIFY2(run.ok, qPrintable(run.output));
        return;
    }
    Start s;
    auto& [home, dialogs, app, splash] = s;
    QVERIFY(splash.StartUP()); // the first start makes the files
    splash.takeWindows().reset();
    app.dataLock.release();
    const QString folder = home.programFolder();
    QVERIFY(QFile::setPermissions(folder + "/roster.mdb", QFile::ReadOwner | QFile::ReadUser));
    QVERIFY(QFile::setPermissions(folder, QFile::ReadOwner | QFile::ExeOwner | QFile::ReadUser | QFile::ExeUser));

    ScriptedDialogs secondDialogs;
    AppContext second{secondDialogs, folder};
    frmSplash secondSplash{second};
    const bool started = secondSplash.StartUP();
    QFile::setPermissions(folder, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    QVERIFY(started);
    QCOMPARE(secondDialogs.messages,
             QStringList{QString("The data folder %1 cannot be written, so Zindo shows the people but cannot keep any "
                                 "change to them.\rLet Zindo write to that folder and start it again to make changes.")
                             .arg(folder)});
    QVERIFY(secondSplash.takeWindows()->main()->isVisible());
}

void TestStartUp::shutdownSignalEndsAsTheExitButton_data() {
    QTest::addColumn<int>("signal");
    QTest::newRow("SIGTERM, a logout or shutdown") << SIGTERM;
    QTest::newRow("SIGHUP, the session gone") << SIGHUP;
    QTest::newRow("SIGINT, Ctrl+C") << SIGINT;
    QTest::newRow("the desktop's request to save first") << 0;
}

// A signal that ends the program from outside stores what is typed and saves the placement, as the exit button
// does; the desktop's request to save before the session ends does both and the program goes on.
void TestStartUp::shutdownSignalEndsAsTheExitButton() {
    QFETCH(int, signal);
    Start s;
    auto& [home, dialogs, app, splash] = s;
    const QString file = home.programFolder() + "/roster.mdb";
    createEmptyDataFile(file);
    {
        DataConnection conn(file);
        addPerson(conn, {{Col::LAST_NAME, "Smith"}});
    }
    QVERIFY(splash.StartUP());
    const std::unique_ptr<AppWindows> windows = splash.takeWindows();
    ShutdownRequests shutdown(app);
    frmEdit* main = windows->main();
    QVERIFY(QTest::qWaitForWindowExposed(main));
    auto* last = main->findChild<QLineEdit*>("Text2");
    last->selectAll();
    QTest::keyClicks(last, "Typed");
    QVERIFY(!QFile::exists(home.programFolder() + "/zindo.set"));

    if (signal != 0) {
        QCOMPARE(::raise(signal), 0);
        QTRY_VERIFY(ProgramEnd::ended());
        QCOMPARE(ProgramEnd::exitCode(), 0);
        QVERIFY(!main->isVisible());
    } else {
        windows->commitBeforeSessionEnd();
        QVERIFY(!ProgramEnd::ended());
        QVERIFY(main->isVisible());
    }
    QVERIFY(QFile::exists(home.programFolder() + "/zindo.set"));
    DataConnection conn(file, DataConnection::Mode::ReadOnly);
    QCOMPARE(conn.db().execAndGet("SELECT LAST_NAME FROM Data").getString(), std::string("Typed"));
    QVERIFY2(dialogs.shown.isEmpty(), qPrintable(dialogs.shown.join('\n')));
}

void TestStartUp::noDataFileThereAsksFirst_data() {
    QTest::addColumn<bool>("folderThere");
    QTest::addColumn<bool>("usedBefore");     // zindo.set is there
    QTest::addColumn<QStringList>("answers"); // "prompt part|choice", in the order asked
    QTest::addColumn<bool>("started");
    QTest::addColumn<bool>("chooseFirst"); // the configuration window comes first, and is closed
    QTest::addColumn<QString>("fileIn");   // where the data file is made: the "disk", the "program" folder, none
    const QString disk = QStringLiteral("holds no data file and no automatic backup, though Zindo used it before");
    // An empty mount point: the disk that holds the data file is not connected.
    QTest::newRow("empty mount point: make an empty file")
        << true << true << QStringList{disk + "|Make an empty file"} << true << false << "disk";
    QTest::newRow("empty mount point: another folder, then an empty file")
        << true << true << QStringList{disk + "|Choose another folder", disk + "|Make an empty file"} << true << true
        << "disk";
    QTest::newRow("empty mount point: leave")
        << true << true << QStringList{disk + "|Leave Zindo"} << false << false << "";
    // A new folder never used: its first file is made without a question.
    QTest::newRow("never used") << true << false << QStringList{} << true << false << "disk";
    // The folder the settings name is gone: the configuration window, which falls back to the program folder.
    QTest::newRow("folder missing: another folder")
        << false << true << QStringList{"Zindo has no data file it can use in|Choose another folder"} << true << true
        << "program";
    QTest::newRow("folder missing: leave")
        << false << true << QStringList{"Zindo has no data file it can use in|Leave Zindo"} << false << false << "";
}

// A data folder with no data file, though an earlier run used it, may be a disk that is not connected: the start
// asks before it makes an empty file there. A folder that is gone offers the configuration window. The start
// never ends unless the user chooses to leave.
void TestStartUp::noDataFileThereAsksFirst() {
    QFETCH(bool, folderThere);
    QFETCH(bool, usedBefore);
    QFETCH(QStringList, answers);
    QFETCH(bool, started);
    QFETCH(bool, chooseFirst);
    QFETCH(QString, fileIn);
    Start s;
    auto& [home, dialogs, app, splash] = s;
    const QString program = home.programFolder();
    const QString disk = QDir::cleanPath(home.path() + "/disk");
    if (folderThere)
        QVERIFY(QDir().mkpath(disk));
    QVERIFY(writeFile(program + "/zindo.ini", "Me\r\n 0 \r\n" + disk.toUtf8() + "\r\n\r\n\r\n\r\n"));
    if (usedBefore)
        QVERIFY(writeFile(program + "/zindo.set", " 0 \r\n 0 \r\n 0 \r\n"));
    for (const QString& answer : answers)
        dialogs.expectChoice(answer.section('|', 0, 0), answer.section('|', 1));

    QCOMPARE(splash.StartUP(), started);
    std::unique_ptr<AppWindows> windows = splash.takeWindows();
    if (started && chooseFirst) {
        QVERIFY(windows && !windows->main());
        QVERIFY(windows->configuration() && windows->configuration()->isVisible());
        QVERIFY(!QFile::exists(disk + "/roster.mdb"));
        windows->configuration()->ExitArea(); // closed without a folder picked: the start goes on
    }
    QVERIFY2(dialogs.allDone(), qPrintable(dialogs.report()));
    QVERIFY(!ProgramEnd::ended());
    if (started) {
        QVERIFY(windows->main() && windows->main()->isVisible());
        QCOMPARE(windows->main()->Data1().databaseName(), (fileIn == "disk" ? disk : program) + "/roster.mdb");
    }
    QCOMPARE(QFile::exists(disk + "/roster.mdb"), fileIn == "disk");
    QCOMPARE(QFile::exists(program + "/roster.mdb"), fileIn == "program");
}

void TestStartUp::unusableFolderLineIsTold_data() {
    QTest::addColumn<QByteArray>("ini");
    QTest::addColumn<QString>("answer"); // the choice made; empty: no question
    QTest::addColumn<bool>("started");
    QTest::addColumn<bool>("chooseFirst");
    QTest::newRow("an empty line: the program folder")
        << QByteArray("Me\r\n 0 \r\n\r\n\r\n\r\n\r\n") << "Use the program folder" << true << false;
    QTest::newRow("a relative path: another folder")
        << QByteArray("Me\r\n 0 \r\ndata\\people\r\n\r\n\r\n\r\n") << "Choose another folder" << true << true;
    QTest::newRow("a relative path: leave")
        << QByteArray("Me\r\n 0 \r\nroster\r\n\r\n\r\n\r\n") << "Leave Zindo" << false << false;
    // As the settings file's rules have it: no folder line at all is the program folder.
    QTest::newRow("a name line only: no question") << QByteArray("Me\r\n") << "" << true << false;
}

// A data folder line that names no folder Zindo can use is told, with the choice, before any data file is made:
// never a new empty file in the program folder in silence.
void TestStartUp::unusableFolderLineIsTold() {
    QFETCH(QByteArray, ini);
    QFETCH(QString, answer);
    QFETCH(bool, started);
    QFETCH(bool, chooseFirst);
    Start s;
    auto& [home, dialogs, app, splash] = s;
    const QString program = home.programFolder();
    QVERIFY(writeFile(program + "/zindo.ini", ini));
    if (!answer.isEmpty())
        dialogs.expectChoice(QStringLiteral("which is not the full path of a folder"), answer);
    QCOMPARE(splash.StartUP(), started);
    std::unique_ptr<AppWindows> windows = splash.takeWindows();
    if (started && chooseFirst) {
        QVERIFY(windows && !windows->main());
        QVERIFY(windows->configuration() && windows->configuration()->isVisible());
        QVERIFY(!QFile::exists(program + "/roster.mdb"));
        windows->configuration()->ExitArea();
    }
    QVERIFY2(dialogs.allDone(), qPrintable(dialogs.report()));
    QCOMPARE(QFile::exists(program + "/roster.mdb"), started);
    if (started)
        QVERIFY(windows->main() && windows->main()->isVisible());
}

QTEST_MAIN(TestStartUp)
#include "tst_start_up.moc"
