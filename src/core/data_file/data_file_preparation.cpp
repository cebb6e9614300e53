// SPDX-License-Identifier: GPL-3.0-or-later
#include "core/data_file/data_file_preparation.h"

#include "core/app/dialogs.h"
#include "core/app/paths.h"

#include "core/data_file/backups/backup_restore.h"
#include "core/data_file/check_messages.h"
#include "core/data_file/compaction.h"
#include "core/data_file/create_file.h"
#include "core/data_file/data_file_check.h"
#include "core/data_file/files/damaged_copy.h"
#include "core/data_file/files/data_file_lock.h"
#include "core/data_file/files/file_moves.h"
#include "core/data_file/files/log_merge.h"
#include "core/db/data_error.h"
#include "core/db/sync_state_reset.h"
#include "core/removed/removed_people.h"

#include <cerrno>

#include <SQLiteCpp/Database.h>

#include <unistd.h>

#include <QDateTime>
#include <QFile>
#include <QFileInfo>

namespace {
// Whether the file holds a sync's state or token, which a restore must forget; a file that does not read holds none
// that can be forgotten here. Opened for writing, so that a journal a killed write left beside it is rolled back
// into it first (a read-only connection cannot).
bool holdsSyncState(const QString& file) {
    try {
        SQLite::Database db(nativePath(file), SQLite::OPEN_READWRITE, 5000);
        db.execAndGet("SELECT count(*) FROM sqlite_master"); // the first read rolls a journal back
        // Each table asked apart: a file without one of them may still hold the other.
        for (const char* sql : {"SELECT EXISTS (SELECT 1 FROM SyncState)",
                                "SELECT EXISTS (SELECT 1 FROM SyncBook WHERE TOKEN IS NOT NULL)"}) {
            try {
                if (db.execAndGet(sql).getInt() != 0)
                    return true;
            } catch (const SQLite::Exception&) {
                // No such table here.
            }
        }
        return false;
    } catch (const std::exception&) {
        return false;
    }
}

// Something is at the path (a file, a folder or a link).
bool somethingAt(const QString& path) {
    const QFileInfo info(path);
    return info.exists() || info.isSymLink();
}

class Preparation {
public:
    Preparation(const QString& folder, Dialogs& dialogs, const PreparationSteps& steps, DataFileLock& lock)
        : m_paths{folder, joinPath(folder, QStringLiteral("roster.mdb")),
                  joinPath(folder, QStringLiteral("rostback.mdb")), joinPath(folder, QStringLiteral("rosttemp.mdb"))},
          m_dialogs(dialogs), m_steps(steps), m_lock(lock),
          m_compaction(m_paths, steps, lock, {[this](int n) { report(n); }, [this] { readWindowPlace(); }}) {}

    PreparedFile run(bool repairFirst) {
        takeFolder();
        // Asked before anything is made: a folder that has neither file though it was used before may be a disk
        // that is not connected.
        m_askBeforeNew = m_steps.usedBefore && QFileInfo(m_paths.folder).isDir() && !somethingAt(m_paths.data) &&
                         !somethingAt(m_paths.backup);
        if (const PreparedFile r = ensureDataFile(repairFirst); r != PreparedFile::Ready)
            return r;
        report(40);
        // A file just restored, repaired or made anew is told as such; only the file found is compared with its
        // backup.
        Compaction::Result block = compactAndRotate(!m_dataReplaced);
        if (block == Compaction::Result::Shrunk) {
            askToRestore(m_compaction.shrink());
            block = compactAndRotate(false);
        }
        if (block == Compaction::Result::FoundDamage) {
            // The compaction reads every page and found damage the start's check did not see: repair it (keeping
            // a copy first, as always) and compact once more.
            if (const PreparedFile r = ensureDataFile(true); r != PreparedFile::Ready)
                return r;
            block = compactAndRotate();
        }
        if (block == Compaction::Result::FoundDamage || block == Compaction::Result::Stopped)
            tellNoBackup(block);
        // Removed people past their days leave the bin: where the compaction did not drop them from its copy, on
        // the data file itself.
        if (m_lock.held() && !(block == Compaction::Result::Done && m_compaction.binExpired()))
            RemovedPeople::dropOlderThan(m_paths.data, m_steps.removedDaysKept);
        // The bar passes every step of the sequence, also where the compaction stopped short of its own 50, 60
        // and 70 or was not run; a value already shown is not shown again.
        report(50);
        report(60);
        readWindowPlace();
        report(70);
        report(80);
        return PreparedFile::Ready;
    }

private:
    // The lock first: nothing changes the data files without it, as without it it is not known that no other copy
    // of Zindo is running. Only where there is no folder at all is there nothing another copy could change (the
    // file is then made, or its lack told, as for a missing file).
    void takeFolder() {
        m_lock.acquire(m_paths.folder);
        followLink();
        m_noLock = m_lock.state() == DataFileLock::State::Unavailable && QFileInfo(m_paths.folder).isDir();
        m_mayChange = m_lock.held() || !QFileInfo(m_paths.folder).isDir();
        // Before any check, copy or rename: a log left by a program that used a file in WAL mode holds people of
        // that file. Only the holder of the lock merges it (another copy of Zindo may have the file open).
        if (m_lock.held()) {
            mergeLog(m_paths.data);
            mergeLog(m_paths.backup);
        }
    }

