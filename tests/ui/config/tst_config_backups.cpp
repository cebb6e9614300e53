// SPDX-License-Identifier: GPL-3.0-or-later
// The backups in the configuration window: one line each (date, size, people), a damaged one named and never
// restored, and a restore that closes the main window, keeps the data file aside, tells where, and opens the main
// window again on the restored file.
#include "core/db/count_people.h"
#include "program.h"

#include <QFile>
#include <QListWidget>
#include <QPushButton>

class TestConfigBackups : public QObject {
    Q_OBJECT
private slots:
    void restoreTheNewestBackup();
    void damagedBackupNamed();
    void openFolderWithoutAFileManager();
    void backupsKeptFromTheSettings_data();
    void backupsKeptFromTheSettings();
};

void TestConfigBackups::restoreTheNewestBackup() {
    Program p;
    QVERIFY(p.start(3));
    const QString data = p.app.dataFile();
    {
        DataConnection conn(data);
        addNumberedPeople(conn, 2);
    }
    p.windows->showConfiguration();
    auto* list = p.c<QListWidget>("BackupList");
    QCOMPARE(list->count(), 1);
    QVERIFY2(list->item(0)->text().endsWith("3 people"), qPrintable(list->item(0)->text()));
    QVERIFY(p.c<QPushButton>("OpenBackupFolder")->isEnabled());
    list->setCurrentRow(0);
    p.dialogs.expectYesNo("in the place of the data file", true);
    QTest::mouseClick(p.c<QPushButton>("RestoreBackup"), Qt::LeftButton);
    QVERIFY2(p.dialogs.allDone(), qPrintable(p.dialogs.report()));
    const QStringList kept = QDir(p.home.programFolder()).entryList({"roster.before-restore-*.mdb"});
    QCOMPARE(kept.size(), 1);
    QCOMPARE(CountPeople(p.home.programFolder() + "/" + kept[0]), 5);
    QCOMPARE(p.dialogs.messages.size(), 1);
    QVERIFY2(p.dialogs.messages[0].contains(kept[0]), qPrintable(p.dialogs.messages[0]));
    QCOMPARE(CountPeople(data), 3);
    QVERIFY(p.main());
    QCOMPARE(p.main()->state().TotalCount, 3);
}

void TestConfigBackups::damagedBackupNamed() {
    Program p;
    QVERIFY(p.start(3));
    const QString damaged = p.home.programFolder() + "/rostback-2026-11-30-090000.mdb";
    {
        QFile f(damaged);
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write(QByteArray(8192, 'x'));
    }
    p.windows->showConfiguration();
    auto* list = p.c<QListWidget>("BackupList");
    QCOMPARE(list->count(), 2);
    QVERIFY2(list->item(1)->text().contains("damaged"), qPrintable(list->item(1)->text()));
    list->setCurrentRow(1);
    QTest::mouseClick(p.c<QPushButton>("RestoreBackup"), Qt::LeftButton);
    QVERIFY2(p.dialogs.allDone(), qPrintable(p.dialogs.report()));
    QCOMPARE(p.dialogs.messages.size(), 1);
    QVERIFY2(p.dialogs.messages[0].contains(damaged), qPrintable(p.dialogs.messages[0]));
    QCOMPARE(CountPeople(p.app.dataFile()), 3);
}

// The offscreen desktop has no program to show folders: the button tells where the backups are.
void TestConfigBackups::openFolderWithoutAFileManager() {
    Program p;
    QVERIFY(p.start(1));
    p.windows->showConfiguration();
    QTest::mouseClick(p.c<QPushButton>("OpenBackupFolder"), Qt::LeftButton);
    QVERIFY2(p.dialogs.allDone(), qPrintable(p.dialogs.report()));
    QCOMPARE(p.dialogs.messages.size(), 1);
    QVERIFY2(p.dialogs.messages[0].contains(QDir::toNativeSeparators(p.home.programFolder())),
             qPrintable(p.dialogs.messages[0]));
}

void TestConfigBackups::backupsKeptFromTheSettings_data() {
    QTest::addColumn<QByteArray>("line"); // after the six of zindo.ini
    QTest::addColumn<int>("dated");
    QTest::newRow("no line: seven kept") << QByteArray() << 1;
    QTest::newRow("BackupsKept=1") << QByteArray("BackupsKept=1\r\n") << 0;
}

// The start keeps as many backups as zindo.ini says: the one found there is dated, or replaced.
void TestConfigBackups::backupsKeptFromTheSettings() {
    QFETCH(QByteArray, line);
    QFETCH(int, dated);
    Program p;
    const QString program = p.home.programFolder();
    QVERIFY(QDir().mkpath(program));
    {
        QFile ini(program + "/zindo.ini");
        QVERIFY(ini.open(QIODevice::WriteOnly));
        ini.write("Me\r\n0\r\n" + program.toUtf8() + "\r\n\r\n\r\n\r\n" + line);
    }
    createEmptyDataFile(program + "/rostback.mdb");
    QVERIFY(p.start(3));
    QCOMPARE(QDir(program).entryList({"rostback-*.mdb"}).size(), dated);
    QCOMPARE(CountPeople(program + "/rostback.mdb"), 3);
}

QTEST_MAIN(TestConfigBackups)
#include "tst_config_backups.moc"
