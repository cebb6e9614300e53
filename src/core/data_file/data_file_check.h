// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QString>
#include <QStringList>

namespace SQLite {
class Database;
}

// True when table Tbl of the open database can be read: it exists and every page of it can be walked. False on
// any error.
bool testF(SQLite::Database& db, const QString& Tbl);

enum class DataFileHealth {
    Missing, // no file at the path (a folder there counts as no file)
    Good,    // it opens, table Data reads, and it has every column, index and view of the program's schema
    Damaged, // there is a file, but it does not open as a data file, its table Data does not read, or part of the
             // schema is missing
    // It opens and reads as Good does, but one of the program's own tables beside Data is of another shape than
    // its statement makes (SchemaShape::misshapen): the repair makes it again where it may change the file.
    OtherShape,
};

// Opens the file read-only, tests table Data and looks for the rest of the schema by name (table Data's 17 columns,
// its nine indexes and the views REFER and ZindoIT). A zero-byte file and a file without table Data are damaged.
// A journal left by a crash in the middle of a write is rolled back first (that is the normal recovery, not
// damage). In a folder that cannot be written (where no compaction follows to read every page) the indexes are
// read too (PRAGMA quick_check).
DataFileHealth checkDataFile(const QString& path);

// An SQLite file that opens and reads but holds no table Data: another program's file, not a damaged data file.
// Nothing of it is changed here.
bool isOtherProgramsFile(const QString& path);

// What FileOK found and did.
struct FileCheckOutcome {
    enum class Kind {
        Good,             // the file passed at once
        Repaired,         // it was damaged and is repaired; every person that was readable is in it
        RepairedWithLoss, // repaired, but some people (or part of their details) could not be read
        Unrepairable,     // it could not be repaired: kept aside and taken away, as if it were missing
        NotKept,          // damaged, but no copy of it could be kept aside: it was left as it is, untouched
        InUse,            // damaged, but another copy of the program holds the data folder: left as it is
        NoRoom,           // damaged, and the disk has no room for its repair: left as it is (its copy may stay)
        CannotWrite,      // damaged, and the repair could not write (an I/O error, a read-only disk): left as it is
        FolderReadOnly,   // damaged, in a folder that cannot be written (detail): nothing kept or repaired
        Missing,          // no file
    };
    Kind kind = Kind::Missing;
    QString keptCopy;           // the damaged file as it was, kept aside (when it was damaged)
    qint64 saved = 0;           // people in the repaired file
    qint64 lost = -1;           // people known to be lost; -1 when not known
    qint64 cut = 0;             // people saved with part of their details (a broken long note) left empty
    bool unread = false;        // some people could not be read at all (RepairedWithLoss)
    qint64 fromBackup = 0;      // of those saved, the people taken from the automatic backup
    bool fromBackupAll = false; // not known who was lost: the backup gave everyone the repaired file lacked
    qint64 backupPeople = -1;   // people in the automatic backup, when the repair looked at it
    QStringList notKept;        // the user's own tables, views, triggers and indexes not kept (or not in full)
    QStringList ownNotRead;     // what the program's own tables hold that could not be read in full
    QStringList ownRemade;      // the program's own tables another program had changed, made again in their shape
    QString detail;             // why a copy or a repair failed
};

// True when the data file F opens, its table Data can be read and it has the program's schema, possibly after a
// repair (a missing index or view is built again; a table Data without all its columns is salvaged into a new
// file, the columns it lacks left empty). A damaged file is first kept aside unchanged
// (roster.damaged-<date>-<time>.mdb), then repaired; one that cannot be repaired is taken away (its copy stays),
// so the caller goes on as for a missing file. mayRepair is false when another copy of the program holds the
// data folder: then nothing is changed. False when there is no usable file. People a repair cannot read are taken
// from backup (the automatic backup) by ID, where it holds them.
bool FileOK(const QString& F, bool mayRepair = true, FileCheckOutcome* outcome = nullptr,
            const QString& backup = QString());

// Keeps F aside and repairs it, as FileOK does for a damaged file; for damage found later (the compaction reads
// every page, the check does not).
bool repairFoundDamage(const QString& F, bool mayRepair, FileCheckOutcome* outcome, const QString& backup = QString());
