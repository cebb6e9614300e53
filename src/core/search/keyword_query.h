// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <vector>

#include <QString>

#include "core/db/pattern_match.h"

class PeopleIndex;

// The keys of the keyword group, exactly as the saved query ZindoIT delivers them for the Like pattern f (every
// person with a searched column that matches it), in person order (the order of the lists, Collation): the literal runs
// of the pattern are looked for in the folded copy of all people at once, and the pattern itself is tested only on the
// people where the longest run was found. A pattern without literals (a lone "*", "?" or "#") is tested on everybody.
// With letters IgnoreAccentsAndCase (the keyword search's option) accents are ignored too, as ZindoIT ignores them on
// a connection told so (DataConnection::setIgnoreAccents). Brings the copy up to date first. Throws DataError.
std::vector<qint64> keywordKeys(PeopleIndex& index, const QString& f,
                                LikePattern::Letters letters = LikePattern::Letters::IgnoreCase);

// The IDs of the people whose searched column matches the Like pattern (null never matches), in no particular
// order: the letter jump's question. Brings the copy up to date first. Throws DataError.
std::vector<qint64> columnMatches(PeopleIndex& index, int searchedColumn, const QString& pattern);

// The IDs of the people whose last name begins with the letter of the letter bar ("A" .. "Z") the way the order of
// the lists files names under initials (Collation::beginsWithLetter: in German "Öberg" under O, in Swedish not),
// in no particular order: the letter jump's question. In the file's own order it is the Like pattern letter + "*"
// on the last name, as columnMatches() answers it. Brings the copy up to date first. Throws DataError.
std::vector<qint64> initialMatches(PeopleIndex& index, QChar letter);

// The IDs of all people in person order, the people of table Data. Brings the copy up to date
// first. Throws DataError.
std::vector<qint64> allPeopleKeys(PeopleIndex& index);
