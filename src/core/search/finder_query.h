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

// One line of the search window's list as a place in the copy of the people: the person's ID and its copy in
// PeopleIndex::people(), so that the text is made only for the lines shown.
struct FinderHit {
    qint64 id = 0;
    int copy = 0;
};

// The search window's result rows for the search text P: every person whose first name, last name,
// organization or business telephone matches P followed by "*" under the pattern match (begins with P, letter
// case ignored, the pattern characters keeping their meaning), each once, ordered by last name, first name and
// organization (letter case ignored, null first), then ID. A P of asterisks only lists everybody, people
// without any of the four columns included. P is a value to match, never SQL. Brings the copy up to date first.
// Throws DataError.
std::vector<FinderHit> finderHits(PeopleIndex& index, const QString& P);
// The same lines with their texts.
std::vector<FinderRow> finderRows(PeopleIndex& index, const QString& P);
// The text of a line: "last name, first name : organization" of that copy.
QString finderText(const PeopleIndex& index, int copy);
