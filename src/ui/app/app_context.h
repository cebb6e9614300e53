#pragma once

#include "app/app_settings.h"
#include "app/settings_files.h"

class Dialogs;

// What every window shares for the whole run: the settings, the settings files and the message boxes.
struct AppContext {
    AppContext(Dialogs& d, const QString& folder) : dialogs(d), programFolder(folder), files(folder, d) {}

    Dialogs& dialogs;
    QString programFolder;
    SettingsFiles files;
    AppSettings settings;

    QString dataFile() const;
};
