// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <functional>

class DataConnection;
class Dialogs;
class OwnFiles;
class QWidget;

// The menu's import: asks for the file, hides the main window behind the progress window while the people are
// read, and at the end closes the progress window, has the main window reload everybody (reloadAll) and shows it
// again, also when the user aborted, and tells how many people were stored and skipped. Nothing happens when the
// user gives no file name. Throws DataError when the import's transaction fails (the main window is then shown again
// all the same).
void ImportData(Dialogs& dialogs, const OwnFiles& own, QWidget& mainWindow, DataConnection& conn,
                const std::function<void()>& reloadAll);
