// SPDX-License-Identifier: GPL-3.0-or-later
// Changing the data folder on real folders: moving the data files, adopting or replacing a data file found there,
// making a new one, and everything that must stop a move before it loses anything.
#include "core/app/app_settings.h"
#include "core/app/paths.h"
#include "core/app/settings_files.h"
#include "core/data_file/data_file_check.h"
#include "core/data_file/files/data_file_lock.h"
#include "core/data_file/relocation/data_file_move.h"
#include "core/data_file/relocation/data_folder_change.h"
#include "core/data_file/relocation/start_during_move.h"
#include "data_file_fixtures.h"
#include "start_up_fixtures.h"
#include "support/file_fixture.h"
#include "support/normal_user.h"
#include "support/scripted_dialogs.h"

#include <csignal>
#include <optional>
#include <utility>

#include <sys/resource.h>
#include <unistd.h>

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

#include <SQLiteCpp/Database.h>

namespace {
const QString moveQuestion = QStringLiteral("Move current data files to the new location?");
const QString overwriteQuestion = QStringLiteral("A data file is already there, overwrite it?");

// The running program's side of a change: its data folder with people and a backup, the lock it holds, and a
// second folder to change to.
struct Folders {
    QTemporaryDir root;
    QString oldFolder = root.filePath("old");
    QString newFolder = root.filePath("new");
    AppSettings settings;
    DataFileLock lock;
    ScriptedDialogs dialogs;
    int windowsClosed = 0;
    QStringList oldPeople, oldBackup;

    bool make() {
        if (!QDir().mkpath(oldFolder) || !QDir().mkpath(newFolder))
            return false;
        if (!makePeopleFile(oldFolder + "/roster.mdb", 300) ||
            !makePeopleFile(oldFolder + "/rostback.mdb", 200, QStringLiteral("Back")))
            return false;
        settings.DataFolder = oldFolder;
        oldPeople = dumpPeople(oldFolder + "/roster.mdb");
        oldBackup = dumpPeople(oldFolder + "/rostback.mdb");
        return lock.acquire(oldFolder) == DataFileLock::State::Held;
    }
    // What the settings file would hold, and what the folders held, each time the change asked to remember.
    QStringList remembered;
    bool rememberWorks = true;
    std::function<void()> whileRemembering; // what another program does meanwhile
    FolderChangeResult change(const QString& picked, std::function<bool()> close = {},
                              const std::function<bool()>& reopen = {}) {
        return changeDataFolder(
            picked, settings, lock, dialogs,
            [&] {
                ++windowsClosed;
                return close ? close() : true;
            },
            [&] {
                remembered << settings.DataFolder + " " + folderListing(oldFolder).join(',') + " " +
                                  folderListing(newFolder).join(',');
                if (whileRemembering)
                    std::exchange(whileRemembering, {})();
                return rememberWorks;
            },
            reopen);
    }
    // The old folder as the change found it: data file, backup and the lock held on it.
    QString oldUntouched() const {
        if (dumpPeople(oldFolder + "/roster.mdb") != oldPeople)
            return "the old data file changed";
        if (dumpPeople(oldFolder + "/rostback.mdb") != oldBackup)
            return "the old backup changed";
        if (settings.DataFolder != oldFolder)
            return "DataFolder is " + settings.DataFolder;
        if (!lock.held() || lock.path() != oldFolder + "/roster.ldb")
            return "the lock is not held on the old folder";
        return {};
    }
    // The program now runs on the new folder: DataFolder names it and the lock is held there only.
    QString onNewFolder() const {
        if (settings.DataFolder != newFolder)
            return "DataFolder is " + settings.DataFolder;
        DataFileLock other;
        if (!lock.held() || lock.path() != newFolder + "/roster.ldb" ||
            other.acquire(newFolder) != DataFileLock::State::HeldByOther)
            return "the new folder's lock is not held";
        if (QFile::exists(oldFolder + "/roster.ldb"))
            return "the old lock file stayed";
        return {};
    }
};

// Files in a folder may not grow past limit bytes while it lives (a write past it fails as on a full disk).
class FileSizeLimit {
public:
    explicit FileSizeLimit(qint64 limit) {
        ::getrlimit(RLIMIT_FSIZE, &m_old);
        m_oldHandler = std::signal(SIGXFSZ, SIG_IGN);
        const rlimit small{static_cast<rlim_t>(limit), m_old.rlim_max};
        ::setrlimit(RLIMIT_FSIZE, &small);
    }
    ~FileSizeLimit() {
        ::setrlimit(RLIMIT_FSIZE, &m_old);
        std::signal(SIGXFSZ, m_oldHandler);
    }

private:
    rlimit m_old{};
    void (*m_oldHandler)(int) = nullptr;
};
} // namespace

class TestDataFileMove : public QObject {
    Q_OBJECT
private slots:
    void moveToFolderWithoutDataFile_data();
    void moveToFolderWithoutDataFile();
    void folderWithDataFile_data();
    void folderWithDataFile();
    void otherProgramsFileIsLeftAlone_data();
    void otherProgramsFileIsLeftAlone();
    void noMove_data();
    void noMove();
    void sameFolderAsksNothing_data();
    void sameFolderAsksNothing();
    void failedCopyChangesNothing_data();
    void failedCopyChangesNothing();
    void settingsNotSavedUndoTheChange_data();
    void settingsNotSavedUndoTheChange();
    void copyRemovedMeanwhile_data();
    void copyRemovedMeanwhile();
    void secondCopyOfTheProgram();
    void windowsThatCannotCloseStopTheMove();
    void anotherProgramHasTheFileOpen();
    void copyStartedDuringTheMove();
    void newFolderGoneAtTheLastStep();
    void bothNotesWhileTheSettingsChange_data();
    void bothNotesWhileTheSettingsChange();
    void oldFilesStayUntilTheWindowsReadTheNewOne_data();
    void oldFilesStayUntilTheWindowsReadTheNewOne();
    void startRemovesOldFilesAMoveKeptAside_data();
    void startRemovesOldFilesAMoveKeptAside();
    void startRemovesWhatACutMoveLeft_data();
    void startRemovesWhatACutMoveLeft();
    void lineBreakInFolderName_data();
    void lineBreakInFolderName();
    void otherCopyStopsAnyChange_data();
    void otherCopyStopsAnyChange();
    void unwritableFolderToldInPlainWords_data();
    void unwritableFolderToldInPlainWords();
};

void TestDataFileMove::moveToFolderWithoutDataFile_data() {
    QTest::addColumn<bool>("trailingSlash");
    QTest::addColumn<bool>("strayBackup"); // the new folder holds a backup of a data file no longer there
    QTest::addColumn<bool>("ldbFolder");   // a folder named roster.ldb there: only the folder itself is locked
    QTest::newRow("empty folder") << false << false << false;
    QTest::newRow("picked with a trailing slash") << true << false << false;
    QTest::newRow("a backup left there") << false << true << false;
    QTest::newRow("roster.ldb cannot be used there") << false << false << true;
}

