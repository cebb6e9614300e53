// SPDX-License-Identifier: GPL-3.0-or-later
#include "core/data_file/compaction.h"

#include "core/app/paths.h"
#include "core/data_file/backups/backup_history.h"
#include "core/data_file/files/copy_check.h"
#include "core/data_file/files/damaged_copy.h"
#include "core/data_file/files/data_file_lock.h"
#include "core/data_file/files/file_moves.h"
#include "core/data_file/files/log_merge.h"
#include "core/data_file/files/sole_use_claim.h"
#include "core/db/data_connection.h"
#include "core/db/data_error.h"
#include "core/removed/removed_people.h"

#include <cerrno>
#include <cstring>
#include <future>
#include <system_error>

#include <fcntl.h>
#include <unistd.h>

#include <sqlite3.h>
#include <SQLiteCpp/Database.h>
#include <SQLiteCpp/Exception.h>
#include <SQLiteCpp/Statement.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>

namespace {
bool somethingAt(const QString& path) {
    const QFileInfo info(path);
    return info.exists() || info.isSymLink();
}

bool isDamage(int code) {
    return code == SQLITE_CORRUPT || code == SQLITE_NOTADB;
}

bool isNoRoom(int error) {
    return error == ENOSPC || error == EDQUOT || error == EFBIG;
}
} // namespace

Compaction::Compaction(const DataFilePaths& paths, const PreparationSteps& steps, DataFileLock& lock, Hooks hooks)
    : m_paths(paths), m_steps(steps), m_lock(lock), m_hooks(std::move(hooks)) {}

Compaction::Result Compaction::stop(const QString& why, int error) {
    m_problem = why;
    m_noRoom = isNoRoom(error);
    if (m_noRoom)
        m_problem = QStringLiteral("there is not enough room on the disk");
    return Result::Stopped;
}

void Compaction::after(PreparationStep step) {
    if (m_steps.afterStep)
        m_steps.afterStep(step);
}

// The data folder, and the folder of the file a link names.
void Compaction::syncFolders() {
    syncFolder(m_paths.folder);
    const QString own = QFileInfo(m_paths.data).absolutePath();
    if (own != QFileInfo(m_paths.folder).absoluteFilePath())
        syncFolder(own);
}

// The data file becomes the backup, in one rename. A file kept through a link on another file system cannot be
// renamed into the data folder: the backup is then a copy of the compacted copy (the same people; the data file
// itself is not read again while the claim is held, as an open of it would wait for the claim), and the data
// file stays until the compacted copy replaces it.
bool Compaction::dataToBackup() {
    m_dataStayed = false;
    if (renameReplace(m_paths.data, m_paths.backup))
        return true;
    if (errno != EXDEV || !copyReplace(m_paths.temp, m_paths.backup))
        return false;
    // A copy is not kept as a backup before it reads back whole.
    if (readCopy(m_paths.backup, m_people) != CopyReading::Whole) {
        QFile::remove(m_paths.backup);
        errno = EIO;
        return false;
    }
    m_dataStayed = true;
    return true;
}

// Emptied, or more than half of the people gone since the newest backup (and more than a few: an ordinary
// clean-up of some people asks nothing). The backup's count reads its smallest index only.
bool Compaction::shrunk(qint64 people) {
    if (!FileExists(m_paths.backup))
        return false;
    const qint64 before = backupPeople(m_paths.backup);
    const qint64 gone = before - people;
    if (before <= 0 || gone <= 0 || !((people == 0) || (gone * 2 > before && gone >= 10)))
        return false;
    m_shrink = {people, before};
    return true;
}

bool Compaction::tempToData() {
    return m_dataStayed ? renameReplace(m_paths.temp, m_paths.data) : renameNoReplace(m_paths.temp, m_paths.data);
}

// Leftovers kept aside at earlier starts pile up when start after start is killed; the newest is the one that
// holds the latest people, and the older ones go, each with its journal. Copies of damaged files are not
// leftovers and always stay.
void Compaction::keepNewestLeftoverOnly() {
    const QFileInfoList leftovers = QDir(m_paths.folder)
                                        .entryInfoList({QStringLiteral("rosttemp.leftover-*.mdb")},
                                                       QDir::Files | QDir::Hidden | QDir::NoSymLinks, QDir::Time);
    for (qsizetype i = 1; i < leftovers.size(); ++i) {
        if (QFile::remove(leftovers[i].filePath()))
            QFile::remove(leftovers[i].filePath() + QStringLiteral("-journal"));
    }
}

// A compaction that failed may have met damage the start's check cannot see (a broken chain of a long note's
// overflow pages, which a count never reads; VACUUM INTO then fails with whatever error the broken chain leads
// to). The quick check reads those pages; it runs only here, never on a sound start. It runs on the compaction's
// own connection, which holds the claim on the file.
Compaction::Result Compaction::damagedAfterFailedCompaction(std::optional<SQLite::Database>& db) {
    if (!db)
        return Result::Stopped; // the file did not open: nothing was read that could tell
    try {
        SQLite::Statement check(*db, "PRAGMA quick_check");
        return check.executeStep() && check.getColumn(0).getString() == "ok" ? Result::Stopped : Result::FoundDamage;
    } catch (const SQLite::Exception& e) {
        return isDamage(e.getErrorCode()) ? Result::FoundDamage : Result::Stopped;
    }
}

