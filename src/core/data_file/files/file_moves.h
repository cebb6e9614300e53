// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QString>

// Renames within one folder, as the data-file rotation needs them. Both return false (and change nothing) on
// failure; neither ever copies.

// Gives from the name to, only when nothing has that name yet.
bool renameNoReplace(const QString& from, const QString& to);
// Gives from the name to in one step, replacing what had that name: there is no moment without a file called to.
bool renameReplace(const QString& from, const QString& to);
// Removes what SQLite keeps beside the file at path (its journal, its log and the log's index), which it would play
// back into the next file of that name. Only for a file whose changes nobody needs: the compaction's copy.
void removeCompanions(const QString& path);
// Makes the renames and removals in a folder durable (the folder's own entry list is written to disk).
void syncFolder(const QString& folder);
// Writes a file's contents to disk.
bool syncFile(const QString& path);
// Makes an empty file at path with the permission bits of model (the umask aside) and, where this runs as root, its
// owner and group, so that what is written into it is never readable by more people than model is. False (and
// nothing left at path) when something is already there or it could not be made so.
bool createEmptyLike(const QString& path, const QString& model);
// Where a symbolic link at path ends: the absolute path of the file it names (after every link on the way), also
// when that file is gone. Empty when path is not a symbolic link.
QString linkTarget(const QString& path);
// As renameNoReplace, between folders too: where the two are on different file systems (a data file kept elsewhere
// through a link), the file is copied beside to under a name of its own, written to disk and renamed into place,
// and only then is from removed. False when it could not be moved (errno says why); from is then where it was.
bool moveNoReplace(const QString& from, const QString& to);
// Puts a copy of from at to in one step, replacing what had that name (the copy is written to disk first, under a
// name of its own beside to). from stays as it is.
bool copyReplace(const QString& from, const QString& to);
