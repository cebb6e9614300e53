// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QString>

// The export of the people a pattern finds (the saved query ZindoIT with parameter f; "*" is everybody) to
// a comma-separated file in the full layout: the header, then one record per person in person order.
//
// The file is written in code page 1252 when every character fits it, otherwise wholly as UTF-8 with a
// byte-order mark, so nothing is lost. It is written beside its name and takes the name only when complete, so
// a failed export leaves an existing file of that name as it was.
namespace PeopleExport {

// Reads the people from the data file (a read-only connection of its own, closed before returning) and writes
// the file. Throws DataError in plain words when the data file cannot be read or the file cannot be written.
void writeFile(const QString& dataFile, const QString& pattern, const QString& target);

} // namespace PeopleExport