Compaction::Result Compaction::run(bool dataReplaced, bool checkShrink) {
    m_problem.clear();
    m_shrink = {};
    m_binExpired = false;
    m_noRoom = false;
    if (!m_lock.held())
        return Result::Skipped; // another copy of the program has the data file open, or the folder is not locked
    try {
        if (const Result r = clearLeftovers(dataReplaced); r != Result::Done)
            return r;
        after(PreparationStep::TempCleared);
        // The connection that compacts, and the claim that no other program has the data file open, both held
        // until the renames are done (the claim is declared second, so it is given up first).
        std::optional<SQLite::Database> db;
        std::optional<SoleUseClaim> claim;
        if (const Result r = compact(db, claim, checkShrink); r != Result::Done)
            return r;
        after(PreparationStep::Compacted);
        if (m_hooks.progress)
            m_hooks.progress(50);
        return rotate(db, claim);
    } catch (const std::exception& e) {
        // Errors of the compaction block do not stop the start-up.
        return stop(QString::fromUtf8(e.what()));
    }
}

// A leftover of an interrupted start is a compaction of the data as it was then, so it is only deleted when the
// data file is still the one found at this start; otherwise it is kept aside.
Compaction::Result Compaction::clearLeftovers(bool dataReplaced) {
    const QString& temp = m_paths.temp;
    if (somethingAt(temp)) {
        if (dataReplaced)
            keepCopyAside(temp, QStringLiteral("leftover"), DamagedCopy::Move);
        else
            QFile::remove(temp);
    }
    removeCompanions(temp);
    keepNewestLeftoverOnly();
    if (somethingAt(temp))
        return stop(QStringLiteral("%1 could not be removed").arg(temp));
    // A log still beside the backup (another program has it open) would pass to the file that becomes the backup
    // by the rename below.
    if (somethingAt(logOf(m_paths.backup)))
        return Result::Skipped;
    return Result::Done;
}

// VACUUM INTO the leftover-free rosttemp.mdb, on a connection that holds the claim on the data file.
Compaction::Result Compaction::compact(std::optional<SQLite::Database>& db, std::optional<SoleUseClaim>& claim,
                                       bool checkShrink) {
    qint64 people = 0;
    try {
        // Read-write, though nothing is written: on a read-only connection VACUUM INTO builds every index anew
        // from the table instead of copying it, which takes about five times as long.
        db.emplace(nativePath(m_paths.data), SQLite::OPEN_READWRITE, 5000);
        claim.emplace(*db, m_steps.useLease);
        if (!claim->held())
            return Result::Skipped; // another program holds the data file open
        people = db->execAndGet("SELECT count(*) FROM Data").getInt64();
        m_people = people;
        if (checkShrink && shrunk(people))
            return Result::Shrunk;
        // The compacted copy replaces the data file: it is made with the data file's mode and owner.
        if (!createEmptyLike(m_paths.temp, m_paths.data)) {
            const int error = errno;
            return stop(QStringLiteral("%1 could not be made: %2")
                            .arg(m_paths.temp, QString::fromLocal8Bit(std::strerror(error))),
                        error);
        }
        // The copy is written to disk by checkCopy, while it is checked, rather than by VACUUM INTO, which would
        // wait for the disk first.
        db->exec("PRAGMA synchronous = OFF");
        SQLite::Statement vacuum(*db, "VACUUM INTO ?");
        vacuum.bind(1, nativePath(m_paths.temp));
        vacuum.exec();
    } catch (const SQLite::Exception& e) {
        const int error = db ? sqlite3_system_errno(db->getHandle()) : 0;
        QFile::remove(m_paths.temp);
        if (isDamage(e.getErrorCode()))
            return Result::FoundDamage;
        const Result r = damagedAfterFailedCompaction(db);
        if (r == Result::Stopped) {
            const QString words = plainWords(e.getErrorCode());
            stop(QStringLiteral("the compacted copy could not be made: %1")
                     .arg(words.isEmpty() ? QString::fromUtf8(e.what()) : words),
                 e.getErrorCode() == SQLITE_FULL ? ENOSPC : error);
        }
        return r;
    }
    return checkCopy(db, people);
}

