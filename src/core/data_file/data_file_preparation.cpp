// SPDX-License-Identifier: GPL-3.0-or-later
#include "core/data_file/data_file_preparation.h"

#include "core/app/dialogs.h"
#include "core/app/paths.h"
#include "core/data_file/create_file.h"
#include "core/data_file/data_file_check.h"
#include "core/data_file/files/damaged_copy.h"
#include "core/data_file/files/data_file_lock.h"
#include "core/data_file/files/file_moves.h"
#include "core/data_file/files/log_merge.h"
#include "core/data_file/files/sole_use_claim.h"
#include "core/db/data_connection.h"
#include "core/db/data_error.h"

#include <cerrno>
#include <cstring>
#include <optional>

#include <sqlite3.h>
#include <SQLiteCpp/Database.h>
#include <SQLiteCpp/Exception.h>
#include <SQLiteCpp/Statement.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>

namespace {

// Something is at the path (a file, a folder or a link).
bool somethingAt(const QString& path) {
    const QFileInfo info(path);
    return info.exists() || info.isSymLink();
}

class Preparation {
public:
    Preparation(const QString& folder, Dialogs& dialogs, const PreparationSteps& steps, DataFileLock& lock)
        : m_folder(folder), m_data(joinPath(folder, QStringLiteral("roster.mdb"))),
          m_backup(joinPath(folder, QStringLiteral("rostback.mdb"))),
          m_temp(joinPath(folder, QStringLiteral("rosttemp.mdb"))), m_dialogs(dialogs), m_steps(steps), m_lock(lock) {}

    bool run() {
        m_lock.acquire(m_folder);
        followLink();
        // Nothing changes the data files without the lock: without it, it is not known that no other copy of
        // Zindo is running. Only where there is no folder at all is there nothing another copy could change
        // (the file is then made, or its lack told, as for a missing file).
        m_noLock = m_lock.state() == DataFileLock::State::Unavailable && QFileInfo(m_folder).isDir();
        m_mayChange = m_lock.held() || !QFileInfo(m_folder).isDir();
        // Before any check, copy or rename: a log left by a program that used a file in WAL mode holds people of
        // that file. Only the holder of the lock merges it (another copy of Zindo may have the file open).
        if (m_lock.held()) {
            mergeLog(m_data);
            mergeLog(m_backup);
        }
        if (!ensureDataFile(false))
            return false;
        report(40);
        if (compactAndRotate() == Block::FoundDamage) {
            // The compaction reads every page and found damage the start's check did not see: repair it (keeping
            // a copy first, as always) and compact once more. A second failure is left silent, never retried.
            if (!ensureDataFile(true))
                return false;
            compactAndRotate();
        }
        report(50);
        report(60);
        readWindowPlace();
        report(70);
        report(80);
        return true;
    }

private:
    enum class Block { Done, Stopped, Skipped, FoundDamage };

    // A data file kept elsewhere through a link stays there: the link is left as it is, and the check, repair,
    // restore and compaction work on the file it names, the compacted copy made beside that file (a rename never
    // leaves its folder's file system). The backup stays in the data folder.
    void followLink() {
        const QString target = linkTarget(m_data);
        if (target.isEmpty())
            return;
        m_data = target;
        m_temp = joinPath(QFileInfo(target).absolutePath(), QStringLiteral("rosttemp.mdb"));
    }
    // The data file becomes the backup, in one rename. A file kept through a link on another file system cannot be
    // renamed into the data folder: the backup is then a copy of the compacted copy (the same people; the data file
    // itself is not read again while the claim is held, as an open of it would wait for the claim), and the data
    // file stays until the compacted copy replaces it.
    bool dataToBackup() {
        m_dataStayed = false;
        if (renameReplace(m_data, m_backup))
            return true;
        if (errno != EXDEV || !copyReplace(m_temp, m_backup))
            return false;
        m_dataStayed = true;
        return true;
    }
    bool tempToData() { return m_dataStayed ? renameReplace(m_temp, m_data) : renameNoReplace(m_temp, m_data); }

