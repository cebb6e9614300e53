// SPDX-License-Identifier: GPL-3.0-or-later
// The start-up backups with a history: how many are kept, a damaged one named and never restored, a restore that
// keeps the data file aside first, the question a start asks when most people are gone since the newest backup,
// and starts and restores killed at random moments that lose nobody.
#include "core/app/paths.h"
#include "core/data_file/backups/backup_history.h"
#include "core/data_file/backups/backup_restore.h"
#include "core/data_file/data_file_preparation.h"
#include "core/data_file/files/data_file_lock.h"
#include "data_file_fixtures.h"
#include "start_up_fixtures.h"
#include "support/scripted_dialogs.h"

#include <SQLiteCpp/Database.h>
#include <SQLiteCpp/Statement.h>

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QRandomGenerator>
#include <QTemporaryDir>
#include <QTest>
#include <QThread>

namespace {
// One start of the data file in this process with kept backups, its questions scripted by dialogs.
PreparedFile start(const QString& folder, int kept, ScriptedDialogs& dialogs) {
    DataFileLock lock;
    PreparationSteps steps;
    steps.backupsKept = kept;
    return prepareDataFile(folder, dialogs, steps, lock);
}

bool addOne(const QString& path, const QString& last) {
    try {
        SQLite::Database db(nativePath(path), SQLite::OPEN_READWRITE);
        SQLite::Statement insert(db, "INSERT INTO Data (FIRST_NAME, LAST_NAME) VALUES ('Added', ?)");
        insert.bind(1, last.toStdString());
        insert.exec();
        return true;
    } catch (const std::exception& e) {
        qWarning("%s", e.what());
        return false;
    }
}

QList<qint64> peopleOfBackups(const QString& folder) {
    QList<qint64> out;
    for (const BackupEntry& b : listBackups(folder))
        out << b.people;
    return out;
}

QStringList keptAside(const QString& folder) {
    return QDir(folder).entryList({"roster.before-restore-*.mdb"}, QDir::Files);
}

bool runSql(const QString& path, const QString& script) {
    try {
        SQLite::Database db(nativePath(path), SQLite::OPEN_READWRITE | SQLite::OPEN_CREATE);
        db.exec(script.toStdString());
        return true;
    } catch (const std::exception& e) {
        qWarning("%s", e.what());
        return false;
    }
}

bool copyFile(const QString& from, const QString& to) {
    QFile::remove(to);
    return QFile::copy(from, to);
}
} // namespace

class TestBackups : public QObject {
    Q_OBJECT
private slots:
    void keptBackups_data();
    void keptBackups();
    void damagedBackupNamedNeverRestored();
    void restoreKeepsTheDataFileAside();
    void restoreRefusedWhileAnotherCopyRuns();
    void restoreClearsALeftoverLog();
    void restoreRefusesOtherShape_data();
    void restoreRefusesOtherShape();
    void restoredOlderBackupIsNoLoss();
    void shrunkFileAsksOnce_data();
    void shrunkFileAsksOnce();
    void killedAtRandomLosesNobody_data();
    void killedAtRandomLosesNobody();
};

void TestBackups::keptBackups_data() {
    QTest::addColumn<int>("kept");
    QTest::addColumn<QList<qint64>>("backups"); // people of each, newest first, after ten starts
    QTest::newRow("none") << 0 << QList<qint64>{};
    QTest::newRow("one: rostback.mdb alone") << 1 << QList<qint64>{10};
    QTest::newRow("seven") << 7 << QList<qint64>{10, 9, 8, 7, 6, 5, 4};
}

