// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QDateTime>

namespace SQLite {
class Database;
}

// When a person was added and last changed (table PersonDates, kept by PersonStatements); an invalid time for a
// person from before the dates were kept, and for both in a file that keeps none yet. Times in UTC.
struct PersonDates {
    QDateTime added;
    QDateTime changed;
};
// Throws SQLite::Exception when the file does not read.
PersonDates readPersonDates(SQLite::Database& db, qint64 id);

// A stored time ("2026-12-21 09:30:00", UTC); invalid for anything else.
QDateTime storedTime(const QString& text);
// The text a time is stored as.
QString storedText(const QDateTime& time);