    // The data folder, and the folder of the file a link names.
    void syncFolders() {
        syncFolder(m_folder);
        const QString own = QFileInfo(m_data).absolutePath();
        if (own != QFileInfo(m_folder).absoluteFilePath())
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
    void after(PreparationStep step) {
        if (m_steps.afterStep)
            m_steps.afterStep(step);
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

    // The check loop: a usable data file, by check, repair, restore or creation. False when the program ends.
    bool ensureDataFile(bool repairFirst) {
        bool restored = false;
        // Each turn either ends or uses up one way out (repair, restore), so three turns are always enough.
        for (int turn = 0; turn < 3; ++turn) {
            FileCheckOutcome outcome;
            const bool ok = repairFirst && turn == 0 ? repairFoundDamage(m_data, m_mayChange, &outcome, m_backup)
                                                     : FileOK(m_data, m_mayChange, &outcome, m_backup);
            if (!tell(outcome))
                return false;
            if (ok) {
                report(30);
                return true;
            }
            if (!m_mayChange) {
                tellInUse();
                return false;
            }
            // A journal or log without its data file would be played back into the restored or new file.
            if (!somethingAt(m_data))
                setOrphanLogAside(m_data);
            if (!restored && FileExists(m_backup) && !somethingAt(m_data)) {
                m_dialogs.message(QStringLiteral("Data file missing or damaged") + CR +
                                  QStringLiteral("About to restore from auto-backup"));
                restored = true;
                m_dataReplaced = true;
                if (moveNoReplace(m_backup, m_data)) {
                    syncFolders();
                    continue;
                }
                // The backup could not take the data file's place (it is copied where a link leads to another
                // disk, and that disk is full, say). A new, empty file must not be made instead: the rotation
                // would then replace the backup, with everyone in it, by that empty file.
                tellNotRestored(errno);
                return false;
            }
            break;
        }
        m_dataReplaced = true;
        return CreateFile(m_data, m_dialogs, [this](int n) { report(n); });
    }

    // Tells the user what the check did, where there is something to tell. False when the program must end.
    bool tell(const FileCheckOutcome& o) {
        using Kind = FileCheckOutcome::Kind;
        switch (o.kind) {
        case Kind::Good:
        case Kind::Repaired:
        case Kind::Missing:
            return true;
        case Kind::RepairedWithLoss: {
            m_dataReplaced = true;
            QString text = QStringLiteral("The data file %1 was damaged. It has been repaired").arg(m_data);
            if (o.unread) {
                text += QStringLiteral(", but not everyone in it could be read: ");
                text += o.lost > 0 ? QStringLiteral("%1 people were saved and %2 were lost.").arg(o.saved).arg(o.lost)
                                   : QStringLiteral("%1 people were saved, and some could not be read.").arg(o.saved);
            } else {
                text += QStringLiteral(": all %1 people were saved.").arg(o.saved);
            }
            if (o.fromBackup > 0)
                text += CR +
                        QStringLiteral("%1 of them could not be read from the damaged file and were taken from the "
                                       "automatic backup of the previous start, as they were then.")
                            .arg(o.fromBackup) +
                        (o.fromBackupAll ? QStringLiteral(" People deleted since that start may be among them.")
                                         : QString());
            if (o.backupPeople > o.saved)
                text += CR + QStringLiteral("The automatic backup of the previous start holds %1 people, %2 more than "
                                            "the repaired file.")
                                 .arg(o.backupPeople)
                                 .arg(o.backupPeople - o.saved);
            if (o.cut > 0)
                text += CR + QStringLiteral("For %1 of them part of their details could not be read (a long note, "
                                            "for example); what could not be read was left empty.")
                                 .arg(o.cut);
            if (!o.notKept.isEmpty())
                text += CR + QStringLiteral("Of what was added to the file with another program, these could not be "
                                            "kept, or not in full: %1.")
                                 .arg(o.notKept.join(QStringLiteral(", ")));
            text += CR + QStringLiteral("The damaged file was kept unchanged as %1.").arg(o.keptCopy);
            // The backup still holds everyone as they were at the previous start; the rotation below would
            // replace it, so it is kept too.
            if (FileExists(m_backup)) {
                try {
                    const QString kept = keepCopyAside(m_backup, QStringLiteral("before-repair"), DamagedCopy::Copy);
                    text +=
                        CR + QStringLiteral("The automatic backup from the previous start was kept as %1.").arg(kept);
                } catch (const DataError&) {
                    // The backup itself stays where it is; only its extra copy is missing.
                }
            }
            m_dialogs.message(text);
            return true;
        }
        case Kind::Unrepairable:
            m_dataReplaced = true;
            m_dialogs.message(QStringLiteral("The data file %1 is damaged and could not be repaired.").arg(m_data) +
                              CR + QStringLiteral("It was kept unchanged as %1.").arg(o.keptCopy));
            return true;
        case Kind::NotKept:
            m_dialogs.message(QStringLiteral("The data file %1 is damaged, and it could not be kept aside before a "
                                             "repair (%2).")
                                  .arg(m_data, o.detail) +
                              CR + QStringLiteral("It was left as it is. Zindo cannot go on without a data file."));
            return false;
        case Kind::InUse:
            tellInUse();
            return false;
        case Kind::NoRoom:
        case Kind::CannotWrite:
            m_dialogs.message(
                (o.kind == Kind::NoRoom
                     ? QStringLiteral("The data file %1 is damaged, and there is not enough room on the disk to repair "
                                      "it. Nothing was changed.")
                               .arg(m_data) +
                           CR + QStringLiteral("Free some space and start Zindo again.")
                     : QStringLiteral("The data file %1 is damaged, and it could not be repaired (%2). Nothing was "
                                      "changed.")
                               .arg(m_data, o.detail) +
                           CR + QStringLiteral("Zindo cannot go on without a data file.")) +
                (o.keptCopy.isEmpty() ? QString()
                                      : CR + QStringLiteral("A copy of it was kept as %1.").arg(o.keptCopy)));
            return false;
        case Kind::FolderReadOnly:
            m_dialogs.message(QStringLiteral("The data file %1 is damaged, and its folder %2 cannot be written, so it "
                                             "can be neither kept aside nor repaired. Nothing was changed.")
                                  .arg(m_data, o.detail) +
                              CR + QStringLiteral("Let Zindo write to that folder and start it again."));
            return false;
        }
        return true;
    }

    void tellNotRestored(int why) {
        const bool room = why == ENOSPC || why == EDQUOT || why == EFBIG;
        const QString place = QFileInfo(m_data).absolutePath();
        m_dialogs.message(
            QStringLiteral("The automatic backup %1 could not take the place of the missing data file %2 (%3). "
                           "Nothing was changed; the backup is as it was.")
                .arg(m_backup, m_data,
                     room ? QStringLiteral("there is not enough room on the disk of %1").arg(place)
                          : QString::fromLocal8Bit(std::strerror(why))) +
            CR +
            (room ? QStringLiteral("Free some space there and start Zindo again.")
                  : QStringLiteral("Zindo cannot go on without a data file.")));
    }

    void tellInUse() {
        if (m_noLock) {
            m_dialogs.message(QStringLiteral("The data file %1 is missing or damaged, and Zindo could not lock its "
                                             "folder %2 (%3), so it changed nothing.")
                                  .arg(m_data, m_folder, m_lock.problem()) +
                              CR + QStringLiteral("Let Zindo read that folder and start it again."));
            return;
        }
        m_dialogs.message(QStringLiteral("The data file %1 is missing or damaged, and another copy of Zindo is using "
                                         "its folder.")
                              .arg(m_data) +
                          CR + QStringLiteral("Close the other copy of Zindo and start it again."));
    }

    // Leftovers kept aside at earlier starts pile up when start after start is killed; the newest is the one that
    // holds the latest people, and the older ones go, each with its journal. Copies of damaged files are not
    // leftovers and always stay.
    void keepNewestLeftoverOnly() {
        const QFileInfoList leftovers = QDir(m_folder).entryInfoList(
            {QStringLiteral("rosttemp.leftover-*.mdb")}, QDir::Files | QDir::Hidden | QDir::NoSymLinks, QDir::Time);
        for (qsizetype i = 1; i < leftovers.size(); ++i) {
            if (QFile::remove(leftovers[i].filePath()))
                QFile::remove(leftovers[i].filePath() + QStringLiteral("-journal"));
        }
    }

    // A compaction that failed may have met damage the start's check cannot see (a broken chain of a long
    // note's overflow pages, which a count never reads; VACUUM INTO then fails with whatever error the broken
    // chain leads to). The quick check reads those pages; it runs only here, never on a sound start.
    // It runs on the compaction's own connection, which holds the claim on the file.
    Block damagedAfterFailedCompaction(std::optional<SQLite::Database>& db) {
        if (!db)
            return Block::Stopped; // the file did not open: nothing was read that could tell
        try {
            SQLite::Statement check(*db, "PRAGMA quick_check");
            return check.executeStep() && check.getColumn(0).getString() == "ok" ? Block::Stopped : Block::FoundDamage;
        } catch (const SQLite::Exception& e) {
            const int code = e.getErrorCode();
            return code == SQLITE_CORRUPT || code == SQLITE_NOTADB ? Block::FoundDamage : Block::Stopped;
        }
    }

    // Compaction and backup rotation. Every step is checked, and the block stops at the first one that fails,
    // silently: the data file is only ever replaced by the compacted copy made and checked just now, and the old
    // backup only ever gives way to the file that becomes the new backup.
    Block compactAndRotate() {
        if (!m_lock.held()) {
            // Another copy of the program has the data file open, or the folder could not be locked.
            if (m_noLock)
                m_dialogs.message(QStringLiteral("Zindo could not lock the data folder %1 (%2), so it cannot keep "
                                                 "another copy of Zindo from changing the same files.")
                                      .arg(m_folder, m_lock.problem()) +
                                  CR +
                                  QStringLiteral("The data file was not compacted, and no automatic backup "
                                                 "was made at this start."));
            return Block::Skipped;
        }
        try {
            // A leftover of an interrupted start. It is a compaction of the data as it was then, so it is only
            // deleted when the data file is still the one found at this start; otherwise it is kept aside.
            if (somethingAt(m_temp)) {
                if (m_dataReplaced)
                    keepCopyAside(m_temp, QStringLiteral("leftover"), DamagedCopy::Move);
                else
                    QFile::remove(m_temp);
            }
            QFile::remove(m_temp + QStringLiteral("-journal"));
            QFile::remove(m_temp + QStringLiteral("-wal"));
            QFile::remove(m_temp + QStringLiteral("-shm"));
            keepNewestLeftoverOnly();
            if (somethingAt(m_temp))
                return Block::Stopped;
            // A log still beside the backup (another program has it open) would pass to the file that becomes
            // the backup by the rename below.
            if (somethingAt(logOf(m_backup)))
                return Block::Skipped;
            after(PreparationStep::TempCleared);

            qint64 people = 0;
            // The connection that compacts, and the claim that no other program has the data file open, both
            // held until the renames are done (the claim is declared second, so it is given up first).
            std::optional<SQLite::Database> db;
            std::optional<SoleUseClaim> claim;
            try {
                // Read-write, though nothing is written: on a read-only connection VACUUM INTO builds every index
                // anew from the table instead of copying it, which takes about five times as long.
                db.emplace(nativePath(m_data), SQLite::OPEN_READWRITE, 5000);
                claim.emplace(*db, m_steps.useLease);
                if (!claim->held())
                    return Block::Skipped; // another program holds the data file open
                people = db->execAndGet("SELECT count(*) FROM Data").getInt64();
                // The compacted copy replaces the data file: it is made with the data file's mode and owner.
                if (!createEmptyLike(m_temp, m_data))
                    return Block::Stopped;
                SQLite::Statement vacuum(*db, "VACUUM INTO ?");
                vacuum.bind(1, nativePath(m_temp));
                vacuum.exec();
            } catch (const SQLite::Exception& e) {
                QFile::remove(m_temp);
                const int code = e.getErrorCode();
                if (code == SQLITE_CORRUPT || code == SQLITE_NOTADB)
                    return Block::FoundDamage;
                return damagedAfterFailedCompaction(db);
            }
            bool copySound = false;
            try {
                SQLite::Database copy(nativePath(m_temp), SQLite::OPEN_READONLY, 5000);
                copySound = copy.execAndGet("SELECT count(*) FROM Data").getInt64() == people;
            } catch (const SQLite::Exception&) {
                copySound = false; // a copy that does not read is a failed compaction like any other
            }
            if (!copySound) {
                QFile::remove(m_temp);
                return damagedAfterFailedCompaction(db);
            }
            after(PreparationStep::Compacted);
            report(50);

            // The old backup is not deleted first: the rename below replaces it in one step.
            report(60);
            // A program that began to open the data file while it was compacted waits for the claim; it must
            // find the file where it was.
            if (!claim->stillSole()) {
                QFile::remove(m_temp);
                return Block::Skipped;
            }
            if (!dataToBackup()) {
                QFile::remove(m_temp);
                return Block::Stopped;
            }
            syncFolders();
            after(PreparationStep::DataToBackup);

            readWindowPlace();
            report(70);
            after(PreparationStep::WindowPlaceRead);

            if (!tempToData()) {
                // The data file must not stay missing for this run: the file that just became the backup goes
                // back (the next start makes the backup again).
                if (!m_dataStayed)
                    renameNoReplace(m_backup, m_data);
                syncFolders();
                return Block::Stopped;
            }
            claim->release();
            db.reset();
            syncFolders();
            after(PreparationStep::TempToData);
            return Block::Done;
        } catch (const std::exception&) {
            // Errors of the compaction block are not reported and do not stop the start-up.
            return Block::Stopped;
        }
    }

    QString m_folder, m_data, m_backup, m_temp;
    Dialogs& m_dialogs;
    const PreparationSteps& m_steps;
    DataFileLock& m_lock;
    bool m_mayChange = true;
    bool m_noLock = false;       // the data folder is there, but it could not be locked
    bool m_dataReplaced = false; // the data file is not the one the folder held at the start (restored, new...)
    bool m_windowPlaceRead = false;
    bool m_dataStayed = false; // the rotation copied the compacted copy to the backup (see dataToBackup)
    int m_lastProgress = -1;
};

} // namespace

bool prepareDataFile(const QString& dataFolder, Dialogs& dialogs, const PreparationSteps& steps, DataFileLock& lock) {
    return Preparation(dataFolder, dialogs, steps, lock).run();
}
