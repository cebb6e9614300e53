// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QString>

namespace SQLite {
class Database;
}

// The one proof a copy of a data file gives before it is kept in the place of a file that holds people (the
// compacted copy of a start, a backup copied where a rename cannot go, the copy a restore puts back): its own
// PRAGMA quick_check passes and its table Data holds as many people as the file it was made from.
enum class CopyReading {
    Whole,    // sound, with as many people
    NotWhole, // it reads, but the check finds damage or the count differs
    NotRead,  // it did not open or read (a failing disk, no memory): nothing is known of its pages
};

// The check on a connection already open on the copy.
CopyReading readCopy(SQLite::Database& copy, qint64 people);
// The check on the copy at path, opened read-only for it.
CopyReading readCopy(const QString& path, qint64 people);
