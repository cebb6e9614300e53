#pragma once

#include "core/app/app_settings.h"
#include "core/app/settings_files.h"
#include "core/data_file/data_file_lock.h"

class Dialogs;

// What every window shares for the whole run: the settings, the settings files and the message boxes.
struct AppContext {
    AppContext(Dialogs& d, const QString& folder) : dialogs(d), programFolder(folder), files(folder, d) {}

    Dialogs& dialogs;
    QString programFolder;
    SettingsFiles files;
    AppSettings settings;
    // The lock on roster.ldb beside the data file, taken by the data-file preparation and held for the run.
    DataFileLock dataLock;

    QString dataFile() const;
};
