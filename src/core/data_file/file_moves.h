#pragma once

#include <QString>

// Renames within one folder, as the data-file rotation needs them. Both return false (and change nothing) on
// failure; neither ever copies.

// Gives from the name to, only when nothing has that name yet.
bool renameNoReplace(const QString& from, const QString& to);
// Gives from the name to in one step, replacing what had that name: there is no moment without a file called to.
bool renameReplace(const QString& from, const QString& to);
// Makes the renames and removals in a folder durable (the folder's own entry list is written to disk).
void syncFolder(const QString& folder);
// Writes a file's contents to disk.
bool syncFile(const QString& path);
// Makes an empty file at path with the permission bits of model (the umask aside) and, where this runs as root, its
// owner and group, so that what is written into it is never readable by more people than model is. False (and
// nothing left at path) when something is already there or it could not be made so.
bool createEmptyLike(const QString& path, const QString& model);
