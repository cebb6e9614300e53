// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <set>

#include <QString>
#include <QStringList>

// What a repair and a salvage report: kept apart from the functions, so the helpers of a repair (the obstacles, the
// user's objects) can speak of a result without the repair's own header.

struct RepairResult {
    enum class Method { None, InPlace, Salvage };
    // What stopped a repair that is not damage. The data file is then as it was (the repair never wrote to it).
    enum class Obstacle { None, NoRoom, CannotWrite };
    bool repaired = false;
    Method method = Method::None;
    qint64 saved = 0;           // people in the repaired file
    qint64 lost = -1;           // people known (from the indexes) to be lost; -1 when not known
    bool lossy = false;         // some of table Data could not be read
    qint64 cut = 0;             // people saved with part of their details (a broken long note) left empty
    qint64 fromBackup = 0;      // of those saved, the people taken from the backup (they did not read)
    bool fromBackupAll = false; // not known which people were lost: the backup gave everyone the file lacks
    qint64 backupPeople = -1;   // people in the backup the salvage looked at; -1 when none was looked at
    QStringList notKept;        // the user's own tables, views, triggers and indexes not kept (or not in full)
    QStringList ownNotRead;     // what the program's own tables hold that did not read in full (their contents)
    QStringList ownRemade;      // the program's own tables another program had changed, made again in their shape
    QString detail;             // why it failed
    Obstacle obstacle = Obstacle::None;
};
struct SalvageResult {
    bool tableFound = false;    // table Data was found in the damaged file's schema
    qint64 saved = 0;           // people written to the new file
    qint64 unreadableRuns = 0;  // runs of IDs that could not be read (each one a damaged part of the table)
    qint64 lost = 0;            // people the indexes know of that could not be read
    qint64 knownIds = 0;        // people the indexes know of
    bool knownComplete = false; // an index listing everyone (ID or PrimaryKey) read to its end
    qint64 cut = 0;             // people saved with a column that did not read (a broken long note) left empty
    std::set<qint64> missing;   // the IDs of the people the indexes know of that could not be read
    QStringList notKept;        // the user's own tables, views, triggers and indexes not kept (or not in full)
    QStringList ownNotRead;     // what the program's own tables hold that did not read in full (their contents)
    QStringList ownRemade;      // the program's own tables of another shape, made in their own (rows by name)
};