    // A data file kept elsewhere through a link stays there: the link is left as it is, and the check, repair,
    // restore and compaction work on the file it names, the compacted copy made beside that file (a rename never
    // leaves its folder's file system). The backup stays in the data folder.
    void followLink() {
        const QString target = linkTarget(m_paths.data);
        if (target.isEmpty())
            return;
        m_paths.data = target;
        m_paths.temp = joinPath(QFileInfo(target).absolutePath(), QStringLiteral("rosttemp.mdb"));
    }

    // The data folder, and the folder of the file a link names.
    void syncFolders() {
        syncFolder(m_paths.folder);
        const QString own = QFileInfo(m_paths.data).absolutePath();
        if (own != QFileInfo(m_paths.folder).absoluteFilePath())
            syncFolder(own);
    }

    // The progress bar only moves forward (a second round of checks after found damage repeats no value).
    void report(int n) {
        if (n <= m_lastProgress)
            return;
        m_lastProgress = n;
        if (m_steps.progress)
            m_steps.progress(n);
    }
    void readWindowPlace() {
        if (m_windowPlaceRead)
            return;
        m_windowPlaceRead = true;
        if (m_steps.loadWindowPlace)
            m_steps.loadWindowPlace();
    }

    // Merges the file's log into it; a log that is not the file's own is kept aside, out of SQLite's way.
    void mergeLog(const QString& file) {
        if (mergeLeftoverLog(file) == LogMerge::NotItsOwn)
            setOrphanLogAside(file);
    }

    // A log and journal left without their file (or beside a file they do not belong to) would be played back
    // into the next file of that name and ruin it: they are kept aside, the log's index (nothing but a cache of
    // the log) removed.
    void setOrphanLogAside(const QString& file) {
        QStringList leftovers{logOf(file)};
        if (!somethingAt(file))
            leftovers << file + QStringLiteral("-journal"); // beside its own file, a journal is rolled back
        for (const QString& leftover : leftovers) {
            if (!somethingAt(leftover))
                continue;
            try {
                keepCopyAside(leftover, QStringLiteral("orphan"), DamagedCopy::Move);
            } catch (const DataError&) {
                QFile::remove(leftover);
            }
        }
        QFile::remove(logIndexOf(file));
    }