// Ten starts, one person more before each: rostback.mdb holds the data file of the last start, the dated ones the
// starts before, newest first, as many as kept; the data file always holds everyone.
void TestBackups::keptBackups() {
    QFETCH(int, kept);
    QFETCH(QList<qint64>, backups);
    QTemporaryDir dir;
    const QString data = dir.filePath("roster.mdb");
    QVERIFY(makePeopleFile(data, 0));
    const QDateTime base = QDateTime::currentDateTime().addDays(-20);
    for (int i = 1; i <= 10; ++i) {
        QVERIFY(addOne(data, QStringLiteral("Person %1").arg(i)));
        QVERIFY(setModified(data, base.addSecs(3600 * i)));
        ScriptedDialogs dialogs;
        QCOMPARE(start(dir.path(), kept, dialogs), PreparedFile::Ready);
        QVERIFY2(dialogs.shown.isEmpty(), qPrintable(dialogs.shown.join('\n')));
        QCOMPARE(peopleIn(data), i);
    }
    QCOMPARE(peopleOfBackups(dir.path()), backups);
    const QStringList dated = datedBackups(dir.path());
    QCOMPARE(dated.size(), qMax(0, kept - 1));
    // Named by the time their people were last written: the start before the last wrote the newest dated one.
    if (!dated.isEmpty())
        QCOMPARE(QFileInfo(dated.first()).fileName(),
                 QStringLiteral("rostback-%1.mdb").arg(base.addSecs(3600 * 9).toString("yyyy-MM-dd-HHmmss")));
}

// A dated backup that does not read is listed as such, by its name, and a restore of it changes nothing.
void TestBackups::damagedBackupNamedNeverRestored() {
    QTemporaryDir dir;
    const QString data = dir.filePath("roster.mdb");
    QVERIFY(makePeopleFile(data, 5));
    QVERIFY(makePeopleFile(dir.filePath("rostback.mdb"), 4));
    QVERIFY(makePeopleFile(dir.filePath("rostback-2026-12-01-090000.mdb"), 3));
    const QString damaged = dir.filePath("rostback-2026-11-30-090000.mdb");
    QVERIFY(makePeopleFile(damaged, 3));
    QVERIFY(truncateFile(damaged, 0.02));
    QVERIFY(writeAt(damaged, 0, randomBytes(100, 3)));
    const QList<BackupEntry> list = listBackups(dir.path());
    QCOMPARE(list.size(), 3);
    QCOMPARE(list[2].path, damaged);
    QCOMPARE(list[2].people, -1);
    QCOMPARE(list[1].people, 3);
    QVERIFY(list[0].newest);

    DataFileLock lock;
    lock.acquire(dir.path());
    const QStringList before = dumpPeople(data);
    const RestoreOutcome r = restoreBackup(dir.path(), damaged, lock);
    QVERIFY(!r.restored);
    QVERIFY2(r.problem.contains(damaged), qPrintable(r.problem));
    QCOMPARE(dumpPeople(data), before);
    QVERIFY(keptAside(dir.path()).isEmpty());
    QVERIFY(!QFile::exists(dir.filePath("rosttemp.mdb")));
}

// The backup takes the data file's place as a checked copy (the backup stays as it was); the data file is kept
// aside first, under a name that says so, and the next start works on the restored file.
void TestBackups::restoreKeepsTheDataFileAside() {
    QTemporaryDir dir;
    const QString data = dir.filePath("roster.mdb");
    const QString backup = dir.filePath("rostback-2026-12-01-090000.mdb");
    QVERIFY(makePeopleFile(data, 5, "Now"));
    QVERIFY(makePeopleFile(backup, 3, "Then"));
    const QStringList now = dumpPeople(data), then = dumpPeople(backup);
    const QString backupId = fileIdentity(backup);
    {
        DataFileLock lock;
        lock.acquire(dir.path());
        const RestoreOutcome r = restoreBackup(dir.path(), backup, lock);
        QVERIFY2(r.restored, qPrintable(r.problem));
        QCOMPARE(QFileInfo(r.keptAside).fileName(), keptAside(dir.path()).value(0));
        QCOMPARE(dumpPeople(r.keptAside), now);
    }
    QCOMPARE(dumpPeople(data), then);
    QCOMPARE(dumpPeople(backup), then);
    QCOMPARE(fileIdentity(backup), backupId);
    ScriptedDialogs dialogs;
    QCOMPARE(start(dir.path(), 7, dialogs), PreparedFile::Ready);
    QVERIFY2(dialogs.shown.isEmpty(), qPrintable(dialogs.shown.join('\n')));
    QCOMPARE(dumpPeople(data), then);
    QCOMPARE(keptAside(dir.path()).size(), 1);
}

