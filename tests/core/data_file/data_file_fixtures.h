#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>

// Data files for the data-file tests, made and damaged by the tests themselves.

// A new data file at path with people 1..n (ID i is "<first><i> Name<i>", with a company, city, telephone and a
// note long enough to spread the table over many pages).
void makePeopleFile(const QString& path, int n, const QString& first = QStringLiteral("First"));
// The people of a data file, one line per person with every column, in ID order ("" when it does not read).
QStringList dumpPeople(const QString& path);
int peopleIn(const QString& path); // -1 when the file does not read

// Page numbers of one table's or index's pages of a kind ("leaf" or "internal"), in page order.
QList<int> pagesOf(const QString& path, const QString& name, const QString& pageType);
// Overwrites one 4096-byte page with seeded random bytes.
void overwritePage(const QString& path, int pageNo, quint32 seed = 7);
// Replaces every occurrence of from by to (same length) inside one page: its structure stays sound, its keys
// no longer match the rows.
void alterKeysOnPage(const QString& path, int pageNo, const QByteArray& from, const QByteArray& to);
// The file cut to the given share of its size.
void truncateFile(const QString& path, double share);
// A data file as a crash in the middle of a write leaves it: part of an update written, with its journal.
void makeInterruptedWrite(const QString& path, int n);

QByteArray fileBytes(const QString& path);
void writeBytes(const QString& path, const QByteArray& bytes);
QByteArray randomBytes(int size, quint32 seed);
// The names in a folder, sorted, with the date-and-time stamps of kept copies written as "*".
QStringList folderListing(const QString& folder);
// File identity (device and inode), to tell whether a file was replaced.
QString fileIdentity(const QString& path);
