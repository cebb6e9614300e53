// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <functional>

#include <QString>

class Dialogs;
class DataFileLock;

// The steps of the compaction block, in order; the data folder's files are consistent after each of them.
enum class PreparationStep {
    TempCleared,     // a leftover rosttemp.mdb is out of the way
    Compacted,       // rosttemp.mdb holds the compacted copy, checked
    DataToBackup,    // roster.mdb has become rostback.mdb (replacing the old backup in one step)
    WindowPlaceRead, // the main-window placement is read
    TempToData,      // the compacted copy has become roster.mdb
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
};

// Makes sure a usable roster.mdb exists in dataFolder (check, repair, restore from rostback.mdb, or create), then
// compacts it into rosttemp.mdb and rotates the automatic backup. lock is taken on the data folder here and is meant to
// be held for the whole run; when another copy of the program holds it, the data files are not compacted,
// rotated, repaired or replaced. Nor are they compacted or rotated while another program has the data file open
// (its changes would land in the backup). Returns false when the program must end (the user refused to replace a
// damaged file, no data file could be made, or a damaged file could not be kept aside).
bool prepareDataFile(const QString& dataFolder, Dialogs& dialogs, const PreparationSteps& steps, DataFileLock& lock);