void TestBackups::restoreRefusedWhileAnotherCopyRuns() {
    QTemporaryDir dir;
    const QString data = dir.filePath("roster.mdb");
    QVERIFY(makePeopleFile(data, 5));
    QVERIFY(makePeopleFile(dir.filePath("rostback.mdb"), 3));
    QProcess other;
    startHelper(other, dir.path(), "end");
    QByteArray seen;
    QVERIFY2(waitForOutput(other, "paused", seen), seen.constData());
    DataFileLock lock;
    lock.acquire(dir.path());
    const RestoreOutcome r = restoreBackup(dir.path(), dir.filePath("rostback.mdb"), lock);
    other.kill();
    other.waitForFinished();
    QVERIFY(!r.restored);
    QCOMPARE(peopleIn(data), 5);
    QVERIFY(keptAside(dir.path()).isEmpty());
}

// A run killed while it had the restore's copy open in WAL mode (or another tool) left rosttemp.mdb-wal: SQLite would
// read that log into the next copy of that name. The restore clears it before it copies the backup.
void TestBackups::restoreClearsALeftoverLog() {
    QTemporaryDir dir;
    const QString data = dir.filePath("roster.mdb");
    const QString backup = dir.filePath("rostback-2026-12-01-090000.mdb");
    const QString temp = dir.filePath("rosttemp.mdb");
    QVERIFY(makePeopleFile(data, 5, "Now"));
    QVERIFY(makePeopleFile(backup, 300, "Then"));
    const QStringList then = dumpPeople(backup);
    {
        // A copy of the backup that lost most of its people in WAL mode, its log taken before it was merged.
        QVERIFY(copyFile(backup, temp));
        SQLite::Database db(nativePath(temp), SQLite::OPEN_READWRITE);
        db.exec("PRAGMA journal_mode = WAL");
        db.exec("PRAGMA wal_autocheckpoint = 0");
        db.exec("DELETE FROM Data WHERE ID > 10");
        QVERIFY(QFile::copy(temp + "-wal", dir.filePath("log")));
    }
    QFile::remove(temp + "-wal");
    QFile::remove(temp + "-shm");
    QVERIFY(QFile::rename(dir.filePath("log"), temp + "-wal"));

    DataFileLock lock;
    lock.acquire(dir.path());
    const RestoreOutcome r = restoreBackup(dir.path(), backup, lock);
    QVERIFY2(r.restored, qPrintable(r.problem));
    QCOMPARE(dumpPeople(data), then);
    QCOMPARE(peopleIn(r.keptAside), 5);
    for (const char* suffix : {"-wal", "-shm", "-journal"}) {
        QVERIFY2(!QFile::exists(temp + suffix), suffix);
        QVERIFY2(!QFile::exists(data + suffix), suffix);
    }
}

void TestBackups::restoreRefusesOtherShape_data() {
    QTest::addColumn<QString>("table"); // "Data": a file of its own; else made by the program first
    QTest::addColumn<QString>("change");
    QTest::newRow("table Data with other columns") << "Data"
                                                   << "CREATE TABLE Data (ID INTEGER PRIMARY KEY, Junk TEXT); "
                                                      "INSERT INTO Data (Junk) VALUES ('a'), ('b')";
    QTest::newRow("no indexes or views")
        << QString()
        << "DROP VIEW REFER; DROP VIEW ZindoIT; DROP INDEX PrimaryKey; DROP INDEX Company; DROP INDEX First_Name; "
           "DROP INDEX ID; DROP INDEX LAST_NAME; DROP INDEX PHONE; DROP INDEX CITY; DROP INDEX STATE; DROP INDEX ZIP";
    QTest::newRow("a table of the program's in another shape")
        << QString() << "DROP TABLE RemovedPerson; CREATE TABLE RemovedPerson (x)";
}