void TestDataFileMove::moveToFolderWithoutDataFile() {
    QFETCH(bool, trailingSlash);
    QFETCH(bool, strayBackup);
    QFETCH(bool, ldbFolder);
    Folders f;
    QVERIFY(f.make());
    if (ldbFolder)
        QVERIFY(QDir(f.newFolder).mkdir("roster.ldb"));
    if (strayBackup)
        QVERIFY(makePeopleFile(f.newFolder + "/rostback.mdb", 5, QStringLiteral("Stray")));
    const QStringList stray = dumpPeople(f.newFolder + "/rostback.mdb");
    f.dialogs.expectYesNo(moveQuestion, true);
    const FolderChangeResult r = f.change(f.newFolder + (trailingSlash ? "/" : ""));
    QVERIFY2(f.dialogs.allDone(), qPrintable(f.dialogs.report()));
    QCOMPARE(f.dialogs.messages, QStringList());
    QCOMPARE(r.change, FolderChange::Moved);
    QVERIFY(r.windowsClosed);
    QCOMPARE(f.windowsClosed, 1);
    QCOMPARE(f.lock.state(), ldbFolder ? DataFileLock::State::HeldFolderOnly : DataFileLock::State::Held);
    const QString wrong = f.onNewFolder();
    QVERIFY2(wrong.isEmpty(), qPrintable(wrong));
    QCOMPARE(dumpPeople(f.newFolder + "/roster.mdb"), f.oldPeople);
    QCOMPARE(checkDataFile(f.newFolder + "/roster.mdb"), DataFileHealth::Good);
    QCOMPARE(dumpPeople(f.newFolder + "/rostback.mdb"), f.oldBackup); // the backup went along
    QCOMPARE(folderListing(f.oldFolder), QStringList());
    // The settings named the new folder while the old one still held its files, and its note of the move.
    QCOMPARE(f.remembered.size(), 1);
    QVERIFY2(f.remembered[0].startsWith(f.newFolder + " " +
                                        sorted({"roster.ldb", "roster.mdb", "rostback.mdb", "roster.move"}).join(',') +
                                        " "),
             qPrintable(f.remembered[0]));
    QStringList expected{"roster.ldb", "roster.mdb", "rostback.mdb"};
    if (strayBackup)
        expected.prepend("rostback.before-move-*.mdb");
    QCOMPARE(folderListing(f.newFolder), sorted(expected));
    if (strayBackup) {
        const QStringList kept = QDir(f.newFolder).entryList({"rostback.before-move-*"});
        QCOMPARE(dumpPeople(f.newFolder + "/" + kept.value(0)), stray);
    }
}

void TestDataFileMove::folderWithDataFile_data() {
    QTest::addColumn<bool>("move");
    QTest::addColumn<bool>("overwrite");
    QTest::addColumn<FolderChange>("change");
    QTest::addColumn<QString>("message");
    QTest::newRow("move, overwrite") << true << true << FolderChange::Replaced << QString();
    QTest::newRow("move, keep the file there") << true << false << FolderChange::Adopted << QString();
    QTest::newRow("no move") << false << false << FolderChange::Adopted
                             << QString("Another Zindo data file found, New file will now be used.");
}

// The file already there is used, or replaced by a checked copy; the old files stay where they are.
void TestDataFileMove::folderWithDataFile() {
    QFETCH(bool, move);
    QFETCH(bool, overwrite);
    QFETCH(FolderChange, change);
    QFETCH(QString, message);
    Folders f;
    QVERIFY(f.make());
    const QString there = f.newFolder + "/roster.mdb";
    QVERIFY(makePeopleFile(there, 40, QStringLiteral("There")));
    const QStringList thereBefore = dumpPeople(there);
    f.dialogs.expectYesNo(moveQuestion, move);
    if (move)
        f.dialogs.expectYesNo(overwriteQuestion, overwrite);
    const FolderChangeResult r = f.change(f.newFolder);
    QVERIFY2(f.dialogs.allDone(), qPrintable(f.dialogs.report()));
    if (move)
        QCOMPARE(f.dialogs.shown[1], "yesno|Overwrite " + there + "|" + overwriteQuestion);
    QCOMPARE(f.dialogs.messages, message.isEmpty() ? QStringList() : QStringList{message});
    QCOMPARE(r.change, change);
    QVERIFY(r.windowsClosed);
    const QString wrong = f.onNewFolder();
    QVERIFY2(wrong.isEmpty(), qPrintable(wrong));
    QCOMPARE(dumpPeople(there), overwrite ? f.oldPeople : thereBefore);
    QCOMPARE(dumpPeople(f.oldFolder + "/roster.mdb"), f.oldPeople);
    QCOMPARE(dumpPeople(f.oldFolder + "/rostback.mdb"), f.oldBackup);
    QCOMPARE(folderListing(f.newFolder), (QStringList{"roster.ldb", "roster.mdb"}));
}

void TestDataFileMove::otherProgramsFileIsLeftAlone_data() {
    QTest::addColumn<bool>("move");
    QTest::addColumn<bool>("overwrite");
    QTest::newRow("no move") << false << false;
    QTest::newRow("move, keep the file there") << true << false;
    QTest::newRow("move, overwrite") << true << true;
}

// A roster.mdb of another program (an SQLite file without table Data) in the folder picked is said to be so, and
// stays where and as it is: not renamed as a damaged copy, not repaired, not replaced; nothing else changes.
void TestDataFileMove::otherProgramsFileIsLeftAlone() {
    QFETCH(bool, move);
    QFETCH(bool, overwrite);
    Folders f;
    QVERIFY(f.make());
    const QString there = f.newFolder + "/roster.mdb";
    {
        SQLite::Database db(nativePath(there), SQLite::OPEN_READWRITE | SQLite::OPEN_CREATE);
        db.exec("CREATE TABLE Recipes (Name TEXT, Steps TEXT); INSERT INTO Recipes VALUES ('Bread', 'Knead')");
    }
    const QByteArray before = readFile(there);
    f.dialogs.expectYesNo(moveQuestion, move);
    if (move)
        f.dialogs.expectYesNo(overwriteQuestion, overwrite);
    const FolderChangeResult r = f.change(f.newFolder);
    QVERIFY2(f.dialogs.allDone(), qPrintable(f.dialogs.report()));
    QCOMPARE(f.dialogs.messages.size(), 1);
    QVERIFY2(f.dialogs.messages[0].startsWith(QString("The file %1 is not a Zindo data file").arg(there)),
             qPrintable(f.dialogs.messages[0]));
    QCOMPARE(r.change, FolderChange::Unchanged);
    QVERIFY(!r.windowsClosed);
    QCOMPARE(readFile(there), before);
    QCOMPARE(folderListing(f.newFolder), QStringList{"roster.mdb"});
    const QString wrong = f.oldUntouched();
    QVERIFY2(wrong.isEmpty(), qPrintable(wrong));
}

