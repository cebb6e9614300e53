// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <functional>

#include <QString>
#include <QStringList>

// Moving the data files to another folder, on the files alone (no window, no question). The windows must have
// closed the data file, and the caller must hold the lock on both folders.

// Puts a checked copy of the data file from at to: the copy is written beside to under a name of its own and
// written to disk, then checked (as large as from, it opens as a data file with the program's schema, and it
// holds as many people as from), and only then renamed into place, replacing a file at to when replace is set,
// else only where nothing is. from is never changed. Returns what went wrong in plain words, empty when the copy
// is in place; on failure nothing is left of the copy and to is as it was.
QString verifiedCopy(const QString& from, const QString& to, bool replace);

// What a move of the data files left to tell.
struct DataFilesMove {
    bool moved = false;     // a checked roster.mdb is in the new folder
    bool withdrawn = false; // the copies were in place, but beforeRemoval said no: they were removed again
    bool copyGone = false;  // after beforeRemoval the copy was no longer there: no old file was removed
    QString problem;        // why the data file was not moved (plain words); empty when moved
    QStringList leftBehind; // after a move: old files that stayed in the old folder, each with why
};

// Moves roster.mdb (and the automatic backup rostback.mdb) from oldFolder to newFolder, where no roster.mdb is:
// each is copied and checked first (verifiedCopy), and only a file whose copy is in place, and which no other
// program has open, is deleted from the old folder. A backup already in the new folder (the backup of a data file that
// is no longer there) is kept aside before the moved backup takes its place. The lock file roster.ldb is left to its
// holder. beforeRemoval runs once the copies are in place and before any old file goes (the settings must name
// the new folder by then, or a program ended meanwhile would start on a folder without its data file); when it
// returns false the copies are removed again and the old folder is as it was. An old file goes only while its copy
// is still the one put in place (another program may remove the new folder meanwhile).
// The old data file is set aside, not removed, until its copy reads whole in its place; when it does not (the new
// folder was removed meanwhile), the old file is put back and the move counts as not done (copyGone).
// afterSetAside runs once the old data file is set aside (tests do there what another program might).
DataFilesMove moveDataFiles(const QString& oldFolder, const QString& newFolder,
                            const std::function<bool()>& beforeRemoval = {},
                            const std::function<void()>& afterSetAside = {});

// The name of another running program that has the file at path open (as far as this user may see), or empty when
// none has. A file another program has open is not moved away under it: what it writes would be lost with the old
// file.
QString otherProgramWithFileOpen(const QString& path);

// The note a move keeps in the old folder while its copies are made (it names the new folder).
QString moveNotePath(const QString& folder);
// What a move from dataFolder that was cut short (the program killed) left in the folder it moved to: the
// unfinished copies and the lock file, removed where no running copy of the program uses that folder. Empty when
// all is gone (or nothing was left), else what stayed, in words for the user.
QString removeLeftoversOfMove(const QString& dataFolder);

// A folder as typed or picked, with one trailing separator removed (the root folder keeps its own).
QString withoutTrailingSeparator(const QString& folder);
// True when both name the same folder (the same spelling, or the same folder on disk reached another way).
bool sameFolder(const QString& a, const QString& b);