// The copy replaces nothing before it is proven sound: it holds everyone the data file holds, and its own quick
// check passes (on a fresh compacted copy a sequential read). VACUUM INTO copies the rows and index entries as
// they are, so a torn page of the data file that the start's count did not see comes out as a copy whose rows
// are out of order or run off their page; that is damage of the data file.
Compaction::Result Compaction::checkCopy(std::optional<SQLite::Database>& db, qint64 people) {
    // The disk writes the copy while the check reads it from memory; it takes the data file's place only once
    // both are done. The descriptor is opened before the check's connection and closed after it: closing a
    // descriptor of a file gives up every lock this process holds on it.
    const std::string temp = nativePath(m_paths.temp);
    const int fd = ::open(temp.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) {
        const int error = errno;
        QFile::remove(m_paths.temp);
        return stop(QStringLiteral("the compacted copy %1 could not be opened: %2")
                        .arg(m_paths.temp, QString::fromLocal8Bit(std::strerror(error))),
                    error);
    }
    auto writeOut = [fd] { return ::fsync(fd) == 0 ? 0 : errno; };
    std::future<int> written;
    try {
        written = std::async(std::launch::async, writeOut);
    } catch (const std::system_error&) {
        written = std::async(std::launch::deferred, writeOut); // no thread to be had: written after the check
    }
    CopyReading reading = CopyReading::NotRead;
    try {
        SQLite::Database copy(temp, SQLite::OPEN_READWRITE, 5000);
        expireBin(copy);
        reading = readCopy(copy, people);
    } catch (const SQLite::Exception& e) {
        reading = isDamage(e.getErrorCode()) ? CopyReading::NotWhole : CopyReading::NotRead;
    }
    const int error = written.get();
    ::close(fd);
    if (error != 0 && reading == CopyReading::Whole) {
        QFile::remove(m_paths.temp);
        return stop(QStringLiteral("the compacted copy could not be written to disk: %1")
                        .arg(QString::fromLocal8Bit(std::strerror(error))),
                    error);
    }
    if (reading == CopyReading::Whole)
        return Result::Done;
    QFile::remove(m_paths.temp);
    if (reading == CopyReading::NotWhole)
        return Result::FoundDamage; // a copy that reads but does not pass: what it was made from is damaged
    const Result r = damagedAfterFailedCompaction(db);
    if (r == Result::Stopped)
        stop(QStringLiteral("the compacted copy %1 did not read back").arg(m_paths.temp));
    return r;
}

// Removed people past their days leave the bin of the copy, before its check: the file that takes the data
// file's name is the one proven sound, and the data file itself is not opened again. A bin that cannot be
// written here waits for the preparation's own try, on the data file in its place.
void Compaction::expireBin(SQLite::Database& copy) {
    try {
        RemovedPeople::dropOlderThan(copy, m_steps.removedDaysKept);
        m_binExpired = true;
    } catch (const std::exception&) {
    }
}

// The old backup is not deleted first: the rename of the data file replaces it in one step.
Compaction::Result Compaction::rotate(std::optional<SQLite::Database>& db, std::optional<SoleUseClaim>& claim) {
    if (m_hooks.progress)
        m_hooks.progress(60);
    // A program that began to open the data file while it was compacted waits for the claim; it must find the
    // file where it was.
    if (!claim->stillSole()) {
        QFile::remove(m_paths.temp);
        return Result::Skipped;
    }
    // The older backup takes its dated name first (a rename that replaces nothing); with one backup kept, the
    // data file's rename below replaces it.
    if (m_steps.backupsKept > 1 && !dateNewestBackup(m_paths.folder)) {
        const int error = errno;
        QFile::remove(m_paths.temp);
        return stop(QStringLiteral("%1 could not take its dated name: %2")
                        .arg(m_paths.backup, QString::fromLocal8Bit(std::strerror(error))),
                    error);
    }
    after(PreparationStep::BackupDated);
    if (!dataToBackup()) {
        const int error = errno;
        QFile::remove(m_paths.temp);
        return stop(QStringLiteral("%1 could not become %2: %3")
                        .arg(m_paths.data, m_paths.backup, QString::fromLocal8Bit(std::strerror(error))),
                    error);
    }
    syncFolders();
    after(PreparationStep::DataToBackup);

    if (m_hooks.readWindowPlace)
        m_hooks.readWindowPlace();
    if (m_hooks.progress)
        m_hooks.progress(70);
    after(PreparationStep::WindowPlaceRead);

    if (!tempToData()) {
        const int error = errno;
        // The data file must not stay missing for this run: the file that just became the backup goes back (the
        // next start makes the backup again).
        if (!m_dataStayed)
            renameNoReplace(m_paths.backup, m_paths.data);
        syncFolders();
        return stop(QStringLiteral("%1 could not become %2: %3")
                        .arg(m_paths.temp, m_paths.data, QString::fromLocal8Bit(std::strerror(error))),
                    error);
    }
    claim->release();
    db.reset();
    syncFolders();
    after(PreparationStep::TempToData);
    // Only now, with the compacted copy in place, do the backups beyond the number kept go.
    // Their removal is not made lasting: one that a crash undoes leaves a backup more, for the next start.
    trimBackups(m_paths.folder, m_steps.backupsKept);
    return Result::Done;
}
