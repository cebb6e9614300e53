// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QString>

// A data file that another program used in WAL mode: the sqlite3 tool switched it with PRAGMA journal_mode=WAL,
// and what it committed may still be in the log beside it (<file>-wal, with its index <file>-shm) when it was
// killed before closing. The log belongs to the file: a copy or rename of the file alone loses those people, and a
// log left behind by a rename is played back into whatever file takes the name next, which ruins that file.
enum class LogMerge {
    NotNeeded, // no log beside the file, and the file is in rollback mode (or there is no file)
    Merged,    // the log is merged into the file, which is back in journal mode DELETE; no -wal or -shm is left
    InUse,     // another program has the file open: its log is its own, and stays as it is
    Failed,    // the log could not be merged; it stays as it was
    NotItsOwn, // a log beside a file whose header does not say WAL mode: a file switched to WAL mode says so from
               // the switch on, so the log came from another file of that name (it stays; the caller sets it aside)
};

// Merges the log of the data file at path into the file and switches the file back to journal mode DELETE, so that
// it is one self-contained file again. Only for the holder of the data folder's lock, and only while no
// connection of this process has the file open (looking for other programs' locks would drop its locks).
LogMerge mergeLeftoverLog(const QString& path);

// The log's and its index's paths beside the data file at path (beside the file a symbolic link points to, where
// SQLite keeps them).
QString logOf(const QString& path);
QString logIndexOf(const QString& path);
