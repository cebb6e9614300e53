// SPDX-License-Identifier: GPL-3.0-or-later
// The data file at start-up: a healthy start with its compaction and backup rotation, the first start, what an
// earlier start left behind, a compaction block that fails, is interrupted or is killed half-way, another program
// that has the data file open, and CountPeople.
#include "core/app/paths.h"
#include "core/db/count_people.h"
#include "core/db/data_connection.h"
#include "core/db/data_error.h"
#include "core/db/schema.h"
#include "data_file_fixtures.h"
#include "start_up_fixtures.h"
#include "support/file_fixture.h"
#include "support/people_fixture.h"

#include <optional>

#include <fcntl.h>
#include <unistd.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>

#include <SQLiteCpp/Database.h>

namespace {
// Thrown by a test's step hook: the preparation stops there as if the program had been killed.
struct SimulatedCrash {};

// Waits (with a generous guard) until process pid sleeps in an open that waits for the holder of a lease.
bool waitsForLease(qint64 pid) {
    for (int i = 0; i < 3000; ++i) {
        QFile wchan(QStringLiteral("/proc/%1/wchan").arg(pid));
        if (wchan.open(QIODevice::ReadOnly) && wchan.readAll() == "__break_lease")
            return true;
        QTest::qSleep(10);
    }
    return false;
}

enum Holder { WriterHere, ReservedHere, ToolWriting, ToolOpen, ToolOpensDuringCompaction, ToolInWalMode };

// Whether the file system of folder grants a write lease to this process (some do not, e.g. network file systems);
// nothing when the probe file cannot be made, so that a failing folder is not taken for one without leases.
std::optional<bool> leasesGranted(const QString& folder) {
    const QByteArray probe = QFile::encodeName(folder + QStringLiteral("/lease-probe"));
    if (!writeFile(QString::fromLocal8Bit(probe), QByteArray()))
        return std::nullopt;
    const int fd = ::open(probe.constData(), O_RDONLY);
    bool granted = false;
#ifdef F_SETLEASE
    if (fd >= 0 && ::fcntl(fd, F_SETLEASE, F_WRLCK) == 0) {
        granted = true;
        ::fcntl(fd, F_SETLEASE, F_UNLCK);
    }
#endif
    if (fd >= 0)
        ::close(fd);
    QFile::remove(QString::fromLocal8Bit(probe));
    return granted;
}
} // namespace

class TestPreparation : public QObject {
    Q_OBJECT
private slots:
    void healthyStartRotatesBackup();
    void overlongValueIsNoDamage();
    void firstStartCreatesFile();
    void leftoverTemp_data();
    void leftoverTemp();
    void orphanJournalIsSetAside();
    void leftoverLogIsMerged_data();
    void leftoverLogIsMerged();
    void logIsLeftWhileAnotherCopyRuns();
    void strayLogIsSetAside_data();
    void strayLogIsSetAside();
    void journalWithNothingToRollBack_data();
    void journalWithNothingToRollBack();
    void fileModeIsKept_data();
    void fileModeIsKept();
    void onlyNewestLeftoverIsKept_data();
    void onlyNewestLeftoverIsKept();
    void failedStepChangesNothing_data();
    void failedStepChangesNothing();
    void interruptedBlock_data();
    void interruptedBlock();
    void killedInTheMiddle();
    void killedAfterTheStartsRestore_data();
    void killedAfterTheStartsRestore();
    void backupWithItsJournalRestoredWhole();
    void anotherProgramHasTheFileOpen_data();
    void anotherProgramHasTheFileOpen();
    void countPeople_data();
    void countPeople();
};

void TestPreparation::healthyStartRotatesBackup() {
    QTemporaryDir dir;
    const QString data = dir.filePath("roster.mdb");
    QVERIFY(makePeopleFile(data, kPeople));
    {
        // Deleted people leave free pages for the compaction to drop.
        DataConnection conn(data);
        conn.db().exec("DELETE FROM Data WHERE ID > 1000");
    }
    const QByteArray before = readFile(data);
    const auto s = startUp(dir.path());
    QVERIFY(s->ok);
    QCOMPARE(s->dialogs.shown, QStringList{});
    QCOMPARE(s->progress, plainStartProgress);
    QCOMPARE(s->lockState, DataFileLock::State::Held);
    QCOMPARE(folderListing(dir.path()), sorted((QStringList{"roster.mdb", "rostback.mdb"})));
    QCOMPARE(readFile(dir.filePath("rostback.mdb")), before); // the file as it was before compaction
    QCOMPARE(peopleIn(data), 1000);
    QVERIFY(QFileInfo(data).size() < before.size());
    QVERIFY(integrityOk(data));
}

