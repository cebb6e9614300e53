// SPDX-License-Identifier: GPL-3.0-or-later
// A new data file made at start-up: the user is asked before a damaged file is replaced, and a file that cannot
// be made ends the program in plain words.
#include "core/data_file/create_file.h"
#include "core/db/data_connection.h"
#include "support/file_fixture.h"
#include "support/normal_user.h"
#include "support/scripted_dialogs.h"
#include "support/temp_data_file.h"

#include <csignal>
#include <memory>

#include <sys/resource.h>
#include <unistd.h>

#include <QDir>
#include <QFile>
#include <QTest>

#include <SQLiteCpp/Database.h>

class TestCreateFile : public DataFileTest {
    Q_OBJECT
private slots:
    void createFileReplaceQuestion();
    void createFileRefusedEnds();
    void createFileFailureLeavesNoFile();
    void createFileWriteErrorInPlainWords();
    void createFileWhereTheFolderIsWrong_data();
    void createFileWhereTheFolderIsWrong();
    void createFileInAnUnwritableFolder();
};

void TestCreateFile::createFileReplaceQuestion() {
    QFile::remove(m_path);
    QVERIFY(writeFile(m_path, "not a data file"));
    ScriptedDialogs dialogs;
    dialogs.expectYesNo(QStringLiteral("Replace the corrupt data file\r") + m_path + " ?", true);
    QVERIFY(CreateFile(m_path, dialogs));
    QVERIFY2(dialogs.allDone(), qPrintable(dialogs.report()));
    QVERIFY(dialogs.shown.first().startsWith("yesno|Overwrite file|"));
    DataConnection conn(m_path);
    QCOMPARE(conn.db().execAndGet("SELECT count(*) FROM Data").getInt(), 0);
    // The damaged file was kept aside, unchanged.
    const QStringList kept = QDir(m_file->folder()).entryList({"roster.damaged-*.mdb"});
    QCOMPARE(kept.size(), 1);
    QFile keptFile(QDir(m_file->folder()).filePath(kept.first()));
    QVERIFY(keptFile.open(QIODevice::ReadOnly));
    QCOMPARE(keptFile.readAll(), QByteArray("not a data file"));
}

void TestCreateFile::createFileRefusedEnds() {
    const QByteArray before = readFile(m_path);
    QVERIFY(!before.isEmpty());
    ScriptedDialogs dialogs;
    dialogs.expectYesNo("Replace the corrupt data file", false);
    QVERIFY(!CreateFile(m_path, dialogs));
    QCOMPARE(dialogs.messages, QStringList{"File needs to be recreated, exiting..."});
    QFile f(m_path);
    QVERIFY(f.open(QIODevice::ReadOnly));
    QCOMPARE(f.readAll(), before); // no file touched
    QCOMPARE(QDir(m_file->folder()).entryList({"roster.damaged-*"}).size(), 0);
}

void TestCreateFile::createFileFailureLeavesNoFile() {
    // The new file cannot be made (a folder stands where it is built): the user is told, and no half-made file
    // is left.
    ScriptedDialogs dialogs;
    const QString path = QDir(m_file->folder()).filePath("roster-two.mdb");
    QVERIFY(QDir().mkpath(path + ".new/inside"));
    QVERIFY(!CreateFile(path, dialogs));
    QCOMPARE(dialogs.messages.size(), 1);
    QVERIFY2(dialogs.messages[0].contains("could not be created"), qPrintable(dialogs.messages[0]));
    QVERIFY(!QFile::exists(path));
}

// A write that fails while the new file is made (here a limit on the size of a file, as a full disk or a quota
// would) is told in the user's words, not in SQLite's.
void TestCreateFile::createFileWriteErrorInPlainWords() {
    ScriptedDialogs dialogs;
    const QString path = QDir(m_file->folder()).filePath("roster-two.mdb");
    rlimit before{};
    QCOMPARE(::getrlimit(RLIMIT_FSIZE, &before), 0);
    const auto oldHandler = std::signal(SIGXFSZ, SIG_IGN);
    rlimit small = before;
    small.rlim_cur = 4096;
    QCOMPARE(::setrlimit(RLIMIT_FSIZE, &small), 0);
    const bool made = CreateFile(path, dialogs);
    ::setrlimit(RLIMIT_FSIZE, &before);
    std::signal(SIGXFSZ, oldHandler);
    QVERIFY(!made);
    QCOMPARE(dialogs.messages.size(), 1);
    QVERIFY2(dialogs.messages[0].contains("could not be created: the disk could not be read or written."),
             qPrintable(dialogs.messages[0]));
    QVERIFY2(!dialogs.messages[0].contains("I/O"), qPrintable(dialogs.messages[0]));
    QVERIFY(!QFile::exists(path));
}

void TestCreateFile::createFileWhereTheFolderIsWrong_data() {
    QTest::addColumn<bool>("fileInItsPlace");
    QTest::addColumn<QString>("says");
    QTest::newRow("no such folder") << false << "does not exist";
    QTest::newRow("a file where the folder belongs") << true << "is a file, not a folder";
}

// A data folder that is missing or is a file is told in the user's words, with what happens next.
void TestCreateFile::createFileWhereTheFolderIsWrong() {
    QFETCH(bool, fileInItsPlace);
    QFETCH(QString, says);
    const QString folder = QDir(m_file->folder()).filePath("people");
    if (fileInItsPlace)
        QVERIFY(writeFile(folder, "not a folder"));
    ScriptedDialogs dialogs;
    const QString path = folder + "/roster.mdb";
    QVERIFY(!CreateFile(path, dialogs));
    QCOMPARE(dialogs.messages.size(), 1);
    QCOMPARE(dialogs.messages[0], QString("The data folder %1 %2, so no data file can be made there.\rIf it is on "
                                          "a disk that is not connected, connect the disk and start Zindo again, or "
                                          "choose another folder.")
                                      .arg(folder, says));
    QVERIFY(!QFile::exists(path));
}

// A data folder the user may not write to is said as such, with what happens next, not as a file of another name
// that could not be opened.
void TestCreateFile::createFileInAnUnwritableFolder() {
    if (::geteuid() == 0) {
        const NormalUserRun run = runAsNormalUser(QTest::currentTestFunction());
        QVERIFY2(run.ok, qPrintable(run.output));
        return;
    }
    const QString folder = QDir(m_file->folder()).filePath("people");
    QVERIFY(QDir().mkpath(folder));
    QVERIFY(QFile::setPermissions(folder, QFile::ReadOwner | QFile::ExeOwner));
    ScriptedDialogs dialogs;
    const bool made = CreateFile(folder + "/roster.mdb", dialogs);
    QFile::setPermissions(folder, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    QVERIFY(!made);
    QCOMPARE(dialogs.messages, QStringList{QString("The folder %1 cannot be written, so the data file %1/roster.mdb "
                                                   "could not be created there.\rZindo cannot go on without a data "
                                                   "file.")
                                               .arg(folder)});
}

QTEST_GUILESS_MAIN(TestCreateFile)
#include "tst_create_file.moc"
