#pragma once

#include <QString>

namespace SQLite {
class Database;
}

// True when table Tbl of the open database can be read: it exists and every page of it can be walked. False on
// any error.
bool testF(SQLite::Database& db, const QString& Tbl);

enum class DataFileHealth {
    Missing, // no file at the path (a folder there counts as no file)
    Good,    // it opens and table Data reads
    Damaged, // there is a file, but it does not open as a data file or its table Data does not read
};

// Opens the file read-only and tests table Data. A zero-byte file and a file without table Data are damaged.
// A journal left by a crash in the middle of a write is rolled back first (that is the normal recovery, not
// damage).
DataFileHealth checkDataFile(const QString& path);

// What FileOK found and did.
struct FileCheckOutcome {
    enum class Kind {
        Good,             // the file passed at once
        Repaired,         // it was damaged and is repaired; every person that was readable is in it
        RepairedWithLoss, // repaired, but some people could not be read
        Unrepairable,     // it could not be repaired: kept aside and taken away, as if it were missing
        NotKept,          // damaged, but no copy of it could be kept aside: it was left as it is, untouched
        InUse,            // damaged, but another copy of the program holds the data folder: left as it is
        Missing,          // no file
    };
    Kind kind = Kind::Missing;
    QString keptCopy; // the damaged file as it was, kept aside (when it was damaged)
    qint64 saved = 0; // people in the repaired file
    qint64 lost = -1; // people known to be lost; -1 when not known
    QString detail;   // why a copy or a repair failed
};

// True when the data file F opens and its table Data can be read, possibly after a repair. A damaged file is
// first kept aside unchanged (roster.damaged-<date>-<time>.mdb), then repaired; one that cannot be repaired is
// taken away (its copy stays), so the caller goes on as for a missing file. mayRepair is false when another
// copy of the program holds the data folder: then nothing is changed. False when there is no usable file.
bool FileOK(const QString& F, bool mayRepair = true, FileCheckOutcome* outcome = nullptr);

// Keeps F aside and repairs it, as FileOK does for a damaged file; for damage found later (the compaction reads
// every page, the check does not).
bool repairFoundDamage(const QString& F, bool mayRepair, FileCheckOutcome* outcome);