// A value longer than its field allows (written by a tool that ignores the fields' limits) is copied as it is: the
// start compacts and rotates as usual, with no damage found, told or kept aside.
void TestPreparation::overlongValueIsNoDamage() {
    QTemporaryDir dir;
    const QString data = dir.filePath("roster.mdb");
    QVERIFY(makePeopleFile(data, kPeople));
    {
        SQLite::Database db(nativePath(data), SQLite::OPEN_READWRITE);
        db.exec("PRAGMA ignore_check_constraints = ON");
        db.exec("UPDATE Data SET STATE = 'Far too long for a state' WHERE ID = 7");
    }
    const QStringList before = dumpPeople(data);
    const auto s = startUp(dir.path());
    QVERIFY(s->ok);
    QCOMPARE(s->dialogs.shown, QStringList{});
    QCOMPARE(folderListing(dir.path()), sorted((QStringList{"roster.mdb", "rostback.mdb"})));
    QCOMPARE(dumpPeople(data), before);
}

void TestPreparation::firstStartCreatesFile() {
    QTemporaryDir dir;
    const auto s = startUp(dir.path());
    QVERIFY(s->ok);
    QCOMPARE(s->dialogs.shown, QStringList{});
    QCOMPARE(s->progress, (QList<int>{25, 30, 35, 40, 50, 60, -1, 70, 80}));
    QCOMPARE(folderListing(dir.path()), sorted((QStringList{"roster.mdb", "rostback.mdb"})));
    QCOMPARE(CountPeople(dir.filePath("roster.mdb")), 0);
}

void TestPreparation::leftoverTemp_data() {
    QTest::addColumn<bool>("dataPresent");
    QTest::addColumn<QStringList>("files");
    QTest::addColumn<int>("people");
    // The data file is still the one the leftover was made from: the leftover goes.
    QTest::newRow("data file present") << true << QStringList{"roster.mdb", "rostback.mdb"} << kPeople;
    // A new data file had to be made: the leftover may be the only copy of its people, so it is kept.
    QTest::newRow("no data file, no backup")
        << false << QStringList{"roster.mdb", "rostback.mdb", "rosttemp.leftover-*.mdb"} << 0;
}

void TestPreparation::leftoverTemp() {
    QFETCH(bool, dataPresent);
    QFETCH(QStringList, files);
    QFETCH(int, people);
    QTemporaryDir dir;
    if (dataPresent)
        QVERIFY(makePeopleFile(dir.filePath("roster.mdb"), kPeople));
    QVERIFY(makePeopleFile(dir.filePath("rosttemp.mdb"), 7));
    const auto s = startUp(dir.path());
    QVERIFY(s->ok);
    QCOMPARE(s->dialogs.shown, QStringList{});
    QCOMPARE(folderListing(dir.path()), sorted(files));
    QCOMPARE(peopleIn(dir.filePath("roster.mdb")), people);
    const QStringList kept = QDir(dir.path()).entryList({"rosttemp.leftover-*"});
    if (!kept.isEmpty())
        QCOMPARE(peopleIn(dir.filePath(kept.first())), 7);
}

void TestPreparation::orphanJournalIsSetAside() {
    // A journal whose data file is gone would be played back into the restored file and ruin it.
    QTemporaryDir dir;
    const QString data = dir.filePath("roster.mdb");
    QVERIFY(makeInterruptedWrite(data, kPeople));
    QVERIFY(QFile::remove(data));
    QVERIFY(makePeopleFile(dir.filePath("rostback.mdb"), kBackupPeople, "Back"));
    const QStringList backupPeople = dumpPeople(dir.filePath("rostback.mdb"));

    const auto s = startUp(dir.path());
    QVERIFY(s->ok);
    QCOMPARE(s->dialogs.messages, QStringList{restoreMessage});
    QCOMPARE(dumpPeople(data), backupPeople);
    QVERIFY(integrityOk(data));
    QCOMPARE(folderListing(dir.path()), sorted({"roster.mdb", "roster.orphan-*.mdb-journal", "rostback.mdb"}));
}

void TestPreparation::leftoverLogIsMerged_data() {
    QTest::addColumn<int>("leftover");
    QTest::addColumn<bool>("inBackup");
    QTest::newRow("writer killed: log and index left") << int(WalLeftover::LogAndIndex) << false;
    QTest::newRow("writer killed: log left, index lost") << int(WalLeftover::LogOnly) << false;
    QTest::newRow("writer closed: file left in WAL mode") << int(WalLeftover::Closed) << false;
    // No data file: the backup is restored, with what its own log holds.
    QTest::newRow("backup's writer killed: log and index left") << int(WalLeftover::LogAndIndex) << true;
    QTest::newRow("backup's writer killed: log left, index lost") << int(WalLeftover::LogOnly) << true;
}