    // The check loop: a usable data file, by check, repair, restore or creation.
    PreparedFile ensureDataFile(bool repairFirst) {
        bool restored = false;
        const QString& data = m_paths.data;
        // Each turn either ends or uses up one way out (repair, restore), so three turns are always enough.
        for (int turn = 0; turn < 3; ++turn) {
            FileCheckOutcome outcome;
            const bool ok = repairFirst && turn == 0 ? repairFoundDamage(data, m_mayChange, &outcome, m_paths.backup)
                                                     : FileOK(data, m_mayChange, &outcome, m_paths.backup);
            if (!tell(outcome))
                return PreparedFile::Unusable;
            if (ok) {
                if (restored)
                    forgetRestoredSync(data);
                report(30);
                return PreparedFile::Ready;
            }
            if (!m_mayChange) {
                m_dialogs.message(inUseText(data, m_paths.folder, m_noLock, m_lock.problem()));
                return PreparedFile::Unusable;
            }
            // A journal or log without its data file would be played back into the restored or new file.
            if (!somethingAt(data))
                setOrphanLogAside(data);
            if (!restored && FileExists(m_paths.backup) && !somethingAt(data)) {
                m_dialogs.message(QStringLiteral("Data file missing or damaged") + CR +
                                  QStringLiteral("About to restore from auto-backup"));
                restored = true;
                m_dataReplaced = true;
                // Forgotten in the backup before it takes the data file's name: a start killed during the check
                // that follows never leaves the data file with the state of the backup's day. A backup that
                // does not take it (damaged; the check may mend it) is forgotten after the check. A journal still
                // beside the backup (a writer at work, or one that could not be rolled back) is the backup's own,
                // and never parted from it.
                try {
                    if (holdsSyncState(m_paths.backup))
                        forgetSyncState(m_paths.backup);
                } catch (const DataError&) {
                    // Forgotten after the check instead.
                }
                if (somethingAt(m_paths.backup + QStringLiteral("-journal"))) {
                    m_dialogs.message(notRestoredText(m_paths.backup, data, EBUSY));
                    return PreparedFile::Unusable;
                }
                if (moveNoReplace(m_paths.backup, data)) {
                    syncFolders();
                    if (m_steps.afterStep)
                        m_steps.afterStep(PreparationStep::BackupRestored);
                    continue;
                }
                // The backup could not take the data file's place (it is copied where a link leads to another
                // disk, and that disk is full, say). A new, empty file must not be made instead: the rotation
                // would then replace the backup, with everyone in it, by that empty file.
                m_dialogs.message(notRestoredText(m_paths.backup, data, errno));
                return PreparedFile::Unusable;
            }
            break;
        }
        return createDataFile();
    }

    // The backup's sync state is that of its day: the next sync begins afresh rather than undo the restore. A
    // file that does not take it is told, as the next sync would remove the people just brought back.
    void forgetRestoredSync(const QString& data) {
        try {
            forgetSyncState(data);
        } catch (const DataError& e) {
            m_dialogs.message(QStringLiteral("The sync with the address book server may remove people again: ") +
                              e.message());
        }
    }

    PreparedFile createDataFile() {
        if (m_askBeforeNew && !somethingAt(m_paths.data)) {
            m_askBeforeNew = false;
            const int choice =
                m_dialogs.choose(disconnectedDiskText(m_paths.folder), QStringLiteral("No data file"),
                                 {QStringLiteral("Make an empty file"), QStringLiteral("Choose another folder"),
                                  QStringLiteral("Leave Zindo")});
            if (choice == 1)
                return PreparedFile::AnotherFolder;
            if (choice != 0)
                return PreparedFile::Left;
        }
        m_dataReplaced = true;
        bool refused = false;
        if (CreateFile(
                m_paths.data, m_dialogs, [this](int n) { report(n); }, &refused))
            return PreparedFile::Ready;
        return refused ? PreparedFile::Left : PreparedFile::Unusable;
    }

    // Tells the user what the check did, where there is something to tell. False when the file cannot be used.
    bool tell(const FileCheckOutcome& o) {
        using Kind = FileCheckOutcome::Kind;
        switch (o.kind) {
        case Kind::Good:
        case Kind::Repaired:
        case Kind::Missing:
            return true;
        case Kind::RepairedWithLoss: {
            m_dataReplaced = true;
            // The backup still holds everyone as they were at the previous start; the rotation below would
            // replace it, so it is kept too.
            QString keptBackup;
            if (FileExists(m_paths.backup)) {
                try {
                    keptBackup = keepCopyAside(m_paths.backup, QStringLiteral("before-repair"), DamagedCopy::Copy);
                } catch (const DataError&) {
                    // The backup itself stays where it is; only its extra copy is missing.
                }
            }
            m_dialogs.message(repairedWithLossText(o, m_paths.data, keptBackup));
            return true;
        }
        case Kind::Unrepairable:
            m_dataReplaced = true;
            m_dialogs.message(notRepairedText(o, m_paths.data));
            return true;
        case Kind::InUse:
            m_dialogs.message(inUseText(m_paths.data, m_paths.folder, m_noLock, m_lock.problem()));
            return false;
        case Kind::NotKept:
        case Kind::NoRoom:
        case Kind::CannotWrite:
        case Kind::FolderReadOnly:
            m_dialogs.message(notRepairedText(o, m_paths.data));
            return false;
        }
        return true;
    }

