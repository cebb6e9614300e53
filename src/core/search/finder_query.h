// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <vector>

#include <QString>

class PeopleIndex;

// One line of the search window's list: the person's ID and "last name, first name : organization" (a null
// value gives nothing, the separators stay).
struct FinderRow {
    qint64 id = 0;
    QString out;
};

// The search window's result rows for the search text P: every person whose first name, last name,
// organization or business telephone matches P followed by "*" under the pattern match (begins with P, letter
// case ignored, the pattern characters keeping their meaning), each once, ordered by last name, first name and
// organization (letter case ignored, null first), then ID. A P of asterisks only lists everybody, people
// without any of the four columns included. P is a value to match, never SQL. Brings the copy up to date first.
// Throws DataError.
std::vector<FinderRow> finderRows(PeopleIndex& index, const QString& P);