void TestPreparation::leftoverLogIsMerged() {
    // The log belongs to its file: the people committed to it are the file's people, at this start and the next.
    QFETCH(int, leftover);
    QFETCH(bool, inBackup);
    QTemporaryDir dir;
    const QString data = dir.filePath("roster.mdb"), backup = dir.filePath("rostback.mdb");
    QVERIFY(makePeopleFile(backup, kBackupPeople, "Back"));
    if (!inBackup)
        QVERIFY(makePeopleFile(data, kPeople));
    QStringList everyone;
    QVERIFY(leaveWalWriter(inBackup ? backup : data, WalLeftover(leftover), everyone));

    for (int round = 1; round <= 2; ++round) {
        const auto s = startUp(dir.path());
        QVERIFY(s->ok);
        QCOMPARE(s->dialogs.messages, round == 1 && inBackup ? QStringList{restoreMessage} : QStringList{});
        QCOMPARE(s->lockState, DataFileLock::State::Held);
        QCOMPARE(dumpPeople(data), everyone);
        QCOMPARE(dumpPeople(backup), everyone);
        // No log or index beside either file, and no copy of a damaged file.
        QCOMPARE(folderListing(dir.path()), sorted((QStringList{"roster.mdb", "rostback.mdb"})));
        QCOMPARE(headerJournalKind(data), QStringLiteral("rollback"));
        QCOMPARE(headerJournalKind(backup), QStringLiteral("rollback"));
        QVERIFY(integrityOk(data));
        QVERIFY(integrityOk(backup));
    }
}

void TestPreparation::logIsLeftWhileAnotherCopyRuns() {
    // Another copy of Zindo holds the folder: the log is not this copy's to merge, and nothing moves.
    QTemporaryDir dir;
    const QString data = dir.filePath("roster.mdb"), backup = dir.filePath("rostback.mdb");
    QVERIFY(makePeopleFile(data, kPeople));
    QProcess first;
    startHelper(first, dir.path(), "end");
    QByteArray seen;
    QVERIFY2(waitForOutput(first, "paused", seen), seen.constData());
    QStringList everyone;
    QVERIFY(leaveWalWriter(data, WalLeftover::LogAndIndex, everyone));
    const QString identity = fileIdentity(data);
    const QByteArray log = readFile(data + "-wal");
    const QByteArray backupBefore = readFile(backup);

    const auto second = startUp(dir.path());
    QVERIFY(second->ok);
    QCOMPARE(second->lockState, DataFileLock::State::HeldByOther);
    QCOMPARE(second->dialogs.shown, QStringList{});
    QCOMPARE(fileIdentity(data), identity);
    QCOMPARE(readFile(data + "-wal"), log);
    QCOMPARE(readFile(backup), backupBefore);
    QCOMPARE(headerJournalKind(data), QStringLiteral("wal"));
    first.kill();
    QVERIFY(first.waitForFinished(30000));

    // Once the other copy is gone, the next start merges the log.
    const auto next = startUp(dir.path());
    QVERIFY(next->ok);
    QCOMPARE(next->lockState, DataFileLock::State::Held);
    QCOMPARE(dumpPeople(data), everyone);
    QCOMPARE(dumpPeople(backup), everyone);
    QCOMPARE(folderListing(dir.path()), sorted((QStringList{"roster.mdb", "rostback.mdb"})));
}

void TestPreparation::strayLogIsSetAside_data() {
    QTest::addColumn<bool>("dataPresent");
    // A file in rollback mode: the log is another file's, e.g. one left behind by a rename.
    QTest::newRow("beside a file it does not belong to") << true;
    // The backup is restored; the log would otherwise be played back into it.
    QTest::newRow("without its file") << false;
}

void TestPreparation::strayLogIsSetAside() {
    QFETCH(bool, dataPresent);
    QTemporaryDir dir;
    const QString data = dir.filePath("roster.mdb"), backup = dir.filePath("rostback.mdb");
    QVERIFY(makePeopleFile(backup, kBackupPeople, "Back"));
    if (dataPresent)
        QVERIFY(makePeopleFile(data, kPeople));
    const QStringList people = dumpPeople(dataPresent ? data : backup);
    const QString other = dir.filePath("other.mdb");
    QVERIFY(makePeopleFile(other, 300, "Other"));
    QStringList othersPeople;
    QVERIFY(leaveWalWriter(other, WalLeftover::LogAndIndex, othersPeople));
    const QByteArray log = readFile(other + "-wal");
    QVERIFY(QFile::rename(other + "-wal", data + "-wal"));
    QVERIFY(QFile::rename(other + "-shm", data + "-shm"));
    QVERIFY(QFile::remove(other));

    const auto s = startUp(dir.path());
    QVERIFY(s->ok);
    QCOMPARE(s->dialogs.messages, dataPresent ? QStringList{} : QStringList{restoreMessage});
    QCOMPARE(dumpPeople(data), people);
    QCOMPARE(dumpPeople(backup), people);
    QVERIFY(integrityOk(data));
    // Kept unchanged, and no copy of a damaged file: nothing was damaged.
    QCOMPARE(folderListing(dir.path()), sorted({"roster.mdb", "roster.orphan-*.mdb-wal", "rostback.mdb"}));
    QCOMPARE(readFile(dir.filePath(QDir(dir.path()).entryList({"roster.orphan-*"}).value(0))), log);
}

