// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <functional>

#include <QString>

struct AppSettings;
class DataFileLock;
class Dialogs;

// How the data folder changed.
enum class FolderChange {
    Unchanged, // the same folder, or something stopped the change (the user was told)
    Moved,     // the data files were moved to the new folder
    Replaced,  // the data file in the new folder was replaced by a checked copy of the current one
    Adopted,   // the data file found in the new folder is used from now on
    Created,   // the new folder had no data file: a new, empty one was made there
};

struct FolderChangeResult {
    FolderChange change = FolderChange::Unchanged;
    // The windows closed the data file for the change: they must be opened again on settings.DataFolder (the new
    // folder, or the old one when the change failed after they closed).
    bool windowsClosed = false;
    // A move opened them again itself, on the new folder (reopen), before the old files went.
    bool windowsReopened = false;
};

// Applies the folder the user picked as the data folder, asking whether to move the current data files there (and,
// when a data file is already there, whether to overwrite it). A move copies and checks the data file before
// anything depends on it, deletes no old file whose copy was not checked, and runs only while lock (the running
// program's lock) is held on the old folder; the new folder's lock is taken before anything there is touched and
// becomes lock afterwards. Without a move, the data file found there is used, or a new, empty one is made there
// at once. closeWindows closes every window that has the data file open; false (the user has been told) stops the
// change. remember writes settings.DataFolder where the next start reads it, false when it could not (the user has
// been told); it runs before an old file is removed, and a change it cannot remember is undone. On success
// settings.DataFolder names the new folder, without a trailing separator. reopen opens the windows again on the
// new folder during a move, with lock already holding it: the old files go only once it has succeeded and the
// moved data file still reads whole (false: the move is undone, and the user told).
FolderChangeResult changeDataFolder(const QString& picked, AppSettings& settings, DataFileLock& lock, Dialogs& dialogs,
                                    const std::function<bool()>& closeWindows, const std::function<bool()>& remember,
                                    const std::function<bool()>& reopen = {});
