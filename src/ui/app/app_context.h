// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "core/app/app_settings.h"
#include "core/app/own_files.h"
#include "core/app/settings_files.h"
#include "core/data_file/files/data_file_lock.h"
#include "core/printing/current_printer.h"

class Dialogs;
class PrinterCatalog;
class ProgramWindows;

// What every window shares for the whole run: the settings, the settings files and the message boxes.
struct AppContext {
    AppContext(Dialogs& d, const QString& folder) : dialogs(d), programFolder(folder), files(folder, d) {}

    Dialogs& dialogs;
    QString programFolder;
    SettingsFiles files;
    AppSettings settings;
    // The lock on roster.ldb beside the data file, taken by the data-file preparation and held for the run.
    DataFileLock dataLock;
    // The printer every report prints on, and where the installed printers are listed (the system's print service
    // unless a test sets its own).
    CurrentPrinter printer;
    const PrinterCatalog* printerCatalog = nullptr;
    // The program's windows, once the start-up has made them (none in tests of a single window).
    ProgramWindows* windows = nullptr;

    QString dataFile() const;
    // The program's own files as they stand now (the data folder may have changed): no file the user names is one.
    OwnFiles ownFiles() const { return OwnFiles(programFolder, settings.DataFolder); }
};
