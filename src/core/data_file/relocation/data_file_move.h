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
    bool copyGone = false;  // after beforeRemoval the move was undone (its copy was removed or changed meanwhile,
                            // or it could not be opened again): the old files are back in the old folder
    bool reopened = false;  // reopen opened the program's windows again on the new folder
    QString problem;        // why the data file was not moved (plain words); empty when moved
    QStringList leftBehind; // after a move: old files that stayed in the old folder, each with why
};

// Moves roster.mdb (and the automatic backup rostback.mdb) from oldFolder to newFolder, where no roster.mdb is:
// each is copied and checked first (verifiedCopy). A backup already in the new folder (the backup of a data file
// that is no longer there) is kept aside before the moved backup takes its place. The lock file roster.ldb is left
// to its holder. beforeRemoval runs once the copies are in place and before any old file goes (the settings must
// name the new folder by then, or a program ended meanwhile would start on a folder without its data file); when
// it returns false the copies are removed again and the old folder is as it was.
// Then each old file whose copy is still the one put in place (another program may remove the new folder
// meanwhile), and which no other program has open, is renamed aside in the old folder
// (roster.kept-until-moved-<stamp>.mdb) and afterSetAside runs (tests do there what another program might). The
// copy of the data file must read whole in its place, reopen (the program's windows opened on it) must succeed and
// the copy must read whole again; only then is each old file removed, each only while its copy is still there.
// Otherwise every old file takes its name again and the move counts as not done (copyGone). A note in the new
// folder names the old folder meanwhile, so a start after the program was killed removes the old files
// (removeLeftoversOfMove).
DataFilesMove moveDataFiles(const QString& oldFolder, const QString& newFolder,
                            const std::function<bool()>& beforeRemoval = {},
                            const std::function<void()>& afterSetAside = {}, const std::function<bool()>& reopen = {});

// The name of another running program that has the file at path open (as far as this user may see), or empty when
// none has. A file another program has open is not moved away under it: what it writes would be lost with the old
// file.
QString otherProgramWithFileOpen(const QString& path);

// The note a move keeps in the old folder while its copies are made (it names the new folder).
QString moveNotePath(const QString& folder);
// The note a move keeps in the folder it moved to while the old files are kept aside (it names the old folder).
QString asideNotePath(const QString& newFolder);
// What a move from dataFolder that was cut short (the program killed) left in the folder it moved to: the
// unfinished copies, the copies in place that are still the same bytes as the files here, and the lock file,
// removed where no running copy of the program uses that folder; and what a
// move into dataFolder that was cut short before it removed the old files left in the folder it moved from: the
// old files kept aside (or still under their own names), removed where their copies here read whole with as many
// people (the same bytes, for one under its own name) and no running copy uses that folder. Empty
// when all is gone (or nothing was left), else what stayed, in words for the user.
QString removeLeftoversOfMove(const QString& dataFolder);

// A folder as typed or picked, with one trailing separator removed (the root folder keeps its own).
QString withoutTrailingSeparator(const QString& folder);
// True when both name the same folder (the same spelling, or the same folder on disk reached another way).
bool sameFolder(const QString& a, const QString& b);
