// SPDX-License-Identifier: GPL-3.0-or-later
// A second copy of the program: the lock on roster.ldb keeps it from compacting, rotating or repairing the data
// files that the first copy has open.
#include "core/db/count_people.h"
#include "core/db/data_connection.h"
#include "data_file_fixtures.h"
#include "start_up_fixtures.h"
#include "support/file_fixture.h"
#include "support/people_fixture.h"

#include <optional>

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QProcessEnvironment>
#include <QScopeGuard>
#include <QTemporaryDir>
#include <QTest>

class TestLock : public QObject {
    Q_OBJECT
private slots:
    void secondCopyLeavesFilesAlone();
    void damagedWhileAnotherCopyRuns();
    void lockIsExclusiveAndGivenUp();
    void lockWithoutItsFile_data();
    void lockWithoutItsFile();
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

void TestLock::lockWithoutItsFile_data() {
    QTest::addColumn<bool>("lockFileIsFolder"); // else another user's read-only file (the test's own as non-root)
    QTest::addColumn<int>("folderMode");
    QTest::addColumn<bool>("damaged");
    // The folder's own lock keeps the copies apart: the start compacts and rotates as always.
    QTest::newRow("roster.ldb is a folder") << true << 0777 << false;
    QTest::newRow("roster.ldb is another user's read-only file") << false << 0777 << false;
    // Not even the folder can be locked (it cannot be read, only entered): nothing changes, and the user is told.
    QTest::newRow("folder cannot be locked") << true << 0333 << false;
    QTest::newRow("folder cannot be locked, data file damaged") << true << 0333 << true;
}

void TestLock::lockWithoutItsFile() {
    QFETCH(bool, lockFileIsFolder);
    QFETCH(int, folderMode);
    QFETCH(bool, damaged);
    QTemporaryDir dir;
    const QString folder = dir.filePath("data"), data = folder + "/roster.mdb", lockFile = folder + "/roster.ldb";
    QVERIFY(QDir(dir.path()).mkdir("data"));
    if (damaged)
        QVERIFY(writeFile(data, randomBytes(8192, 5)));
    else
        QVERIFY(makePeopleFile(data, kPeople));
    if (lockFileIsFolder) {
        QVERIFY(QDir(folder).mkdir("roster.ldb"));
    } else {
        QVERIFY(writeFile(lockFile, QByteArray()));
        QVERIFY(setFileMode(lockFile, 0444));
    }
    const QByteArray before = readFile(data);
    const QString identity = fileIdentity(data);
    // The start runs as a user who may not write to the lock file (see startHelperAsUnprivileged).
    const auto restore =
        qScopeGuard([&] { QFile::setPermissions(folder, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner); });
    QVERIFY(setFileMode(data, 0666));
    QVERIFY(setFileMode(dir.path(), 0711));
    QVERIFY(setFileMode(folder, folderMode));

    QProcess first;
    first.setProcessEnvironment([] {
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert("ZINDO_TEST_PAUSE_AFTER", "end");
        return env;
    }());
    startHelperAsUnprivileged(first, folder);
    QByteArray seen;
    QVERIFY2(waitForOutput(first, "paused", seen), seen.constData());
    const QString out = QString::fromLocal8Bit(seen);
    if (folderMode == 0777) {
        QVERIFY2(out == "prepared\npaused\n", qPrintable(out)); // nothing to tell
        QVERIFY(QFile::exists(folder + "/rostback.mdb"));
        QVERIFY(fileIdentity(data) != identity); // compacted
        QCOMPARE(peopleIn(data), kPeople);
        // A second copy finds the folder taken, also where it could use roster.ldb itself.
        const QString compacted = fileIdentity(data);
        const auto second = startUp(folder);
        QVERIFY(second->ok);
        QCOMPARE(second->lockState, DataFileLock::State::HeldByOther);
        QCOMPARE(fileIdentity(data), compacted);
    } else {
        QCOMPARE(out.count("message:"), 1);
        const QString because = "Zindo could not lock the data folder " + folder + " (Zindo may not read it)";
        const QString told = damaged ? "message: The data file " + data +
                                           " is missing or damaged, and Zindo could not lock its "
                                           "folder " +
                                           folder + " (Zindo may not read it), so it changed nothing."
                                     : "message: " + because +
                                           ", so it cannot keep another copy of Zindo from changing the same "
                                           "files.\rThe data file was not compacted, and no automatic backup was made "
                                           "at this start.";
        QVERIFY2(out.contains(told), qPrintable(out));
        QVERIFY2(out.contains(damaged ? "ended" : "prepared"), qPrintable(out));
        QCOMPARE(fileIdentity(data), identity);
        QCOMPARE(readFile(data), before);
        QVERIFY(!QFile::exists(folder + "/rostback.mdb"));
    }
    first.kill();
    QVERIFY(first.waitForFinished(30000));
    QCOMPARE(QFileInfo(lockFile).isDir(), lockFileIsFolder); // never ours to remove
}

QTEST_GUILESS_MAIN(TestLock)
#include "tst_lock.moc"
