// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

struct AppSettings;
class DataFileLock;
class Dialogs;
class SettingsFiles;

// The start of a copy of the program while another moves the data files: it waits until the move is over and then
// takes the data folder the settings name by then, so it never opens the files a move takes away, nor works in a
// folder the settings no longer name. A share of the folder's use is taken on lock and meant to be held for the
// run (a move never begins while another copy holds one). settings were read from files already; they are read
// again once the share is held, since the folder may have changed meanwhile. False when the program must end: the
// move still ran after waitMs milliseconds (the user has been told).
bool settleDataFolder(SettingsFiles& files, AppSettings& settings, DataFileLock& lock, Dialogs& dialogs, int waitMs);
