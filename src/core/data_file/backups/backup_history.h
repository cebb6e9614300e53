// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QDateTime>
#include <QList>
#include <QString>
#include <QStringList>

// The start-up backups of a data folder: rostback.mdb, the newest, and the older ones dated beside it
// (rostback-2026-12-21-114500.mdb), named by the time their people were last written, so that the names sort by
// date. Each start makes one: the older rostback.mdb takes its dated name (one rename), the data file as it was
// becomes rostback.mdb, and the dated ones beyond the number kept are removed.

// The dated name rostback.mdb takes in folder: its last change's local time, a second later while that name is
// taken.
QString datedBackupName(const QString& folder, const QDateTime& when);
// The dated backups of folder, newest first (by name, which sorts by date).
QStringList datedBackups(const QString& folder);
// Gives rostback.mdb of folder its dated name, in one rename that never replaces anything. True when it is done
// or there is no rostback.mdb; false (errno says why) when it stays.
bool dateNewestBackup(const QString& folder);
// Removes the dated backups beyond the kept - 1 newest (rostback.mdb is the one more); kept 0 removes
// rostback.mdb too. Each goes with its journal.
void trimBackups(const QString& folder, int kept);

// One backup as the configuration window lists it.
struct BackupEntry {
    QString path;
    QDateTime when;      // its people as they were then
    qint64 size = 0;     // bytes
    qint64 people = -1;  // -1: the file does not read as a data file (it is damaged)
    bool newest = false; // rostback.mdb
};
// Every backup of folder, newest first, each opened to count its people.
QList<BackupEntry> listBackups(const QString& folder);
// How many people the file at path holds; -1 when it does not read as a data file. Counts through the smallest
// index, so it reads a small part of the file.
qint64 backupPeople(const QString& path);
// Whether name (a file name without folder) is one of the dated backups' names.
bool isDatedBackupName(const QString& name);