void TestPreparation::journalWithNothingToRollBack_data() {
    QTest::addColumn<QString>("journal");
    QTest::addColumn<bool>("hot");
    QTest::addColumn<bool>("useLease");
    for (bool lease : {true, false}) {
        const QString way = lease ? QString() : QStringLiteral("without leases: ");
        QTest::newRow(qPrintable(way + "0 bytes, left by journal mode TRUNCATE")) << "truncate" << false << lease;
        QTest::newRow(qPrintable(way + "header zeroed, left by journal mode PERSIST")) << "persist" << false << lease;
        QTest::newRow(qPrintable(way + "512 bytes of zeros")) << "zeros" << false << lease;
    }
    // Not empty: the check rolls it back, as a crash in the middle of a write needs.
    QTest::newRow("hot journal of an interrupted write") << "hot" << true << true;
}

void TestPreparation::journalWithNothingToRollBack() {
    // Only a journal SQLite would play back tells of a writer; one that holds nothing is removed, and the
    // compaction and backup go on.
    QFETCH(QString, journal);
    QFETCH(bool, hot);
    QFETCH(bool, useLease);
    QTemporaryDir dir;
    const QString data = dir.filePath("roster.mdb"), backup = dir.filePath("rostback.mdb");
    QVERIFY(makePeopleFile(backup, kBackupPeople, "Back"));
    QStringList everyone;
    if (hot) {
        const QString before = dir.filePath("before.mdb");
        QVERIFY(makePeopleFile(before, kPeople));
        everyone = dumpPeople(before);
        QVERIFY(QFile::remove(before));
        QVERIFY(makeInterruptedWrite(data, kPeople));
    } else {
        QVERIFY(makePeopleFile(data, kPeople));
        if (journal == "zeros") {
            everyone = dumpPeople(data);
            QVERIFY(writeFile(data + "-journal", QByteArray(512, '\0')));
        } else {
            QVERIFY(leaveToolJournal(data, journal.toLatin1(), everyone));
        }
    }
    QVERIFY(QFile::exists(data + "-journal"));
    const QString identity = fileIdentity(data);

    const auto s = startUp(dir.path(), {}, useLease);
    QVERIFY(s->ok);
    QCOMPARE(s->dialogs.shown, QStringList{});
    QCOMPARE(s->progress, plainStartProgress);
    QVERIFY(fileIdentity(data) != identity); // compacted
    QCOMPARE(dumpPeople(data), everyone);
    QCOMPARE(dumpPeople(backup), everyone); // the data file became the backup
    QVERIFY(integrityOk(data));
    QCOMPARE(folderListing(dir.path()), sorted((QStringList{"roster.mdb", "rostback.mdb"})));
}

void TestPreparation::fileModeIsKept_data() {
    QTest::addColumn<int>("mode");
    QTest::addColumn<bool>("restore");
    for (int mode : {0600, 0640, 0660}) {
        QTest::newRow(qPrintable(QStringLiteral("%1, a plain start").arg(mode, 4, 8, QLatin1Char('0'))))
            << mode << false;
        QTest::newRow(qPrintable(QStringLiteral("%1, restored from the backup").arg(mode, 4, 8, QLatin1Char('0'))))
            << mode << true;
    }
}

void TestPreparation::fileModeIsKept() {
    // The mode the user gave the file (and, where this runs as root, its owner) passes to the file that replaces
    // it: the compacted copy, and so the next backup.
    QFETCH(int, mode);
    QFETCH(bool, restore);
    QTemporaryDir dir;
    const QString data = dir.filePath("roster.mdb"), backup = dir.filePath("rostback.mdb");
    const QString file = restore ? backup : data;
    QVERIFY(makePeopleFile(file, kPeople));
    const QStringList everyone = dumpPeople(file);
    QVERIFY(setFileMode(file, mode));
    const bool root = ::geteuid() == 0;
    // Owner and group that are not this process's: only root may give a file away.
    if (root)
        QVERIFY(setFileOwner(file, 4321, 4322));
    const QString owner = fileOwner(file);

    const auto s = startUp(dir.path());
    QVERIFY(s->ok);
    QCOMPARE(s->dialogs.messages, restore ? QStringList{restoreMessage} : QStringList{});
    QCOMPARE(dumpPeople(data), everyone);
    QCOMPARE(dumpPeople(backup), everyone);
    const QString octal = QStringLiteral("%1").arg(mode, 4, 8, QLatin1Char('0'));
    QCOMPARE(fileMode(data), octal);
    QCOMPARE(fileMode(backup), octal);
    QCOMPARE(fileOwner(data), owner);
    QCOMPARE(fileOwner(backup), owner);
    if (root)
        QCOMPARE(owner, QStringLiteral("4321:4322"));
}

