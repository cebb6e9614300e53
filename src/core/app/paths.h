// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <string>

#include <QString>

// The path helpers every layer uses: the data and settings paths, the file test and SQLite's form of a path.

// True when the path's attributes can be read and it is not a folder.
bool FileExists(const QString& path);

// True when this user may write to the file or folder at path (a read-only folder, file or disk says no).
bool canWrite(const QString& path);

// Joins a folder and a file name the way the data and settings paths are built.
QString joinPath(const QString& folder, const QString& name);

// A path as SQLite and the file system take it.
std::string nativePath(const QString& path);