void TestDataFileMove::noMove_data() {
    QTest::addColumn<bool>("trailingSlash");
    QTest::addColumn<bool>("strayBackup"); // the new folder holds a backup of a data file no longer there
    QTest::newRow("folder") << false << false;
    QTest::newRow("folder with a trailing slash") << true << false;
    QTest::newRow("a backup left there") << false << true;
}

// Without a move into a folder with no data file, a new, empty one is there at once, as the message says.
void TestDataFileMove::noMove() {
    QFETCH(bool, trailingSlash);
    QFETCH(bool, strayBackup);
    Folders f;
    QVERIFY(f.make());
    if (strayBackup)
        QVERIFY(makePeopleFile(f.newFolder + "/rostback.mdb", 5, QStringLiteral("Stray")));
    const QStringList stray = dumpPeople(f.newFolder + "/rostback.mdb");
    f.dialogs.expectYesNo(moveQuestion, false);
    const FolderChangeResult r = f.change(f.newFolder + (trailingSlash ? "/" : ""));
    QVERIFY2(f.dialogs.allDone(), qPrintable(f.dialogs.report()));
    QCOMPARE(f.dialogs.messages.value(0), "No data files found here.  New data file created!");
    QCOMPARE(f.dialogs.messages.size(), strayBackup ? 2 : 1);
    // The new file's first backup would replace the one found there: it is kept aside first.
    QCOMPARE(folderListing(f.newFolder), strayBackup ? sorted({"roster.ldb", "roster.mdb", "rostback.before-new-*.mdb"})
                                                     : sorted({"roster.ldb", "roster.mdb"}));
    if (strayBackup) {
        const QStringList kept = QDir(f.newFolder).entryList({"rostback.before-new-*"});
        QCOMPARE(dumpPeople(f.newFolder + "/" + kept.value(0)), stray);
        QVERIFY(f.dialogs.messages[1].contains(kept.value(0)));
    }
    QCOMPARE(r.change, FolderChange::Created);
    QVERIFY(r.windowsClosed);
    const QString wrong = f.onNewFolder();
    QVERIFY2(wrong.isEmpty(), qPrintable(wrong));
    QCOMPARE(checkDataFile(f.newFolder + "/roster.mdb"), DataFileHealth::Good);
    QCOMPARE(peopleIn(f.newFolder + "/roster.mdb"), 0);
    QCOMPARE(dumpPeople(f.oldFolder + "/roster.mdb"), f.oldPeople);
}

void TestDataFileMove::sameFolderAsksNothing_data() {
    QTest::addColumn<QString>("picked"); // relative to the old folder's parent; "@" is the old folder
    QTest::newRow("same") << "@";
    QTest::newRow("trailing slash") << "@/";
    QTest::newRow("another spelling") << "@/../old";
    QTest::newRow("through a link") << "link";
}

void TestDataFileMove::sameFolderAsksNothing() {
    QFETCH(QString, picked);
    Folders f;
    QVERIFY(f.make());
    QVERIFY(QFile::link(f.oldFolder, f.root.filePath("link")));
    const QString path = picked.startsWith('@') ? f.oldFolder + picked.mid(1) : f.root.filePath(picked);
    const FolderChangeResult r = f.change(path); // any question would be a failure
    QVERIFY2(f.dialogs.allDone(), qPrintable(f.dialogs.report()));
    QCOMPARE(f.dialogs.shown, QStringList());
    QCOMPARE(r.change, FolderChange::Unchanged);
    QCOMPARE(f.windowsClosed, 0);
    const QString wrong = f.oldUntouched();
    QVERIFY2(wrong.isEmpty(), qPrintable(wrong));
    QCOMPARE(folderListing(f.oldFolder), sorted({"roster.ldb", "roster.mdb", "rostback.mdb"}));
}

void TestDataFileMove::failedCopyChangesNothing_data() {
    QTest::addColumn<bool>("fileThere");
    QTest::addColumn<QString>("fault");
    QTest::addColumn<QString>("told");
    QTest::newRow("disk full, empty folder") << false << "full"
                                             << "is full";
    QTest::newRow("disk full, overwriting") << true << "full"
                                            << "is full";
    QTest::newRow("damaged data file") << false << "damaged"
                                       << "read";
    QTest::newRow("folder removed meanwhile") << false << "removed"
                                              << "no longer exists";
}

// A copy that fails half-way, or that does not check out, is removed; the old files, DataFolder and the lock stay
// as they were, and the windows open again on the old file.
void TestDataFileMove::failedCopyChangesNothing() {
    QFETCH(bool, fileThere);
    QFETCH(QString, fault);
    QFETCH(QString, told);
    Folders f;
    QVERIFY(f.make());
    const QString there = f.newFolder + "/roster.mdb";
    if (fileThere)
        QVERIFY(makePeopleFile(there, 40, QStringLiteral("There")));
    const QByteArray thereBefore = readFile(there);
    const QString data = f.oldFolder + "/roster.mdb";
    if (fault == "damaged") {
        const QList<int> leaves = pagesOf(data, "Data", "leaf");
        QVERIFY(leaves.size() > 4);
        QVERIFY(overwritePage(data, leaves[leaves.size() / 2]));
        f.oldPeople = dumpPeople(data);
    }
    const QByteArray oldBytes = readFile(data);
    f.dialogs.expectYesNo(moveQuestion, true);
    if (fileThere)
        f.dialogs.expectYesNo(overwriteQuestion, true);
    FolderChangeResult r;
    {
        std::optional<FileSizeLimit> limit;
        if (fault == "full")
            limit.emplace(QFileInfo(data).size() / 2);
        r = f.change(f.newFolder, [&] {
            if (fault == "removed")
                return QDir(f.newFolder).removeRecursively();
            return true;
        });
    }
    QVERIFY2(f.dialogs.allDone(), qPrintable(f.dialogs.report()));
    QCOMPARE(f.dialogs.messages.size(), 1);
    QVERIFY2(f.dialogs.messages[0].startsWith("Error in copy!\r"), qPrintable(f.dialogs.messages[0]));
    QVERIFY2(f.dialogs.messages[0].contains(told), qPrintable(f.dialogs.messages[0]));
    QVERIFY2(f.dialogs.messages[0].endsWith("The data file stays in " + f.oldFolder + "."),
             qPrintable(f.dialogs.messages[0]));
    QCOMPARE(r.change, FolderChange::Unchanged);
    QVERIFY(r.windowsClosed); // they open again, on the old file
    const QString wrong = f.oldUntouched();
    QVERIFY2(wrong.isEmpty(), qPrintable(wrong));
    QCOMPARE(readFile(data), oldBytes);
    if (fault != "removed")
        QCOMPARE(folderListing(f.newFolder), fileThere ? QStringList{"roster.mdb"} : QStringList());
    QCOMPARE(readFile(there), thereBefore);
}

