// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <set>

#include <QString>

// The people a repair could not read, taken from the automatic backup of the previous start by their ID.
struct BackupFill {
    qint64 taken = 0;         // people added from the backup
    qint64 backupPeople = -1; // people in the backup; -1 when there is none, it does not read or is another's
};

// Adds to the data file at to the people of the backup at backup whose ID is in ids and not yet in to. With ids
// null (it is not known which IDs the damaged file held), every person of the backup whose ID to lacks is added.
// A backup that is not the file's own (most people both hold under one ID have different names) gives nobody, and
// neither does one that does not read (or a person of it); throws DataError when to cannot be written (with
// code SQLITE_FULL when the disk has no room).
BackupFill takePeopleFromBackup(const QString& backup, const QString& to, const std::set<qint64>* ids);
