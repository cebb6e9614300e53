// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QByteArray>
#include <QDateTime>
#include <QMap>
#include <QString>
#include <QStringList>

// Data files for the data-file tests, made and damaged by the tests themselves. A helper that makes or damages a
// file cannot fail the test from inside itself: it answers false (and says why in the test's log), and the test
// checks it, e.g. QVERIFY(overwritePage(data, page)).

inline constexpr int kPeople = 2000;       // in the data file
inline constexpr int kBackupPeople = 1500; // in the automatic backup, so it is plain which of the two survived

// A new data file at path with people 1..n (ID i is "<first><i> Name<i>", with a company, city, telephone and a
// note long enough to spread the table over many pages).
[[nodiscard]] bool makePeopleFile(const QString& path, int n, const QString& first = QStringLiteral("First"));
// The people of a data file, one line per person with every column, in ID order ("" when it does not read).
QStringList dumpPeople(const QString& path);
int peopleIn(const QString& path); // -1 when the file does not read
// The full integrity check passes (false too when the file does not read).
bool integrityOk(const QString& path);

// Page numbers of one table's or index's pages of a kind ("leaf" or "internal"), in page order.
QList<int> pagesOf(const QString& path, const QString& name, const QString& pageType);
// Overwrites one 4096-byte page with seeded random bytes.
[[nodiscard]] bool overwritePage(const QString& path, int pageNo, quint32 seed = 7);
// Replaces every occurrence of from by to (same length) inside one page: its structure stays sound, its keys
// no longer match the rows.
[[nodiscard]] bool alterKeysOnPage(const QString& path, int pageNo, const QByteArray& from, const QByteArray& to);
// The file cut to the given share of its size.
[[nodiscard]] bool truncateFile(const QString& path, double share);
// Writes bytes at offset into the file (a field of its header, say).
[[nodiscard]] bool writeAt(const QString& path, qint64 offset, const QByteArray& bytes);
// Adds people (IDs after the highest) one at a time until the file's last page is a leaf page of table Data
// with a few people on it.
[[nodiscard]] bool growUntilLastPageIsDataLeaf(const QString& path);
// The number of pages of a sound file, and where the cells of one of its b-tree pages begin (the cell content area
// its page header gives); -1 when it does not read.
int pageCount(const QString& path);
int cellAreaStart(const QString& path, int pageNo);
// Deletes the people with IDs in [first, last].
[[nodiscard]] bool deletePeople(const QString& path, qint64 first, qint64 last);
// What a user adds to the data file with the sqlite3 tool: a table Visits (AUTOINCREMENT, a few thousand rows over
// many pages) with an index VisitsByDay, an index DataByCity on table Data, a view VisitCount and a trigger
// ForgetVisits that deletes a person's visits with them.
[[nodiscard]] bool addUserObjects(const QString& path);
// The objects of a file that are not the program's or SQLite's, one "type|name|sql" each, sorted.
QStringList userSchema(const QString& path);
// The rows of Visits, one line each, and the highest number it gave out ("" / -1 when they do not read).
QStringList visitsOf(const QString& path);
qint64 visitsSequence(const QString& path);
// A data file as a crash in the middle of a write leaves it: part of an update written, with its journal.
[[nodiscard]] bool makeInterruptedWrite(const QString& path, int n);

QByteArray randomBytes(int size, quint32 seed);
QStringList sorted(QStringList names);
// The names in a folder, sorted, with the date-and-time stamps of kept copies written as "*".
QStringList folderListing(const QString& folder);
// File identity (device and inode), to tell whether a file was replaced; empty when there is no such file.
QString fileIdentity(const QString& path);

// The rowids on each leaf page of a table, by page number, read from the sound file through SQLite itself: the
// leaves in tree order (dbstat's path) hold the rows in rowid order, ncell of them each. Empty when it does not read.
QMap<int, QList<qint64>> rowidsByLeaf(const QString& path, const QString& table);

class QProcess;
// Starts the start-up helper (zindo_prepare_helper) on folder in a process whose files may not grow past limit
// bytes (RLIMIT_FSIZE, with SIGXFSZ ignored): a write past it fails as on a disk that is full.
void startHelperWithFileLimit(QProcess& p, const QString& folder, qint64 limit);
// Starts the start-up helper on folder as a user who may not write to folders the test made read-only: the test's
// own user, or, when the test runs as root (who may write anywhere), the unprivileged user nobody.
void startHelperAsUnprivileged(QProcess& p, const QString& folder);
// Gives every seventh person a note of several thousand characters (lengths vary), which spills onto overflow
// pages.
[[nodiscard]] bool lengthenNotes(const QString& path);
// What a writer in WAL mode leaves beside the data file.
enum class WalLeftover {
    LogAndIndex, // killed before it closed: -wal and -shm
    LogOnly,     // killed before it closed, and the -shm lost since
    Closed,      // it closed: the log is merged, but the file stays in WAL mode
};
// Makes the data file at path what a writer in WAL mode leaves: the sqlite3 tool switches it to WAL mode, changes,
// deletes and adds people in transactions of their own (with no checkpoint in between), and is then killed
// (SIGKILL) before it closes, so that what it committed is only in path-wal, or lets it close. everyone: the
// people as committed, from the same changes made to a copy of the file in DELETE mode.
[[nodiscard]] bool leaveWalWriter(const QString& path, WalLeftover how, QStringList& everyone);
// The journal kind the file's header gives ("rollback" or "wal"; "unknown" otherwise, "" when it does not read).
QString headerJournalKind(const QString& path);
// The sqlite3 tool changes some people of the data file at path in the journal mode given (TRUNCATE leaves a
// 0-byte journal, PERSIST one whose header is zeroed) and closes; everyone: the people as it left them.
[[nodiscard]] bool leaveToolJournal(const QString& path, const QByteArray& journalMode, QStringList& everyone);
// A file's permission bits in octal, "0640" (empty when there is no such file), and setting them exactly (the umask
// aside).
QString fileMode(const QString& path);
[[nodiscard]] bool setFileMode(const QString& path, int mode);
// A file's owner and group as "uid:gid" (empty when there is no such file), and giving it to others (root only).
QString fileOwner(const QString& path);
[[nodiscard]] bool setFileOwner(const QString& path, unsigned uid, unsigned gid);
// Sets a file's modification time.
[[nodiscard]] bool setModified(const QString& path, const QDateTime& when);

// The overflow pages of each long value of a table, one chain per cell, each in the order its pages follow one
// another (read from the sound file through dbstat). Empty when it does not read.
QList<QList<int>> overflowChains(const QString& path, const QString& table);
// Sets the pointer to the next page at the start of one overflow page (0 ends the chain there).
[[nodiscard]] bool setOverflowNext(const QString& path, int pageNo, quint32 next);
// The notes of a data file by ID ("" for none); empty when the file does not read.
QMap<qint64, QString> notesOf(const QString& path);