// A backup that reads but is not a whole data file (the next start would repair it, table Data of other columns
// into people without names) is refused in plain words: the data file and the backups stay as they were.
void TestBackups::restoreRefusesOtherShape() {
    QFETCH(QString, table);
    QFETCH(QString, change);
    QTemporaryDir dir;
    const QString data = dir.filePath("roster.mdb");
    const QString backup = dir.filePath("rostback-2026-12-01-090000.mdb");
    QVERIFY(makePeopleFile(data, 20));
    QVERIFY(makePeopleFile(dir.filePath("rostback.mdb"), 20));
    if (table != "Data")
        QVERIFY(makePeopleFile(backup, 5));
    QVERIFY(runSql(backup, change));
    QVERIFY(backupPeople(backup) > 0);
    const QStringList before = dumpPeople(data);
    const QStringList folder = folderListing(dir.path());
    {
        DataFileLock lock;
        lock.acquire(dir.path());
        const RestoreOutcome r = restoreBackup(dir.path(), backup, lock);
        QVERIFY(!r.restored);
        QCOMPARE(r.problem, QStringLiteral("the backup %1 is not a whole data file of Zindo: part of what Zindo "
                                           "keeps in it is missing or was changed by another program")
                                .arg(backup));
    }
    QCOMPARE(dumpPeople(data), before);
    QCOMPARE(folderListing(dir.path()), folder);
    ScriptedDialogs dialogs;
    QCOMPARE(start(dir.path(), 7, dialogs), PreparedFile::Ready);
    QVERIFY2(dialogs.shown.isEmpty(), qPrintable(dialogs.shown.join('\n')));
    QCOMPARE(dumpPeople(data), before);
}

// The user restores an older backup with far fewer people: the next start takes the restored file as it is (no
// question whether to put the newest backup back, which would undo the restore), and the newest backup is still
// there among the dated ones.
void TestBackups::restoredOlderBackupIsNoLoss() {
    QTemporaryDir dir;
    const QString data = dir.filePath("roster.mdb");
    const QString older = dir.filePath("rostback-2026-01-01-000000.mdb");
    QVERIFY(makePeopleFile(data, 100));
    {
        ScriptedDialogs dialogs;
        QCOMPARE(start(dir.path(), 7, dialogs), PreparedFile::Ready);
        QVERIFY2(dialogs.shown.isEmpty(), qPrintable(dialogs.shown.join('\n')));
    }
    QVERIFY(makePeopleFile(older, 5, "Then"));
    const QStringList then = dumpPeople(older);
    {
        DataFileLock lock;
        lock.acquire(dir.path());
        const RestoreOutcome r = restoreBackup(dir.path(), older, lock);
        QVERIFY2(r.restored, qPrintable(r.problem));
    }
    QCOMPARE(dumpPeople(data), then);
    for (int i = 0; i < 2; ++i) {
        ScriptedDialogs dialogs;
        QCOMPARE(start(dir.path(), 7, dialogs), PreparedFile::Ready);
        QVERIFY2(dialogs.shown.isEmpty(), qPrintable(dialogs.shown.join('\n')));
        QCOMPARE(dumpPeople(data), then);
    }
    QVERIFY2(peopleOfBackups(dir.path()).contains(100), qPrintable(folderListing(dir.path()).join(' ')));
    QCOMPARE(peopleIn(dir.filePath("rostback.mdb")), 5);
}

void TestBackups::shrunkFileAsksOnce_data() {
    QTest::addColumn<int>("removed");    // of 100
    QTest::addColumn<QString>("answer"); // empty: no question
    QTest::addColumn<int>("after");
    QTest::newRow("emptied, restored") << 100 << "Restore the backup" << 100;
    QTest::newRow("most gone, restored") << 70 << "Restore the backup" << 100;
    QTest::newRow("most gone, kept") << 60 << "Keep the file as it is" << 40;
    QTest::newRow("half gone: no question") << 50 << QString() << 50;
    QTest::newRow("a few removed: no question") << 5 << QString() << 95;
}

// A start that finds the data file emptied, or with less than half of the people of its newest backup, asks
// whether to restore it; the file as it was is kept aside. Either answer is the last word: the next start asks
// nothing.
void TestBackups::shrunkFileAsksOnce() {
    QFETCH(int, removed);
    QFETCH(QString, answer);
    QFETCH(int, after);
    QTemporaryDir dir;
    const QString data = dir.filePath("roster.mdb");
    QVERIFY(makePeopleFile(data, 100));
    {
        ScriptedDialogs dialogs;
        QCOMPARE(start(dir.path(), 7, dialogs), PreparedFile::Ready);
        QVERIFY2(dialogs.shown.isEmpty(), qPrintable(dialogs.shown.join('\n')));
    }
    QVERIFY(deletePeople(data, 1, removed));
    ScriptedDialogs dialogs;
    if (!answer.isEmpty())
        dialogs.expectChoice("holds 100", answer);
    QCOMPARE(start(dir.path(), 7, dialogs), PreparedFile::Ready);
    QVERIFY2(dialogs.allDone(), qPrintable(dialogs.report()));
    QCOMPARE(peopleIn(data), after);
    const QStringList kept = keptAside(dir.path());
    if (answer == "Restore the backup") {
        QCOMPARE(kept.size(), 1);
        QCOMPARE(peopleIn(dir.filePath(kept[0])), 100 - removed);
        QVERIFY2(dialogs.messages.join('\n').contains(kept[0]), qPrintable(dialogs.messages.join('\n')));
    } else {
        QVERIFY(kept.isEmpty());
    }
    ScriptedDialogs again;
    QCOMPARE(start(dir.path(), 7, again), PreparedFile::Ready);
    QVERIFY2(again.shown.isEmpty(), qPrintable(again.shown.join('\n')));
    QCOMPARE(peopleIn(data), after);
}

