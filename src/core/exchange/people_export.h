// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QString>
#include <QStringList>

// The export of the people a pattern finds (the saved query ZindoIT with parameter f; "*" is everybody) to
// a comma-separated file in the full layout: the header, then one record per person in person order.
//
// The file is written in code page 1252 when every character fits it, otherwise wholly as UTF-8 with a
// byte-order mark, so nothing is lost. It is written beside its name and takes the name only when complete, so
// a failed export leaves an existing file of that name as it was.
namespace PeopleExport {

struct Written {
    int people = 0;
    // The people (first and last name, else the organization) whose records will not read back as they are: the
    // layout has no way to write a value that holds a quote, a comma and a quote in a row (",") before the
    // notes, nor notes that hold a quote and a line break before a line that begins as a record does.
    QStringList notReadBack;
};

// Reads the people from the data file (a read-only connection of its own, closed before returning) and writes
// the file, every person, also those that will not read back. Throws DataError in plain words when the data file
// cannot be read or the file cannot be written.
Written writeFile(const QString& dataFile, const QString& pattern, const QString& target);

// What the user is told when some people of the file will not read back (empty when all will).
QString notReadBackMessage(const QString& target, const Written& written);

} // namespace PeopleExport