void TestDataFileMove::settingsNotSavedUndoTheChange_data() {
    QTest::addColumn<bool>("fileThere");
    QTest::addColumn<bool>("move");
    QTest::addColumn<bool>("overwrite");
    QTest::addColumn<QStringList>("newFolderAfter");
    QTest::newRow("move to an empty folder") << false << true << false << QStringList();
    QTest::newRow("move, overwrite") << true << true << true << QStringList{"roster.mdb"};
    QTest::newRow("move, keep the file there") << true << true << false << QStringList{"roster.mdb"};
    QTest::newRow("no move, a data file there") << true << false << false << QStringList{"roster.mdb"};
    QTest::newRow("no move, no data file there") << false << false << false << QStringList{"roster.mdb"};
}

// A settings file that cannot be written would send the next start to the old folder: the change is undone, the old
// files stay, and the windows open again on them.
void TestDataFileMove::settingsNotSavedUndoTheChange() {
    QFETCH(bool, fileThere);
    QFETCH(bool, move);
    QFETCH(bool, overwrite);
    QFETCH(QStringList, newFolderAfter);
    Folders f;
    QVERIFY(f.make());
    if (fileThere)
        QVERIFY(makePeopleFile(f.newFolder + "/roster.mdb", 40, QStringLiteral("There")));
    f.rememberWorks = false;
    f.dialogs.expectYesNo(moveQuestion, move);
    if (move && fileThere)
        f.dialogs.expectYesNo(overwriteQuestion, overwrite);
    const FolderChangeResult r = f.change(f.newFolder);
    QVERIFY2(f.dialogs.allDone(), qPrintable(f.dialogs.report()));
    QCOMPARE(f.remembered.size(), 1);
    QVERIFY(!f.dialogs.messages.isEmpty());
    QVERIFY2(f.dialogs.messages.last().endsWith("The data file stays in " + f.oldFolder + "."),
             qPrintable(f.dialogs.messages.last()));
    QCOMPARE(r.change, FolderChange::Unchanged);
    QVERIFY(r.windowsClosed);
    const QString wrong = f.oldUntouched();
    QVERIFY2(wrong.isEmpty(), qPrintable(wrong));
    QCOMPARE(folderListing(f.oldFolder), sorted({"roster.ldb", "roster.mdb", "rostback.mdb"}));
    QCOMPARE(folderListing(f.newFolder), newFolderAfter);
}

void TestDataFileMove::copyRemovedMeanwhile_data() {
    QTest::addColumn<QString>("removed"); // in the new folder, by another program, once the copies are in place
    QTest::newRow("the data file") << "roster.mdb";
    QTest::newRow("the whole folder") << "";
    QTest::newRow("the backup") << "rostback.mdb";
}

// Another program removes the checked copies before the old files go: no old file whose copy is gone is removed,
// and the settings name the folder that holds the data file.
void TestDataFileMove::copyRemovedMeanwhile() {
    QFETCH(QString, removed);
    Folders f;
    QVERIFY(f.make());
    f.whileRemembering = [&] {
        if (removed.isEmpty())
            QDir(f.newFolder).removeRecursively();
        else
            QFile::remove(f.newFolder + "/" + removed);
    };
    f.dialogs.expectYesNo(moveQuestion, true);
    const FolderChangeResult r = f.change(f.newFolder);
    QVERIFY2(f.dialogs.allDone(), qPrintable(f.dialogs.report()));
    QCOMPARE(f.dialogs.messages.size(), 1);
    const QString told = f.dialogs.messages[0];
    QVERIFY(r.windowsClosed);
    if (removed == "rostback.mdb") {
        QCOMPARE(r.change, FolderChange::Moved);
        QCOMPARE(f.settings.DataFolder, f.newFolder);
        QCOMPARE(f.remembered.size(), 1);
        QVERIFY2(told.contains("its copy " + f.newFolder + "/rostback.mdb was removed"), qPrintable(told));
        QCOMPARE(dumpPeople(f.newFolder + "/roster.mdb"), f.oldPeople);
        QCOMPARE(dumpPeople(f.oldFolder + "/rostback.mdb"), f.oldBackup);
        QVERIFY(!QFile::exists(f.oldFolder + "/roster.mdb"));
        return;
    }
    QCOMPARE(r.change, FolderChange::Unchanged);
    QVERIFY2(told.startsWith("Error in copy!\r") && told.contains("removed or changed by another program"),
             qPrintable(told));
    QCOMPARE(f.remembered.size(), 2); // the new folder, then the old one again
    QVERIFY2(f.remembered[1].startsWith(f.oldFolder + " "), qPrintable(f.remembered[1]));
    const QString wrong = f.oldUntouched();
    QVERIFY2(wrong.isEmpty(), qPrintable(wrong));
    QCOMPARE(folderListing(f.oldFolder), sorted({"roster.ldb", "roster.mdb", "rostback.mdb"}));
}

// The move runs only while this copy holds the data folder: a second running copy keeps it from moving, and a
// second copy started meanwhile finds both folders taken until the data file is in the new one.
void TestDataFileMove::secondCopyOfTheProgram() {
    {
        // Another copy of the program started first and holds the old folder.
        QTemporaryDir root;
        const QString oldFolder = root.filePath("old"), newFolder = root.filePath("new");
        QVERIFY(QDir().mkpath(oldFolder) && QDir().mkpath(newFolder));
        QVERIFY(makePeopleFile(oldFolder + "/roster.mdb", 50));
        QProcess first;
        startHelper(first, oldFolder, "end");
        QByteArray seen;
        QVERIFY2(waitForOutput(first, "paused", seen), seen.constData());
        AppSettings settings;
        settings.DataFolder = oldFolder;
        DataFileLock lock;
        QCOMPARE(lock.acquire(oldFolder), DataFileLock::State::HeldByOther);
        ScriptedDialogs dialogs;
        dialogs.expectYesNo(moveQuestion, true);
        bool closed = false;
        const FolderChangeResult r = changeDataFolder(
            newFolder, settings, lock, dialogs, [&] { return closed = true; }, [] { return true; });
        QVERIFY2(dialogs.allDone(), qPrintable(dialogs.report()));
        QCOMPARE(dialogs.messages, QStringList{QString("Another copy of Zindo is using the data file in %1, so it "
                                                       "cannot be moved now.\rThe data file stays in %1.")
                                                   .arg(oldFolder)});
        QCOMPARE(r.change, FolderChange::Unchanged);
        QVERIFY(!closed);
        QCOMPARE(settings.DataFolder, oldFolder);
        QCOMPARE(peopleIn(oldFolder + "/roster.mdb"), 50);
        QCOMPARE(folderListing(newFolder), QStringList());
        first.kill();
        QVERIFY(first.waitForFinished(30000));
    }
    {
        // Another copy uses the new folder: nothing there is touched, and nothing asked.
        Folders f;
        QVERIFY(f.make());
        QVERIFY(makePeopleFile(f.newFolder + "/roster.mdb", 10, QStringLiteral("There")));
        QProcess other;
        startHelper(other, f.newFolder, "end");
        QByteArray seen;
        QVERIFY2(waitForOutput(other, "paused", seen), seen.constData());
        const QByteArray thereBefore = readFile(f.newFolder + "/roster.mdb");
        const FolderChangeResult r = f.change(f.newFolder);
        QCOMPARE(f.dialogs.messages.size(), 1);
        QVERIFY(f.dialogs.messages[0].startsWith("Another copy of Zindo is using the data file in " + f.newFolder));
        QCOMPARE(r.change, FolderChange::Unchanged);
        QCOMPARE(f.windowsClosed, 0);
        const QString wrong = f.oldUntouched();
        QVERIFY2(wrong.isEmpty(), qPrintable(wrong));
        QCOMPARE(readFile(f.newFolder + "/roster.mdb"), thereBefore);
        other.kill();
        QVERIFY(other.waitForFinished(30000));
    }
    {
        // While the files move, a second copy would find both folders held by this one.
        Folders f;
        QVERIFY(f.make());
        f.dialogs.expectYesNo(moveQuestion, true);
        QStringList whileMoving;
        const FolderChangeResult r = f.change(f.newFolder, [&] {
            for (const QString& folder : {f.oldFolder, f.newFolder}) {
                DataFileLock second;
                if (second.acquire(folder) != DataFileLock::State::HeldByOther)
                    whileMoving << folder;
            }
            return true;
        });
        QCOMPARE(r.change, FolderChange::Moved);
        QCOMPARE(whileMoving, QStringList());
        const QString wrong = f.onNewFolder();
        QVERIFY2(wrong.isEmpty(), qPrintable(wrong));
        // A copy started on the old folder now finds no lock to respect and no data file to use there.
        DataFileLock afterwards;
        QCOMPARE(afterwards.acquire(f.oldFolder), DataFileLock::State::Held);
    }
}

