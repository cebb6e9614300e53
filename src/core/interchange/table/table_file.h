// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>

#include "core/interchange/table/separated_text.h"

// The spreadsheet file of the Data menu: the export for spreadsheet programs and the reading of any comma-,
// semicolon- or tab-separated file for the mapping of its columns.
namespace TableFile {

// The export's header: plain column names, every field, who referred the person by name, and the UIDs that keep
// the links exact where two people share a name.
const QStringList& exportHeader();

// Writes the people the pattern finds in person order to target: RFC 4180 (quotes doubled, CR LF), the header row
// first, UTF-8 with a byte-order mark, "Referred by" as the referrer's name. Gives a UID to each of them (and their
// referrers) who has none yet. Returns the number of people written. Throws DataError in plain words.
int writeFile(const QString& dataFile, const QString& pattern, const QString& target);

// A separated-values file, held whole, read as the mapping window shows it.
struct Source {
    QByteArray bytes;
    SeparatedText::Encoding encoding = SeparatedText::Encoding::Utf8; // guessed, changeable
    QChar separator = QLatin1Char(',');                               // guessed, changeable
    // Reads the file and guesses its encoding and separator. Throws DataError when it does not open or is too
    // large.
    static Source open(const QString& path);
    static Source of(const QByteArray& bytes);
    // The header and the records after it (at most maxRecords of them, 0: all) in the current encoding and
    // separator, with what did not read as expected (SeparatedText::records). Rows of blanks only above the
    // header (a sheet whose table begins further down) are none.
    QStringList header() const;
    QList<SeparatedText::Record> records(int maxRecords = 0, QStringList* problems = nullptr) const;

private:
    // The records from the header on, at most count of them (0: all).
    QList<SeparatedText::Record> fromHeader(int count, QStringList* problems) const;
};

} // namespace TableFile
