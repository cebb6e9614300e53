// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <functional>

struct AppContext;
class AppWindows;

// How the start on the data folder ended.
enum class DataStart {
    MainLoaded,     // the data file is prepared and the main window loaded on it (hidden)
    ChoosingFolder, // no data file could be used there: the configuration window is shown to choose another folder
    Left,           // the user chose to leave: the program ends
};

// Prepares the data file of the data folder (check, repair, restore or create, compaction
// and backup) and loads the main window on it. Where no data file can be used there, the start always goes on:
// the user chooses another folder in the configuration window, or to leave. When the configuration window closes
// without a main window, the start goes on the same way with the folder it left (see AppWindows::whenNoMain).
DataStart startOnDataFolder(AppContext& app, AppWindows& windows, const std::function<void(int)>& progress);