void TestPreparation::onlyNewestLeftoverIsKept_data() {
    QTest::addColumn<bool>("dataPresent");
    // The leftover of the last start is deleted (its data file is still there); of the older ones the newest stays.
    QTest::newRow("data file present") << true;
    // A new data file is made: this start's leftover is the newest, and the only one kept.
    QTest::newRow("no data file, no backup") << false;
}

void TestPreparation::onlyNewestLeftoverIsKept() {
    QFETCH(bool, dataPresent);
    QTemporaryDir dir;
    if (dataPresent)
        QVERIFY(makePeopleFile(dir.filePath("roster.mdb"), kPeople));
    // Leftovers kept aside by earlier starts, each an hour older than the one before it in the list: the time its
    // copy was written counts, not the name.
    const QDateTime now = QDateTime::currentDateTime();
    const QStringList earlier{"rosttemp.leftover-20260101-090909.mdb", "rosttemp.leftover-20260301-101010.mdb",
                              "rosttemp.leftover-20260201-080808-2.mdb", "rosttemp.leftover-20260201-080808.mdb"};
    for (int i = 0; i < earlier.size(); ++i) {
        const QString path = dir.filePath(earlier[i]);
        QVERIFY(makePeopleFile(path, 10 + i));
        QVERIFY(setModified(path, now.addSecs(-3600 * (i + 1))));
    }
    QVERIFY(writeFile(dir.filePath(earlier[1] + "-journal"), QByteArray(512, '\0')));
    // Kept copies of damaged files are never removed.
    QVERIFY(makePeopleFile(dir.filePath("roster.damaged-20250101-000000.mdb"), 3));
    QVERIFY(setModified(dir.filePath("roster.damaged-20250101-000000.mdb"), now.addDays(-400)));
    // The compaction copy of the last start, killed before it was renamed, with its journal.
    QVERIFY(makePeopleFile(dir.filePath("rosttemp.mdb"), 7));
    QVERIFY(writeFile(dir.filePath("rosttemp.mdb-journal"), QByteArray()));

    const auto s = startUp(dir.path());
    QVERIFY(s->ok);
    QCOMPARE(s->dialogs.shown, QStringList{});
    const QStringList kept = QDir(dir.path()).entryList({"rosttemp.*"});
    QCOMPARE(kept.size(), 1);
    QCOMPARE(peopleIn(dir.filePath(kept.first())), dataPresent ? 10 : 7);
    if (dataPresent)
        QCOMPARE(kept.first(), earlier.first());
    QCOMPARE(folderListing(dir.path()),
             sorted({"roster.damaged-*.mdb", "roster.mdb", "rostback.mdb", "rosttemp.leftover-*.mdb"}));
    QCOMPARE(peopleIn(dir.filePath("roster.damaged-20250101-000000.mdb")), 3);
}

void TestPreparation::failedStepChangesNothing_data() {
    QTest::addColumn<QString>("blocker");
    // The leftover cannot be removed, so there is nowhere to compact to.
    QTest::newRow("rosttemp.mdb cannot be cleared") << "rosttemp.mdb";
    // The data file cannot become the backup: the compacted copy is dropped and the data file stays.
    QTest::newRow("rostback.mdb cannot be replaced") << "rostback.mdb";
}

void TestPreparation::failedStepChangesNothing() {
    QFETCH(QString, blocker);
    QTemporaryDir dir;
    const QString data = dir.filePath("roster.mdb");
    QVERIFY(makePeopleFile(data, kPeople));
    // A folder with something in it cannot be removed or replaced by a file.
    QVERIFY(QDir(dir.path()).mkpath(blocker + "/keep"));
    const QString identity = fileIdentity(data);
    const QByteArray before = readFile(data);

    const auto s = startUp(dir.path());
    QVERIFY(s->ok); // the start goes on
    // Without a backup made, the start says so once: where, and why.
    QCOMPARE(s->dialogs.shown.size(), 1);
    QCOMPARE(s->dialogs.messages.size(), 1);
    QVERIFY2(s->dialogs.messages[0].startsWith(
                 QString("Zindo could not make the automatic backup of the data file in %1").arg(dir.path())),
             qPrintable(s->dialogs.messages[0]));
    QVERIFY2(s->dialogs.messages[0].contains(dir.filePath(blocker)), qPrintable(s->dialogs.messages[0]));
    QCOMPARE(s->progress, plainStartProgress);
    QCOMPARE(fileIdentity(data), identity);
    QCOMPARE(readFile(data), before);
    QVERIFY(QFileInfo(dir.filePath(blocker + "/keep")).isDir());
    QCOMPARE(folderListing(dir.path()), sorted((QStringList{blocker, "roster.mdb"})));
}