// Windows that cannot give up the data file (an edit that could not be stored) stop the change before any file.
void TestDataFileMove::windowsThatCannotCloseStopTheMove() {
    Folders f;
    QVERIFY(f.make());
    f.dialogs.expectYesNo(moveQuestion, true);
    const FolderChangeResult r = f.change(f.newFolder, [] { return false; });
    QVERIFY2(f.dialogs.allDone(), qPrintable(f.dialogs.report()));
    QCOMPARE(r.change, FolderChange::Unchanged);
    QVERIFY(!r.windowsClosed);
    const QString wrong = f.oldUntouched();
    QVERIFY2(wrong.isEmpty(), qPrintable(wrong));
    QCOMPARE(folderListing(f.newFolder), QStringList());
}

// A data file another program has open is not taken away from under it: the move is refused, and a file opened
// while it was being copied stays in the old folder.
void TestDataFileMove::anotherProgramHasTheFileOpen() {
    Folders f;
    QVERIFY(f.make());
    const QString data = f.oldFolder + "/roster.mdb";
    QProcess holder;
    holder.start("sh", {"-c", "exec 3<\"$0\"; echo ready; exec sleep 60", data});
    QByteArray seen;
    QVERIFY2(waitForOutput(holder, "ready", seen), seen.constData());
    // "ready" comes before the shell becomes sleep, the name the message tells.
    QTRY_COMPARE(readFile(QString("/proc/%1/comm").arg(holder.processId())), QByteArray("sleep\n"));

    f.dialogs.expectYesNo(moveQuestion, true);
    const FolderChangeResult r = f.change(f.newFolder);
    QVERIFY2(f.dialogs.allDone(), qPrintable(f.dialogs.report()));
    QCOMPARE(f.dialogs.messages,
             QStringList{QString("Another program (sleep) has the data file %1 open, so it cannot be moved now.\rThe "
                                 "data file stays in %2. Close that program and try again.")
                             .arg(data, f.oldFolder)});
    QCOMPARE(r.change, FolderChange::Unchanged);
    QVERIFY(r.windowsClosed);
    const QString wrong = f.oldUntouched();
    QVERIFY2(wrong.isEmpty(), qPrintable(wrong));
    QCOMPARE(folderListing(f.newFolder), QStringList());

    // Opened once the move had begun: the copy is in place, the old file stays where the other program has it.
    const DataFilesMove moved = moveDataFiles(f.oldFolder, f.newFolder);
    QVERIFY(moved.moved);
    QCOMPARE(moved.leftBehind,
             QStringList{
                 QString("The old data file %1 stayed where it was: another program (sleep) has it open.").arg(data)});
    QCOMPARE(dumpPeople(data), f.oldPeople);
    QCOMPARE(dumpPeople(f.newFolder + "/roster.mdb"), f.oldPeople);
    QVERIFY(!QFile::exists(f.oldFolder + "/rostback.mdb")); // nobody had the backup open: it moved
    holder.kill();
    QVERIFY(holder.waitForFinished(30000));
}

// A second copy of the program started before, during or just after a move (50 rounds, at different moments): it
// either keeps the move from beginning or waits for it, and then works on the folder the settings name. Nobody it
// adds is lost or left in a folder the settings no longer name.
void TestDataFileMove::copyStartedDuringTheMove() {
    for (int round = 0; round < 50; ++round) {
        Folders f;
        QVERIFY(f.make());
        const QString program = f.root.filePath("program");
        QVERIFY(QDir().mkpath(program));
        SettingsFiles files(program, f.dialogs);
        QVERIFY(files.SaveSettings(f.settings));
        QProcess second;
        const auto startSecond = [&] { startAddingHelper(second, program, 5); };
        const int moment = round % 3;
        if (moment == 0) {
            startSecond();
            QTest::qSleep(round / 3 % 8 * 3); // from before its start to well into it
        }
        f.dialogs.expectYesNo(moveQuestion, true);
        const FolderChangeResult r = changeDataFolder(
            f.newFolder, f.settings, f.lock, f.dialogs,
            [&] {
                if (moment == 1)
                    startSecond(); // the files are about to move
                return true;
            },
            [&] {
                const bool saved = files.SaveSettings(f.settings);
                if (moment == 2)
                    startSecond(); // the copies are in place, the settings name them, the old files are still there
                return saved;
            });
        QVERIFY2(second.waitForFinished(60000), qPrintable(QString("round %1").arg(round)));
        const QByteArray said = second.readAllStandardOutput();
        QVERIFY2(said.contains("added to"), said.constData());
        AppSettings named;
        QVERIFY(files.LoadSettings(named));
        const QString other = named.DataFolder == f.oldFolder ? f.newFolder : f.oldFolder;
        // (A copy that was done before the move began added its people to the file that moved.)
        QCOMPARE(named.DataFolder, f.settings.DataFolder);
        QCOMPARE(r.change == FolderChange::Moved, named.DataFolder == f.newFolder);
        QCOMPARE(peopleIn(named.DataFolder + "/roster.mdb"), 305);
        QVERIFY2(!QFile::exists(other + "/roster.mdb"), qPrintable(QString("round %1").arg(round)));
        QVERIFY2(QDir(other).entryList({"roster.*"}, QDir::Files).isEmpty(),
                 qPrintable(QDir(other).entryList().join(',')));
        if (moment != 0)
            QCOMPARE(r.change, FolderChange::Moved); // started once the move had begun: it waited
    }
}

