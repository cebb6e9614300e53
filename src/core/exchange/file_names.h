// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QString>
#include <QStringList>

class Dialogs;
class OwnFiles;

// The file-name rules of the export and the import, and the questions that ask for the names.
namespace FileNames {

// The name as typed, with ".CSV" added when it holds no dot anywhere (a dot in a folder's name counts).
QString withDefaultExtension(const QString& answer);

// The name as the user meant it whatever the working folder: one without a folder (or under "~/") in the home
// folder, an absolute one as it is.
QString inHomeFolder(const QString& name);

// True when the name is an ordinary file (a link to one counts): not a folder, a pipe or a device, which would
// never end (a pipe nobody writes to, /dev/zero) or which a file must never replace.
bool isPlainFile(const QString& name);

// True when the export can write a file of this name: not a folder, not a read-only file, not a pipe or a device, and
// a new file can be made in its folder (the export writes beside the name and renames). Nothing on disk changes, and
// an existing file of the name stays as it is.
bool CanWriteFile(const QString& name);

// Asks until the answer names a file the export can write and none of the program's own files (own tells the user
// which one it is, and the question is asked again), and for a file that exists whether to replace it (No asks for
// another name); empty when the user gave an empty answer or cancelled.
QString askExportName(Dialogs& dialogs, const OwnFiles& own);
// Asks until the answer names an existing ordinary file that is none of the program's own files; empty when the user
// gave an empty answer or cancelled.
QString askImportName(Dialogs& dialogs, const OwnFiles& own);

} // namespace FileNames