void TestPreparation::interruptedBlock_data() {
    QTest::addColumn<int>("step");
    QTest::addColumn<QStringList>("nextMessages");
    QTest::addColumn<QStringList>("nextFiles");
    const QStringList rotated{"roster.mdb", "rostback.mdb"};
    QTest::newRow("after clearing the target") << int(PreparationStep::TempCleared) << QStringList{} << rotated;
    QTest::newRow("after compacting") << int(PreparationStep::Compacted) << QStringList{} << rotated;
    // No data file, the current data as the backup: the next start restores it.
    QTest::newRow("after the data file became the backup")
        << int(PreparationStep::DataToBackup) << QStringList{restoreMessage}
        << QStringList{"roster.mdb", "rostback.mdb", "rosttemp.leftover-*.mdb"};
    QTest::newRow("after reading the window placement")
        << int(PreparationStep::WindowPlaceRead) << QStringList{restoreMessage}
        << QStringList{"roster.mdb", "rostback.mdb", "rosttemp.leftover-*.mdb"};
    QTest::newRow("after the compacted copy became the data file")
        << int(PreparationStep::TempToData) << QStringList{} << rotated;
}

void TestPreparation::interruptedBlock() {
    QFETCH(int, step);
    QFETCH(QStringList, nextMessages);
    QFETCH(QStringList, nextFiles);
    QTemporaryDir dir;
    const QString data = dir.filePath("roster.mdb"), backup = dir.filePath("rostback.mdb");
    QVERIFY(makePeopleFile(data, kPeople));
    QVERIFY(makePeopleFile(backup, kBackupPeople, "Back")); // from the start before
    const QStringList everyone = dumpPeople(data);

    bool crashed = false;
    try {
        startUp(dir.path(), [&](PreparationStep s) {
            if (int(s) == step)
                throw SimulatedCrash();
        });
    } catch (const SimulatedCrash&) {
        crashed = true;
    }
    QVERIFY(crashed);
    // At every point the current people are in the data file or in the backup.
    QVERIFY(dumpPeople(data) == everyone || dumpPeople(backup) == everyone);

    const auto next = startUp(dir.path());
    QVERIFY(next->ok);
    QCOMPARE(next->dialogs.messages, nextMessages);
    QCOMPARE(dumpPeople(data), everyone);
    QCOMPARE(folderListing(dir.path()), sorted(nextFiles));
}

void TestPreparation::killedInTheMiddle() {
    QTemporaryDir dir;
    const QString data = dir.filePath("roster.mdb"), backup = dir.filePath("rostback.mdb");
    QVERIFY(makePeopleFile(data, kPeople));
    QVERIFY(makePeopleFile(backup, kBackupPeople, "Back"));
    const QStringList everyone = dumpPeople(data);

    // Killed between the two renames, where there is no data file at all.
    QByteArray seen;
    QVERIFY2(startKilledAfter(dir.path(), "DataToBackup", seen), seen.constData());
    QVERIFY(!QFile::exists(data));
    QCOMPARE(dumpPeople(backup), everyone);
    QVERIFY(QFile::exists(dir.filePath("rosttemp.mdb")));

    const auto next = startUp(dir.path());
    QVERIFY(next->ok);
    QCOMPARE(next->lockState, DataFileLock::State::Held); // the killed process's lock went with it
    QCOMPARE(next->dialogs.messages, QStringList{restoreMessage});
    QCOMPARE(dumpPeople(data), everyone);
    QCOMPARE(folderListing(dir.path()), sorted((QStringList{"roster.mdb", "rostback.mdb", "rosttemp.leftover-*.mdb"})));
}

// The start's own restore of rostback.mdb onto a missing data file: killed once the backup has the data file's
// name, before its check ends. The state of the last sync is the backup's day's, and must be gone then already:
// the next start finds a sound file, no restore, and a sync would undo the restore with it.
void TestPreparation::killedAfterTheStartsRestore_data() {
    QTest::addColumn<bool>("withBook"); // the backup has its table SyncBook (another tool may have dropped it)
    QTest::newRow("state and token") << true;
    QTest::newRow("state, table SyncBook dropped") << false;
}

void TestPreparation::killedAfterTheStartsRestore() {
    QFETCH(bool, withBook);
    QTemporaryDir dir;
    const QString data = dir.filePath("roster.mdb"), backup = dir.filePath("rostback.mdb");
    QVERIFY(makePeopleFile(backup, kBackupPeople, "Back"));
    {
        SQLite::Database db(nativePath(backup), SQLite::OPEN_READWRITE);
        db.exec("INSERT INTO SyncState (UID, HREF, ETAG) SELECT 'uid-' || ID, 'card-' || ID, 'e' FROM Data");
        db.exec(withBook ? "INSERT INTO SyncBook (URL, TOKEN) VALUES ('http://127.0.0.1:1/book/', 'token-of-that-day')"
                         : "DROP TABLE SyncBook");
    }
    const QStringList everyone = dumpPeople(backup);

    QByteArray seen;
    QVERIFY2(startKilledAfter(dir.path(), "BackupRestored", seen), seen.constData());
    QVERIFY(!QFile::exists(backup));

    const auto next = startUp(dir.path());
    QVERIFY(next->ok);
    QCOMPARE(next->dialogs.messages, QStringList{});
    QCOMPARE(dumpPeople(data), everyone);
    SQLite::Database db(nativePath(data), SQLite::OPEN_READONLY);
    QCOMPARE(db.execAndGet("SELECT count(*) FROM SyncState").getInt(), 0);
    if (withBook)
        QCOMPARE(db.execAndGet("SELECT count(*) FROM SyncBook WHERE TOKEN IS NOT NULL").getInt(), 0);
}