void TestDataFileMove::otherCopyStopsAnyChange_data() {
    QTest::addColumn<bool>("move");
    QTest::addColumn<bool>("dataFileThere");
    QTest::newRow("a move") << true << false;
    QTest::newRow("a move onto a data file") << true << true;
    QTest::newRow("a new data file") << false << false;
    QTest::newRow("a data file found there") << false << true;
}

// While another copy of the program has the data file open, the data folder does not change at all: that copy
// would go on working in a folder the settings no longer name.
void TestDataFileMove::otherCopyStopsAnyChange() {
    QFETCH(bool, move);
    QFETCH(bool, dataFileThere);
    Folders f;
    QVERIFY(f.make());
    if (dataFileThere)
        QVERIFY(makePeopleFile(f.newFolder + "/roster.mdb", 10, QStringLiteral("There")));
    const QStringList newBefore = folderListing(f.newFolder);
    DataFileLock second; // the second copy, running on the old folder
    QCOMPARE(second.acquire(f.oldFolder), DataFileLock::State::HeldByOther);
    QCOMPARE(second.use(), DataFileLock::Use::Shared);
    f.dialogs.expectYesNo(moveQuestion, move);
    const FolderChangeResult r = f.change(f.newFolder);
    QVERIFY2(f.dialogs.allDone(), qPrintable(f.dialogs.report()));
    QCOMPARE(f.dialogs.messages.size(), 1);
    QVERIFY2(f.dialogs.messages[0].startsWith("Another copy of Zindo has the data file in " + f.oldFolder + " open"),
             qPrintable(f.dialogs.messages[0]));
    QCOMPARE(r.change, FolderChange::Unchanged);
    QCOMPARE(f.windowsClosed, 0);
    const QString wrong = f.oldUntouched();
    QVERIFY2(wrong.isEmpty(), qPrintable(wrong));
    QCOMPARE(folderListing(f.newFolder), newBefore);
    // Once it has ended, the change goes ahead.
    second.release();
    f.dialogs.expectYesNo(moveQuestion, true);
    if (dataFileThere)
        f.dialogs.expectYesNo(overwriteQuestion, true);
    QVERIFY(f.change(f.newFolder).change != FolderChange::Unchanged);
    QVERIFY2(f.dialogs.allDone(), qPrintable(f.dialogs.report()));
}

void TestDataFileMove::lineBreakInFolderName_data() {
    QTest::addColumn<QString>("name");
    QTest::newRow("line feed") << "new\nfolder";
    QTest::newRow("carriage return") << "new\rfolder";
    QTest::newRow("both, at the end") << "new\r\n";
}

// A folder whose name holds a line break would split the settings file's lines: it is refused for data, with a
// message and no question, and nothing is touched.
void TestDataFileMove::lineBreakInFolderName() {
    QFETCH(QString, name);
    Folders f;
    QVERIFY(f.make());
    const QString folder = f.root.filePath(name);
    QVERIFY(QDir().mkpath(folder));
    const FolderChangeResult r = f.change(folder);
    QVERIFY2(f.dialogs.allDone(), qPrintable(f.dialogs.report()));
    QCOMPARE(f.dialogs.messages.size(), 1);
    QVERIFY2(f.dialogs.messages[0].contains("holds a line break"), qPrintable(f.dialogs.messages[0]));
    QCOMPARE(r.change, FolderChange::Unchanged);
    QCOMPARE(f.windowsClosed, 0);
    const QString wrong = f.oldUntouched();
    QVERIFY2(wrong.isEmpty(), qPrintable(wrong));
    QCOMPARE(QDir(folder).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot), QStringList());
}

void TestDataFileMove::startRemovesWhatACutMoveLeft_data() {
    QTest::addColumn<QStringList>("left"); // in the folder the move went to when the program was killed
    QTest::newRow("the data file's copy half-way") << QStringList{"roster.mdb.moving", "roster.ldb"};
    QTest::newRow("the backup's copy half-way") << QStringList{"roster.mdb", "rostback.mdb.moving", "roster.ldb"};
    QTest::newRow("both copies in place") << QStringList{"roster.mdb", "rostback.mdb", "roster.ldb"};
    // A data file there that is not the copy (written to since): it stays.
    QTest::newRow("another file in the copy's place") << QStringList{"other:roster.mdb", "roster.ldb"};
    // Killed after the note of the last step was written, before the settings named the new folder.
    QTest::newRow("the last step's note written")
        << QStringList{"roster.mdb", "rostback.mdb", "roster.ldb", "roster.moved-here"};
}

// The program killed during a move, before the settings named the new folder: the next start (on the old folder)
// removes the unfinished copies, the copies in place that are still the same bytes as the files they were made of,
// and the lock file the move left in the new one, and its note.
void TestDataFileMove::startRemovesWhatACutMoveLeft() {
    QFETCH(QStringList, left);
    Folders f;
    QVERIFY(f.make());
    f.lock.release(); // the killed program's lock went with it
    for (const QString& name : left) {
        if (name.endsWith(".mdb") && !name.startsWith("other:")) // a copy checked and in place
            QVERIFY(QFile::copy(f.oldFolder + "/" + name, f.newFolder + "/" + name));
        else if (name == "other:roster.mdb")
            QVERIFY(makePeopleFile(f.newFolder + "/roster.mdb", 5, QStringLiteral("Other")));
        else if (name == "roster.moved-here")
            QVERIFY(writeFile(asideNotePath(f.newFolder), f.oldFolder.toUtf8()));
        else
            QVERIFY(writeFile(f.newFolder + "/" + name, QByteArray(100000, 'x')));
    }
    QVERIFY(writeFile(moveNotePath(f.oldFolder), f.newFolder.toUtf8()));
    const QString program = f.root.filePath("program");
    QVERIFY(QDir().mkpath(program));
    SettingsFiles files(program, f.dialogs);
    QVERIFY(files.SaveSettings(f.settings));
    DataFileLock lock;
    QVERIFY(settleDataFolder(files, f.settings, lock, f.dialogs, 0));
    QVERIFY2(f.dialogs.allDone(), qPrintable(f.dialogs.report()));
    QCOMPARE(f.dialogs.messages, QStringList());
    QCOMPARE(f.settings.DataFolder, f.oldFolder);
    QCOMPARE(folderListing(f.newFolder), left.contains("other:roster.mdb") ? QStringList{"roster.mdb"} : QStringList());
    QVERIFY(!QFile::exists(moveNotePath(f.oldFolder)));
    QCOMPARE(dumpPeople(f.oldFolder + "/roster.mdb"), f.oldPeople);
}

