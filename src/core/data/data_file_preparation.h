#pragma once

#include <functional>

#include <QString>

class Dialogs;

// What the data-file preparation reports and calls back on its way.
struct PreparationSteps {
    std::function<void(int)> progress;       // the splash window's progress bar
    std::function<void()> loadWindowPlace;   // reads the main-window placement during the backup rotation
};

// Makes sure a usable roster.mdb exists in dataFolder (check, repair, restore from rostback.mdb, or create), then
// compacts it and rotates the automatic backup. Returns false when the program must end (the user refused to
// replace a damaged file, or no data file could be made).
bool prepareDataFile(const QString& dataFolder, Dialogs& dialogs, const PreparationSteps& steps);