// A backup a killed write left with its journal (a start killed while it forgot the backup's sync state): the
// journal is rolled back into it before it takes the data file's name, never parted from it.
void TestPreparation::backupWithItsJournalRestoredWhole() {
    QTemporaryDir dir, scratch;
    const QString data = dir.filePath("roster.mdb"), backup = dir.filePath("rostback.mdb");
    QVERIFY(makeInterruptedWrite(backup, kBackupPeople));
    QVERIFY(QFile::exists(backup + "-journal"));
    // What the backup holds once its journal is rolled back, from a copy of both.
    const QString copy = scratch.filePath("copy.mdb");
    QVERIFY(QFile::copy(backup, copy) && QFile::copy(backup + "-journal", copy + "-journal"));
    {
        SQLite::Database db(nativePath(copy), SQLite::OPEN_READWRITE);
        db.execAndGet("SELECT count(*) FROM Data");
    }
    const QStringList whole = dumpPeople(copy);

    const auto s = startUp(dir.path());
    QVERIFY(s->ok);
    QCOMPARE(s->dialogs.messages, QStringList{restoreMessage});
    QCOMPARE(dumpPeople(data), whole);
    QVERIFY(integrityOk(data));
    QVERIFY(!folderListing(dir.path()).join(' ').contains("journal"));
}

void TestPreparation::anotherProgramHasTheFileOpen_data() {
    QTest::addColumn<int>("holder");
    QTest::addColumn<bool>("useLease");
    for (bool lease : {true, false}) {
        const QString way = lease ? QString() : QStringLiteral("without leases: ");
        QTest::newRow(qPrintable(way + "connection of this process, BEGIN IMMEDIATE and an insert"))
            << int(WriterHere) << lease;
        QTest::newRow(qPrintable(way + "connection of this process, BEGIN IMMEDIATE, nothing written yet"))
            << int(ReservedHere) << lease;
        QTest::newRow(qPrintable(way + "sqlite3 tool in a write transaction")) << int(ToolWriting) << lease;
        // Its log is its own while it has the file open: it is neither merged nor left behind by a rotation.
        QTest::newRow(qPrintable(way + "sqlite3 tool in WAL mode, idle with its log")) << int(ToolInWalMode) << lease;
    }
    // Only a lease sees a program that merely has the file open, or one that opens it during the compaction.
    QTest::newRow("sqlite3 tool with the file open between two statements") << int(ToolOpen) << true;
    QTest::newRow("sqlite3 tool opening the file during the compaction") << int(ToolOpensDuringCompaction) << true;
}