    Compaction::Result compactAndRotate(bool checkShrink = false) {
        if (!m_lock.held() && m_noLock && !m_noLockTold) {
            m_noLockTold = true;
            m_dialogs.message(noLockText(m_paths.folder, m_lock.problem()));
        }
        return m_compaction.run(m_dataReplaced, checkShrink);
    }

    // The data file was emptied or lost most of its people since its newest backup: asked once whether to put
    // that backup back (the file as it is kept beside it).
    void askToRestore(const Compaction::Shrink& shrink) {
        const QString when = QFileInfo(m_paths.backup).lastModified().toString(QStringLiteral("yyyy-MM-dd HH:mm"));
        const QString found =
            shrink.people == 0
                ? QStringLiteral("The data file %1 holds nobody").arg(m_paths.data)
                : QStringLiteral("The data file %1 holds %2 people").arg(m_paths.data).arg(shrink.people);
        const int choice = m_dialogs.choose(
            found + QStringLiteral(", but its newest backup, of %1, holds %2.").arg(when).arg(shrink.backupPeople) +
                CR + QStringLiteral("Put that backup back? The data file as it is now is kept beside it."),
            QStringLiteral("People missing"),
            {QStringLiteral("Restore the backup"), QStringLiteral("Keep the file as it is")});
        if (choice != 0)
            return;
        const RestoreOutcome r = restoreBackup(m_paths.folder, m_paths.backup, m_lock);
        if (!r.restored) {
            m_dialogs.message(QStringLiteral("The backup was not restored: %1.").arg(r.problem));
            return;
        }
        m_dataReplaced = true;
        m_dialogs.message(QStringLiteral("The backup of %1 is the data file now.").arg(when) + CR +
                          QStringLiteral("The data file as it was is kept as %1.").arg(r.keptAside));
    }

    // A start that could not make its backup says so, once, with the reason. A folder that cannot be written is
    // told by the start itself (no change can be kept there either).
    void tellNoBackup(Compaction::Result block) {
        if (::access(QFile::encodeName(m_paths.folder).constData(), W_OK) != 0)
            return;
        const QString problem = block == Compaction::Result::FoundDamage
                                    ? QStringLiteral("the compacted copy of the repaired file did not pass its check")
                                    : m_compaction.problem();
        m_dialogs.message(noBackupText(m_paths.folder, problem, m_compaction.noRoom()));
    }

    DataFilePaths m_paths;
    Dialogs& m_dialogs;
    const PreparationSteps& m_steps;
    DataFileLock& m_lock;
    Compaction m_compaction;
    bool m_mayChange = true;
    bool m_noLock = false; // the data folder is there, but it could not be locked
    bool m_noLockTold = false;
    bool m_dataReplaced = false; // the data file is not the one the folder held at the start (restored, new...)
    bool m_windowPlaceRead = false;
    bool m_askBeforeNew = false; // ask before an empty data file is made (see PreparationSteps::usedBefore)
    int m_lastProgress = -1;
};

} // namespace

PreparedFile prepareDataFile(const QString& dataFolder, Dialogs& dialogs, const PreparationSteps& steps,
                             DataFileLock& lock) {
    return Preparation(dataFolder, dialogs, steps, lock).run(false);
}

PreparedFile repairUnreadDataFile(const QString& dataFolder, Dialogs& dialogs, const PreparationSteps& steps,
                                  DataFileLock& lock) {
    return Preparation(dataFolder, dialogs, steps, lock).run(true);
}