// The new folder removed by another program in the move's last step, after its copies were checked and in
// place: the old data file, set aside until its copy read whole, is put back, and the move is not done.
void TestDataFileMove::newFolderGoneAtTheLastStep() {
    Folders f;
    QVERIFY(f.make());
    const DataFilesMove moved =
        moveDataFiles(f.oldFolder, f.newFolder, {}, [&] { QVERIFY(QDir(f.newFolder).removeRecursively()); });
    QVERIFY(!moved.moved);
    QVERIFY(moved.copyGone);
    QCOMPARE(dumpPeople(f.oldFolder + "/roster.mdb"), f.oldPeople);
    QCOMPARE(dumpPeople(f.oldFolder + "/rostback.mdb"), f.oldBackup);
    QCOMPARE(folderListing(f.oldFolder), (QStringList{"rostback.mdb", "roster.ldb", "roster.mdb"}));
}

void TestDataFileMove::bothNotesWhileTheSettingsChange_data() {
    QTest::addColumn<bool>("settingsWritten"); // false: the settings could not name the new folder
    QTest::newRow("settings written") << true;
    QTest::newRow("settings not written") << false;
}

// While the settings change to the new folder, both notes are there (the old folder's, naming the new one, and
// the new folder's, naming the old one), so a start after a kill at that moment finds what the move left, on
// whichever folder the settings name. Afterwards neither is left.
void TestDataFileMove::bothNotesWhileTheSettingsChange() {
    QFETCH(bool, settingsWritten);
    Folders f;
    QVERIFY(f.make());
    bool bothThere = false;
    const DataFilesMove moved = moveDataFiles(f.oldFolder, f.newFolder, [&] {
        bothThere = QFile::exists(moveNotePath(f.oldFolder)) && QFile::exists(asideNotePath(f.newFolder));
        return settingsWritten;
    });
    QVERIFY(bothThere);
    QCOMPARE(moved.moved, settingsWritten);
    QVERIFY(!QFile::exists(moveNotePath(f.oldFolder)));
    QVERIFY(!QFile::exists(asideNotePath(f.newFolder)));
    const QStringList copies{"rostback.mdb", "roster.mdb"};
    const QStringList lockOnly{"roster.ldb"};
    const QStringList whole{"rostback.mdb", "roster.ldb", "roster.mdb"};
    QCOMPARE(folderListing(f.newFolder), settingsWritten ? copies : QStringList());
    QCOMPARE(folderListing(f.oldFolder), settingsWritten ? lockOnly : whole);
}

void TestDataFileMove::oldFilesStayUntilTheWindowsReadTheNewOne_data() {
    QTest::addColumn<bool>("folderRemoved"); // another program removes the new folder while the windows open
    QTest::addColumn<bool>("windowsOpen");   // the windows open on the moved file
    QTest::addColumn<QString>("told");       // empty: the move is done
    QTest::newRow("opened and read") << false << true << "";
    QTest::newRow("the windows cannot open the copy") << false << false << "could not be opened again in";
    QTest::newRow("folder removed, the windows fail") << true << false << "could not be opened again in";
    QTest::newRow("folder removed, the windows do not notice") << true << true << "removed or changed";
}

// The windows open again on the moved data file, with the new folder's lock, while the old files are still kept
// aside in the old folder; only once they have and the copy still reads whole do the old files go. Otherwise the
// old files take their names again, the settings and the lock are the old folder's, and the user is told.
void TestDataFileMove::oldFilesStayUntilTheWindowsReadTheNewOne() {
    QFETCH(bool, folderRemoved);
    QFETCH(bool, windowsOpen);
    QFETCH(QString, told);
    Folders f;
    QVERIFY(f.make());
    f.dialogs.expectYesNo(moveQuestion, true);
    QStringList oldWhileOpening;
    QString lockWhileOpening;
    const FolderChangeResult r = f.change(f.newFolder, {}, [&] {
        oldWhileOpening = folderListing(f.oldFolder);
        lockWhileOpening = f.lock.path();
        if (folderRemoved)
            QDir(f.newFolder).removeRecursively();
        return windowsOpen;
    });
    QVERIFY2(f.dialogs.allDone(), qPrintable(f.dialogs.report()));
    QCOMPARE(oldWhileOpening,
             (QStringList{"rostback.kept-until-moved-*.mdb", "roster.kept-until-moved-*.mdb", "roster.ldb"}));
    QCOMPARE(lockWhileOpening, f.newFolder + "/roster.ldb");
    QVERIFY(r.windowsClosed);
    if (told.isEmpty()) {
        QVERIFY2(f.dialogs.messages.isEmpty(), qPrintable(f.dialogs.messages.join('\n')));
        QCOMPARE(r.change, FolderChange::Moved);
        QVERIFY(r.windowsReopened);
        const QString wrong = f.onNewFolder();
        QVERIFY2(wrong.isEmpty(), qPrintable(wrong));
        QCOMPARE(folderListing(f.oldFolder), QStringList());
        QCOMPARE(folderListing(f.newFolder), (QStringList{"rostback.mdb", "roster.ldb", "roster.mdb"}));
        QCOMPARE(dumpPeople(f.newFolder + "/roster.mdb"), f.oldPeople);
        return;
    }
    QCOMPARE(f.dialogs.messages.size(), 1);
    QVERIFY2(f.dialogs.messages[0].startsWith("Error in copy!\r"), qPrintable(f.dialogs.messages[0]));
    QVERIFY2(f.dialogs.messages[0].contains(told), qPrintable(f.dialogs.messages[0]));
    QVERIFY2(f.dialogs.messages[0].endsWith("The data file stays in " + f.oldFolder + "."),
             qPrintable(f.dialogs.messages[0]));
    QCOMPARE(r.change, FolderChange::Unchanged);
    QVERIFY(!r.windowsReopened); // they open again on the old folder
    const QString wrong = f.oldUntouched();
    QVERIFY2(wrong.isEmpty(), qPrintable(wrong));
    QCOMPARE(f.remembered.size(), 2);
    QVERIFY(f.remembered[1].startsWith(f.oldFolder + " ")); // the settings name the old folder again
    QCOMPARE(folderListing(f.oldFolder), (QStringList{"rostback.mdb", "roster.ldb", "roster.mdb"}));
}

void TestDataFileMove::startRemovesOldFilesAMoveKeptAside_data() {
    QTest::addColumn<bool>("setAside");       // false: killed before the old files took their names aside
    QTest::addColumn<bool>("copyDamaged");    // the data file's copy in the new folder no longer reads whole
    QTest::addColumn<bool>("copyFewer");      // the copy there is a sound file, but with fewer people
    QTest::addColumn<bool>("oldFolderInUse"); // another copy of the program holds the old folder's lock
    QTest::addColumn<bool>("oldFolderAway");  // at the first start the old folder is out of reach (a disk unmounted)
    QTest::addColumn<bool>("oldNoteLeft");    // killed before the old folder's note of the move went
    QTest::newRow("the copies read whole") << true << false << false << false << false << false;
    QTest::newRow("the data file's copy is damaged") << true << true << false << false << false << false;
    QTest::newRow("killed before the old files were set aside") << false << false << false << false << false << false;
    QTest::newRow("the copy holds fewer people") << true << false << true << false << false << false;
    QTest::newRow("not set aside, the copy holds fewer people") << false << false << true << false << false << false;
    QTest::newRow("another copy uses the old folder") << true << false << false << true << false << false;
    QTest::newRow("the old folder out of reach at the first start") << true << false << false << false << true << false;
    QTest::newRow("killed before the old folder's note went") << false << false << false << false << false << true;
}

