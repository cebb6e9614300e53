// A new data file made at start-up: the user is asked before a damaged file is replaced, and a file that cannot
// be made ends the program in plain words.
#include "core/data_file/create_file.h"
#include "core/db/data_connection.h"
#include "support/file_fixture.h"
#include "support/scripted_dialogs.h"
#include "support/temp_data_file.h"

#include <memory>

#include <QDir>
#include <QFile>
#include <QTest>

#include <SQLiteCpp/Database.h>

class TestCreateFile : public QObject {
    Q_OBJECT
private slots:
    void init();
    void cleanup();
    void createFileReplaceQuestion();
    void createFileRefusedEnds();
    void createFileFailureLeavesNoFile();

private:
    std::unique_ptr<TempDataFile> m_file;
    QString m_path;
};

void TestCreateFile::init() {
    m_file = std::make_unique<TempDataFile>();
    QVERIFY2(m_file->ok(), m_file->error());
    m_path = m_file->path();
}

void TestCreateFile::cleanup() {
    m_file.reset();
}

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
    // The folder does not exist: the user is told, and no half-made file is left.
    ScriptedDialogs dialogs;
    const QString path = QDir(m_file->folder()).filePath("missing-folder/roster.mdb");
    QVERIFY(!CreateFile(path, dialogs));
    QCOMPARE(dialogs.messages.size(), 1);
    QVERIFY2(dialogs.messages[0].contains("could not be created"), qPrintable(dialogs.messages[0]));
    QVERIFY(!QFile::exists(path));
}

QTEST_GUILESS_MAIN(TestCreateFile)
#include "tst_create_file.moc"
