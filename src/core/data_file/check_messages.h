// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QString>

struct FileCheckOutcome;

// What the start-up preparation tells the user, in the user's words.

// A repair that saved fewer people than the file or the backup held, or took some from the backup. keptBackup:
// where the backup of the previous start was kept (empty when it was not).
QString repairedWithLossText(const FileCheckOutcome& o, const QString& data, const QString& keptBackup);
// A damaged data file that could not be repaired or could not be touched (Unrepairable, NotKept, NoRoom,
// CannotWrite, FolderReadOnly).
QString notRepairedText(const FileCheckOutcome& o, const QString& data);
// The backup could not take the place of the missing data file; why is an errno value.
QString notRestoredText(const QString& backup, const QString& data, int why);
// The data file is missing or damaged and may not be changed: another copy of Zindo has the folder, or the folder
// could not be locked (problem says why).
QString inUseText(const QString& data, const QString& folder, bool noLock, const QString& problem);
// The folder could not be locked, so the data file is neither compacted nor backed up.
QString noLockText(const QString& folder, const QString& problem);
// The automatic backup could not be made at this start.
QString noBackupText(const QString& folder, const QString& problem, bool noRoom);
// The data folder has neither a data file nor a backup though an earlier run used it.
QString disconnectedDiskText(const QString& folder);