// The program killed in a move's last step, the settings naming the new folder, the old files kept aside or still
// under their own names: the next start (on the new folder) removes each old file whose copy reads whole there with
// as many people, and tells where the others are kept.
void TestDataFileMove::startRemovesOldFilesAMoveKeptAside() {
    QFETCH(bool, setAside);
    QFETCH(bool, copyDamaged);
    QFETCH(bool, copyFewer);
    QFETCH(bool, oldFolderInUse);
    QFETCH(bool, oldFolderAway);
    QFETCH(bool, oldNoteLeft);
    Folders f;
    QVERIFY(f.make());
    f.lock.release(); // the killed program's lock went with it
    const QString stamp = setAside ? ".kept-until-moved-20261221-101500.mdb" : ".mdb";
    for (const char* name : {"roster", "rostback"}) {
        QVERIFY(QFile::copy(f.oldFolder + "/" + name + ".mdb", f.newFolder + "/" + name + ".mdb"));
        if (setAside)
            QVERIFY(QFile::rename(f.oldFolder + "/" + name + ".mdb", f.oldFolder + "/" + name + stamp));
    }
    const QString dataAside = f.oldFolder + "/roster" + stamp;
    const QString copy = f.newFolder + "/roster.mdb";
    if (copyDamaged) {
        const QList<int> leaves = pagesOf(copy, "Data", "leaf");
        QVERIFY(leaves.size() > 4);
        QVERIFY(overwritePage(copy, leaves[leaves.size() / 2]));
    }
    if (copyFewer) {
        QVERIFY(QFile::remove(copy));
        QVERIFY(makePeopleFile(copy, 1, QStringLiteral("Other")));
    }
    DataFileLock other;
    if (oldFolderInUse)
        QCOMPARE(other.acquire(f.oldFolder), DataFileLock::State::Held);
    QVERIFY(writeFile(asideNotePath(f.newFolder), f.oldFolder.toUtf8()));
    if (oldNoteLeft)
        QVERIFY(writeFile(moveNotePath(f.oldFolder), f.newFolder.toUtf8()));
    f.settings.DataFolder = f.newFolder;
    const QString program = f.root.filePath("program");
    QVERIFY(QDir().mkpath(program));
    SettingsFiles files(program, f.dialogs);
    QVERIFY(files.SaveSettings(f.settings));
    DataFileLock lock;
    if (oldFolderAway) {
        const QString away = f.oldFolder + "-away";
        QVERIFY(QDir().rename(f.oldFolder, away));
        QVERIFY(settleDataFolder(files, f.settings, lock, f.dialogs, 0));
        lock.release();
        QVERIFY(QDir().rename(away, f.oldFolder));
        QVERIFY(QFile::exists(asideNotePath(f.newFolder))); // looked at again once the folder is back
        QCOMPARE(f.dialogs.messages, QStringList());
    }
    QVERIFY(settleDataFolder(files, f.settings, lock, f.dialogs, 0));
    other.release();
    QVERIFY2(f.dialogs.allDone(), qPrintable(f.dialogs.report()));
    QCOMPARE(f.settings.DataFolder, f.newFolder);
    QVERIFY(!QFile::exists(asideNotePath(f.newFolder)));
    if (!copyDamaged && !copyFewer && !oldFolderInUse) {
        QCOMPARE(f.dialogs.messages, QStringList());
        QCOMPARE(folderListing(f.oldFolder), QStringList());
        return;
    }
    QStringList left{setAside ? "roster.kept-until-moved-*.mdb" : "roster.mdb"};
    if (oldFolderInUse)
        left << "rostback.kept-until-moved-*.mdb";
    QCOMPARE(folderListing(f.oldFolder), sorted(left));
    QCOMPARE(dumpPeople(dataAside), f.oldPeople);
    QCOMPARE(f.dialogs.messages.size(), 1);
    QVERIFY2(f.dialogs.messages[0].contains("was cut short") && f.dialogs.messages[0].contains(dataAside),
             qPrintable(f.dialogs.messages[0]));
}

void TestDataFileMove::unwritableFolderToldInPlainWords_data() {
    QTest::addColumn<bool>("move");
    QTest::addColumn<bool>("fileThere"); // a data file in the folder picked, to be overwritten
    QTest::newRow("move into it") << true << false;
    QTest::newRow("move, overwriting the file there") << true << true;
    QTest::newRow("a new data file there") << false << false;
}

// A folder the user may not write to, picked for the data file: what is wrong is said in the user's words (the
// folder, that it cannot be written) with what happens next, never in the data engine's.
void TestDataFileMove::unwritableFolderToldInPlainWords() {
    if (::geteuid() == 0) {
        const NormalUserRun run =
            runAsNormalUser(QStringLiteral("%1:%2").arg(QTest::currentTestFunction(), QTest::currentDataTag()));
        QVERIFY2(run.ok, qPrintable(run.output));
        return;
    }
    QFETCH(bool, move);
    QFETCH(bool, fileThere);
    Folders f;
    QVERIFY(f.make());
    if (fileThere)
        QVERIFY(makePeopleFile(f.newFolder + "/roster.mdb", 40, QStringLiteral("There")));
    QVERIFY(QFile::setPermissions(f.newFolder, QFile::ReadOwner | QFile::ExeOwner));
    f.dialogs.expectYesNo(moveQuestion, move);
    if (fileThere)
        f.dialogs.expectYesNo(overwriteQuestion, true);
    const FolderChangeResult r = f.change(f.newFolder);
    QFile::setPermissions(f.newFolder, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    QVERIFY2(f.dialogs.allDone(), qPrintable(f.dialogs.report()));
    QCOMPARE(r.change, FolderChange::Unchanged);
    QCOMPARE(f.dialogs.messages.size(), 1);
    const QString told = f.dialogs.messages[0];
    QVERIFY2(told.contains("The folder " + f.newFolder + " cannot be written"), qPrintable(told));
    QVERIFY2(told.endsWith("The data file stays in " + f.oldFolder + "."), qPrintable(told));
    for (const char* engine : {"unable to open", "database", ".new", ".moving", "could not be opened"})
        QVERIFY2(!told.contains(engine), qPrintable(told));
    const QString wrong = f.oldUntouched();
    QVERIFY2(wrong.isEmpty(), qPrintable(wrong));
    QCOMPARE(folderListing(f.newFolder), fileThere ? QStringList{"roster.mdb"} : QStringList());
}

QTEST_MAIN(TestDataFileMove)
#include "tst_data_file_move.moc"