void TestBackups::killedAtRandomLosesNobody_data() {
    QTest::addColumn<bool>("restore");
    QTest::newRow("the start's rotation") << false;
    QTest::newRow("a restore") << true;
}

// 200 rounds, each killed (SIGKILL) at a random moment of a start's compaction and rotation, or of a restore;
// then a start as the next run makes it. Nobody is ever lost: a start keeps everyone the data file held, a
// restore leaves the data file or the restored backup with the data file kept aside, and the backup as it was.
void TestBackups::killedAtRandomLosesNobody() {
    QFETCH(bool, restore);
    QTemporaryDir dir;
    const QString data = dir.filePath("roster.mdb");
    // Not one of the start-up backups, which the starts between the rounds would in time remove.
    const QString backup = dir.filePath("saved.mdb");
    const QString original = dir.filePath("original.db");
    QVERIFY(makePeopleFile(original, 300, "Now"));
    QVERIFY(makePeopleFile(backup, 200, "Then"));
    QVERIFY(copyFile(original, data));
    const QStringList then = dumpPeople(backup);
    QRandomGenerator random(20261221);
    qint64 shortest = -1; // of a run that was not killed, in microseconds
    int people = 300;
    int killed = 0; // rounds the kill ended before the run did
    for (int round = 0; round < 200; ++round) {
        if (restore) {
            for (const QString& k : keptAside(dir.path()))
                QFile::remove(dir.filePath(k));
            QVERIFY(copyFile(original, data));
        } else {
            QVERIFY(addOne(data, QStringLiteral("Round %1").arg(round)));
            ++people;
        }
        QProcess p;
        p.setProcessChannelMode(QProcess::SeparateChannels);
        QElapsedTimer t;
        t.start();
        if (restore)
            startRestoreHelper(p, dir.path(), backup);
        else
            startHelper(p, dir.path(), QString());
        QVERIFY(p.waitForStarted());
        // The first rounds run whole, to learn how long a run takes; the others are killed within the shortest
        // whole run seen (a busy machine makes some runs slower).
        if (round >= 3) {
            QThread::usleep(static_cast<unsigned long>(random.bounded(shortest + 1)));
            p.kill();
        }
        QVERIFY(p.waitForFinished(30000));
        if (round >= 3 && p.exitStatus() == QProcess::CrashExit)
            ++killed;
        else if (const qint64 took = t.nsecsElapsed() / 1000; shortest < 0 || took < shortest)
            shortest = took;

        ScriptedDialogs dialogs;
        QCOMPARE(start(dir.path(), 7, dialogs), PreparedFile::Ready);
        QVERIFY2(dialogs.failures.isEmpty(), qPrintable(dialogs.report()));
        if (restore) {
            const QStringList kept = keptAside(dir.path());
            const int in = peopleIn(data);
            QVERIFY2(in == 300 || in == 200, qPrintable(QString::number(in)));
            if (in == 200)
                QCOMPARE(kept.size(), 1);
            // Whatever the kill left under the name of the file kept aside is that file, whole.
            for (const QString& k : kept)
                QCOMPARE(peopleIn(dir.filePath(k)), 300);
            QCOMPARE(dumpPeople(backup), then);
        } else {
            QCOMPARE(peopleIn(data), people);
        }
    }
    // The moments drawn fell inside the runs, not only after them.
    QVERIFY2(killed >= 50, qPrintable(QString::number(killed)));
}

QTEST_GUILESS_MAIN(TestBackups)
#include "tst_backups.moc"
