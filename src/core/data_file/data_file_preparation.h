// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <functional>

#include <QString>

class Dialogs;
class DataFileLock;

// The steps of the compaction block, in order; the data folder's files are consistent after each of them.
enum class PreparationStep {
    TempCleared,     // a leftover rosttemp.mdb is out of the way
    Compacted,       // rosttemp.mdb holds the compacted copy, proven sound
    BackupDated,     // the older rostback.mdb has taken its dated name (when more than one backup is kept)
    DataToBackup,    // roster.mdb has become rostback.mdb (replacing the old backup in one step)
    WindowPlaceRead, // the main-window placement is read
    TempToData,      // the compacted copy has become roster.mdb
    BackupRestored,  // rostback.mdb has taken the place of a missing data file, not yet checked
};

// What the data-file preparation reports and calls back on its way.
struct PreparationSteps {
    std::function<void(int)> progress;     // the splash window's progress bar
    std::function<void()> loadWindowPlace; // reads the main-window placement during the backup rotation
    // Called after each step of the compaction block that was done. Tests stop the block there; whatever it
    // throws (other than std::exception) leaves the preparation at once, as if the program had been killed.
    std::function<void(PreparationStep)> afterStep;
    // How another program that has the data file open is found: a lease where the system grants one, else a
    // write transaction (see SoleUseClaim). Tests turn the lease off to try the other way.
    bool useLease = true;
    // The data folder is not the program's own folder and an earlier run used it: when it holds neither a data
    // file nor a backup, its disk may not be connected, and the user is asked before an empty file is made.
    bool usedBefore = false;
    // How many start-up backups are kept, rostback.mdb among them (BackupsKept in zindo.ini); 0 keeps none.
    int backupsKept = 7;
    // Removed people older than this many days leave the bin (RemovedDaysKept in zindo.ini).
    int removedDaysKept = 30;
};

// How the preparation ended.
enum class PreparedFile {
    Ready,         // a usable roster.mdb is there
    Unusable,      // no data file can be used in this folder (the user has been told why)
    AnotherFolder, // the user chose to pick another data folder
    Left,          // the user chose to leave, or refused to replace a damaged file: the program ends
};

// Makes sure a usable roster.mdb exists in dataFolder (check, repair, restore from rostback.mdb, or create), then
// compacts it into rosttemp.mdb and rotates the automatic backup. lock is taken on the data folder here and is meant to
// be held for the whole run; when another copy of the program holds it, the data files are not compacted,
// rotated, repaired or replaced. Nor are they compacted or rotated while another program has the data file open
// (its changes would land in the backup). A backup that cannot be made is told once, with the reason. A data file
// that was emptied, or lost more than half of its people, since its newest backup leads to the question whether to
// restore that backup (the file as it is kept aside first).
PreparedFile prepareDataFile(const QString& dataFolder, Dialogs& dialogs, const PreparationSteps& steps,
                             DataFileLock& lock);

// The people of a prepared data file did not read (the main window could not open them): the file is damaged in a
// way the preparation did not see. It is kept aside and repaired (or restored, or made anew) as a damaged file at
// the start is, then compacted.
PreparedFile repairUnreadDataFile(const QString& dataFolder, Dialogs& dialogs, const PreparationSteps& steps,
                                  DataFileLock& lock);