void TestPreparation::anotherProgramHasTheFileOpen() {
    QFETCH(int, holder);
    QFETCH(bool, useLease);
    const QString sqlite3 = QStandardPaths::findExecutable("sqlite3");
    QVERIFY2(!sqlite3.isEmpty(), "the sqlite3 tool is needed");
    QTemporaryDir dir;
    if (holder == ToolOpen || holder == ToolOpensDuringCompaction) {
        const std::optional<bool> leases = leasesGranted(dir.path());
        QVERIFY2(leases.has_value(), "no probe file could be made for the lease");
        if (!*leases)
            QSKIP("this file system grants no file leases, so an idle opener cannot be seen");
    }
    const QString data = dir.filePath("roster.mdb"), backup = dir.filePath("rostback.mdb");
    QVERIFY(makePeopleFile(data, kPeople));
    QVERIFY(makePeopleFile(backup, kBackupPeople, "Back"));
    const QString identity = fileIdentity(data);
    const QByteArray backupBefore = readFile(backup);
    const QByteArray insert = "INSERT INTO Data (LAST_NAME) VALUES ('Written elsewhere');\n";

    std::optional<SQLite::Database> here;
    QProcess tool;
    QByteArray seen;
    // Starts the tool on the data file and waits until it has done input.
    auto runTool = [&](const QByteArray& input) {
        tool.start(sqlite3, {data});
        if (!tool.waitForStarted())
            return false;
        tool.write(input + ".print ready\n");
        return waitForOutput(tool, "ready", seen);
    };
    std::function<void(PreparationStep)> afterStep;
    bool toolWaitsForLease = false; // set by afterStep, which cannot fail the test from inside the preparation
    switch (holder) {
    case WriterHere:
    case ReservedHere:
        here.emplace(nativePath(data), SQLite::OPEN_READWRITE);
        here->exec("BEGIN IMMEDIATE");
        if (holder == WriterHere)
            here->exec(insert.toStdString());
        break;
    case ToolWriting:
        QVERIFY2(runTool("BEGIN IMMEDIATE;\n" + insert), tool.readAllStandardError().constData());
        break;
    case ToolOpen:
        QVERIFY2(runTool("SELECT count(*) FROM Data;\n"), tool.readAllStandardError().constData());
        break;
    case ToolInWalMode:
        QVERIFY2(runTool("PRAGMA journal_mode=WAL;\nSELECT count(*) FROM Data;\n"),
                 tool.readAllStandardError().constData());
        QVERIFY(QFile::exists(data + "-wal"));
        break;
    case ToolOpensDuringCompaction:
        afterStep = [&](PreparationStep step) {
            if (step != PreparationStep::Compacted)
                return;
            // The tool opens the file when it comes to the insert, and waits there until the lease is given up.
            tool.start(sqlite3, {data});
            if (!tool.waitForStarted())
                return;
            tool.write(insert + ".print ready\n");
            toolWaitsForLease = waitsForLease(tool.processId());
        };
        break;
    }

    const auto s = startUp(dir.path(), afterStep, useLease);
    if (holder == ToolOpensDuringCompaction)
        QVERIFY2(toolWaitsForLease, "the sqlite3 tool did not come to wait for the lease");
    QVERIFY(s->ok);
    QCOMPARE(s->dialogs.shown, QStringList{});
    QCOMPARE(s->progress, plainStartProgress);
    QCOMPARE(fileIdentity(data), identity);   // neither compacted nor replaced
    QCOMPARE(readFile(backup), backupBefore); // not rotated
    QVERIFY(!QFile::exists(dir.filePath("rosttemp.mdb")));
    if (holder == ToolInWalMode)
        QVERIFY(QFile::exists(data + "-wal"));

    // The other program finishes its work; it lands in the data file.
    switch (holder) {
    case WriterHere:
        here->exec("COMMIT");
        break;
    case ReservedHere:
        here->exec(insert.toStdString());
        here->exec("COMMIT");
        break;
    case ToolWriting:
        tool.write("COMMIT;\n");
        break;
    case ToolOpen:
    case ToolInWalMode:
        tool.write(insert);
        break;
    case ToolOpensDuringCompaction:
        QVERIFY2(waitForOutput(tool, "ready", seen), tool.readAllStandardError().constData());
        break;
    }
    here.reset();
    if (tool.state() != QProcess::NotRunning) {
        tool.write(".quit\n");
        QVERIFY(tool.waitForFinished(30000));
        QCOMPARE(tool.readAllStandardError(), QByteArray());
        QCOMPARE(tool.exitCode(), 0);
    }
    QCOMPARE(dumpPeople(data).filter("Written elsewhere").size(), 1);
    QCOMPARE(peopleIn(data), kPeople + 1);
    QCOMPARE(readFile(backup), backupBefore);
    QStringList files{"roster.mdb", "rostback.mdb"};
    // The file is still in WAL mode, and the reads just above (read-only, so they cannot remove it) leave a log.
    if (holder == ToolInWalMode)
        files << "roster.mdb-shm"
              << "roster.mdb-wal";
    QCOMPARE(folderListing(dir.path()), sorted(files));

    // With the other program gone, the next start compacts and rotates as always.
    const auto next = startUp(dir.path(), {}, useLease);
    QVERIFY(next->ok);
    QVERIFY(fileIdentity(data) != identity);
    QCOMPARE(peopleIn(data), kPeople + 1);
    QCOMPARE(peopleIn(backup), kPeople + 1);
    QCOMPARE(headerJournalKind(data), QStringLiteral("rollback"));
    QCOMPARE(folderListing(dir.path()), sorted((QStringList{"roster.mdb", "rostback.mdb"})));
}

void TestPreparation::countPeople_data() {
    QTest::addColumn<int>("people");
    QTest::newRow("empty table") << 0;
    QTest::newRow("one") << 1;
    QTest::newRow("more than 16 bits hold") << 40000;
}

void TestPreparation::countPeople() {
    QFETCH(int, people);
    QTemporaryDir dir;
    const QString data = dir.filePath("roster.mdb");
    createEmptyDataFile(data);
    {
        DataConnection conn(data);
        addNumberedPeople(conn, people);
    }
    QCOMPARE(CountPeople(data), people);
    QVERIFY_THROWS_EXCEPTION(DataError, CountPeople(dir.filePath("missing.mdb")));
}

QTEST_GUILESS_MAIN(TestPreparation)
#include "tst_preparation.moc"
