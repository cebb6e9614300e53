// A second copy of the program: the lock on roster.ldb keeps it from compacting, rotating or repairing the data
// files that the first copy has open.
#include "core/db/count_people.h"
#include "core/db/data_connection.h"
#include "data_file_fixtures.h"
#include "start_up_fixtures.h"
#include "support/file_fixture.h"
#include "support/people_fixture.h"

#include <optional>

#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

class TestLock : public QObject {
    Q_OBJECT
private slots:
    void secondCopyLeavesFilesAlone();
    void damagedWhileAnotherCopyRuns();
    void lockIsExclusiveAndGivenUp();
};

void TestLock::secondCopyLeavesFilesAlone() {
    QTemporaryDir dir;
    const QString data = dir.filePath("roster.mdb"), backup = dir.filePath("rostback.mdb");
    QVERIFY(makePeopleFile(data, kPeople));
    QVERIFY(makePeopleFile(backup, kBackupPeople, "Back"));

    // The first copy has started and runs on, holding the lock.
    QProcess first;
    startHelper(first, dir.path(), "end");
    QByteArray seen;
    QVERIFY2(waitForOutput(first, "paused", seen), seen.constData());
    QVERIFY(seen.contains("prepared"));
    std::optional<DataConnection> firstsConnection(std::in_place, data); // the first copy's open data file
    const QString identity = fileIdentity(data);
    const QByteArray backupBefore = readFile(backup);

    const auto second = startUp(dir.path());
    QVERIFY(second->ok);
    QCOMPARE(second->lockState, DataFileLock::State::HeldByOther);
    QCOMPARE(second->dialogs.shown, QStringList{});
    QCOMPARE(second->progress, plainStartProgress);
    QCOMPARE(fileIdentity(data), identity);   // not compacted
    QCOMPARE(readFile(backup), backupBefore); // not rotated
    QVERIFY(!QFile::exists(dir.filePath("rosttemp.mdb")));

    // What the first copy stores still lands in the data file.
    addPerson(*firstsConnection, {{Col::LAST_NAME, QStringLiteral("Stored by the first copy")}});
    QCOMPARE(CountPeople(data), kPeople + 1);

    first.kill();
    QVERIFY(first.waitForFinished(30000));
    firstsConnection.reset(); // it went with the first copy
    const auto third = startUp(dir.path());
    QCOMPARE(third->lockState, DataFileLock::State::Held);
    QCOMPARE(CountPeople(data), kPeople + 1);
    QVERIFY(fileIdentity(data) != identity); // compacted this time
}

void TestLock::damagedWhileAnotherCopyRuns() {
    QTemporaryDir dir;
    const QString data = dir.filePath("roster.mdb");
    QVERIFY(writeFile(data, randomBytes(8192, 3)));
    QVERIFY(makePeopleFile(dir.filePath("rostback.mdb"), kBackupPeople, "Back"));
    DataFileLock other;
    QCOMPARE(other.acquire(dir.path()), DataFileLock::State::Held);

    const auto s = startUp(dir.path());
    QVERIFY(!s->ok); // the program ends
    QCOMPARE(s->dialogs.messages.size(), 1);
    QVERIFY2(s->dialogs.messages[0].contains("another copy of Zindo is using its folder"),
             qPrintable(s->dialogs.messages[0]));
    QCOMPARE(readFile(data), randomBytes(8192, 3)); // nothing touched
    QCOMPARE(folderListing(dir.path()), sorted((QStringList{"roster.ldb", "roster.mdb", "rostback.mdb"})));
}

void TestLock::lockIsExclusiveAndGivenUp() {
    QTemporaryDir dir;
    DataFileLock a, b;
    QCOMPARE(a.acquire(dir.path()), DataFileLock::State::Held);
    QCOMPARE(a.acquire(dir.path()), DataFileLock::State::Held); // asking again changes nothing
    QCOMPARE(b.acquire(dir.path()), DataFileLock::State::HeldByOther);
    QVERIFY(QFile::exists(dir.filePath("roster.ldb")));
    a.release();
    QVERIFY(!QFile::exists(dir.filePath("roster.ldb")));
    QCOMPARE(b.acquire(dir.path()), DataFileLock::State::Held);
    QCOMPARE(a.acquire(dir.path()), DataFileLock::State::HeldByOther);
    QCOMPARE(a.acquire(dir.filePath("no-such-folder")), DataFileLock::State::Unavailable);
}

QTEST_GUILESS_MAIN(TestLock)
#include "tst_lock.moc"
