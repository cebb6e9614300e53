#pragma once

#include <QString>

// The program's own folder: where zindo.ini and zindo.set live, and the default data folder.
// It is the per-user application data folder for "Zindo" (~/.local/share/Zindo), created when first asked for.
QString programFolder();

// Joins a folder and a file name the way the data and settings paths are built.
QString joinPath(const QString& folder, const QString& name);
