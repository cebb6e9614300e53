// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <functional>

#include <QString>

class Dialogs;

// Makes a new data file at fn. When a (damaged) file is already there, the user is asked whether to replace it;
// Yes keeps the old file aside (see keepDamagedCopy) and creates the new one, No tells the user that the program
// has to end. Returns false when no file was made: No (refused is then set), or the file could not be created,
// which the user is told in plain words.
bool CreateFile(const QString& fn, Dialogs& dialogs, const std::function<void(int)>& progress = {},
                bool* refused = nullptr);
