// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QString>

class DataFileLock;

// What a restore did.
struct RestoreOutcome {
    bool restored = false;
    QString keptAside; // the data file as it was before, kept beside it (roster.before-restore-<stamp>.mdb)
    QString problem;   // why it was not restored, in plain words
};

// Puts the backup at backupPath in the data file's place in folder. The backup is copied beside the data file
// (rosttemp.mdb) and the copy checked (its own quick check, as many people as the backup, and the whole schema:
// a backup of another shape is refused); only then is the data file kept aside under a name that says so, the
// newest backup (rostback.mdb, when another backup is restored) takes its dated name, and the checked copy takes
// the data file's name in one rename. Wherever it
// is stopped, the data file is either the one it was or the checked copy, and the backup stays as it is. Nobody
// may have the data file open meanwhile: lock is this copy's hold of the data folder, and the whole use of the
// folder is taken for the restore (no other copy of Zindo may share it).
RestoreOutcome restoreBackup(const QString& folder, const QString& backupPath, DataFileLock& lock);
