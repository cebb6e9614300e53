// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "core/data_file/data_file_preparation.h"

#include <functional>
#include <optional>

#include <QString>

class DataFileLock;
class SoleUseClaim;
namespace SQLite {
class Database;
}

// The data file's place and the files beside it, as the preparation works on them.
struct DataFilePaths {
    QString folder; // the data folder
    QString data;   // roster.mdb, or the file its link names
    QString backup; // rostback.mdb, always in the data folder
    QString temp;   // rosttemp.mdb, beside the data file (a rename never leaves its folder's file system)
};

// The compaction and backup rotation of a start: the data file compacted into rosttemp.mdb, the copy proven sound
// (its count and its own quick check), the data file renamed to rostback.mdb (replacing the old backup in one
// step), the window placement read, the copy renamed to roster.mdb. Every step is checked and the block stops at
// the first that fails: the data file is only ever replaced by the copy made and proven sound just now, and the
// old backup only gives way to the data file that copy was made from.
class Compaction {
public:
    enum class Result {
        Done,        // rotated: roster.mdb is the compacted copy, rostback.mdb the file it was made from
        Stopped,     // a step failed (problem() says why); the files are as they were
        Skipped,     // another program, or another copy of Zindo, has the data file open: nothing was tried
        FoundDamage, // the data file is damaged in a way the start's check does not see; nothing was changed
        Shrunk,      // the data file holds far fewer people than its newest backup (see shrink()); nothing changed
    };
    // The people of the data file and of its newest backup, when the run found it Shrunk.
    struct Shrink {
        qint64 people = 0;
        qint64 backupPeople = 0;
    };
    struct Hooks {
        std::function<void(int)> progress;
        std::function<void()> readWindowPlace;
    };

    Compaction(const DataFilePaths& paths, const PreparationSteps& steps, DataFileLock& lock, Hooks hooks);
    // dataReplaced: the data file is not the one the folder held at the start, so a leftover rosttemp.mdb may hold
    // people it lacks (it is kept aside rather than removed).
    // checkShrink: a data file emptied, or with less than half of the people of its newest backup, stops the run
    // before anything is made (Shrunk), for the user to be asked.
    Result run(bool dataReplaced, bool checkShrink = false);
    const Shrink& shrink() const { return m_shrink; }
    // Why the last run stopped, in plain words (empty when it did not stop).
    const QString& problem() const { return m_problem; }
    // The last run stopped for want of room on the disk.
    bool noRoom() const { return m_noRoom; }
    // The last run dropped the removed people past their days (PreparationSteps::removedDaysKept) from the bin of
    // the compacted copy, before its check; the copy is the data file now when the run was Done.
    bool binExpired() const { return m_binExpired; }

private:
    Result clearLeftovers(bool dataReplaced);
    Result compact(std::optional<SQLite::Database>& db, std::optional<SoleUseClaim>& claim, bool checkShrink);
    bool shrunk(qint64 people);
    Result checkCopy(std::optional<SQLite::Database>& db, qint64 people);
    void expireBin(SQLite::Database& copy);
    Result rotate(std::optional<SQLite::Database>& db, std::optional<SoleUseClaim>& claim);
    Result damagedAfterFailedCompaction(std::optional<SQLite::Database>& db);
    Result stop(const QString& why, int error = 0);
    void keepNewestLeftoverOnly();
    bool dataToBackup();
    bool tempToData();
    void syncFolders();
    void after(PreparationStep step);

    const DataFilePaths& m_paths;
    const PreparationSteps& m_steps;
    DataFileLock& m_lock;
    Hooks m_hooks;
    QString m_problem;
    bool m_noRoom = false;
    Shrink m_shrink;
    qint64 m_people = 0; // in the data file, as the compaction counted them
    bool m_binExpired = false;
    bool m_dataStayed = false; // the rotation copied the compacted copy to the backup (see dataToBackup)
};
