// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <vector>

#include <QString>

class PeopleIndex;

// The keys of the keyword group, exactly as the saved query ZindoIT delivers them for the Like pattern f (every
// person with a searched column that matches it), in the file's person order: the literal runs of the pattern
// are looked for in the folded copy of all people at once, and the pattern itself is tested only on the people
// where the longest run was found. A pattern without literals (a lone "*", "?" or "#") is tested on everybody.
// Brings the copy up to date first. Throws DataError.
std::vector<qint64> keywordKeys(PeopleIndex& index, const QString& f);

// The IDs of the people whose searched column matches the Like pattern (null never matches), in no particular
// order: the letter jump's question. Brings the copy up to date first. Throws DataError.
std::vector<qint64> columnMatches(PeopleIndex& index, int searchedColumn, const QString& pattern);

// The IDs of all people in the file's person order, as table Data delivers them. Brings the copy up to date
// first. Throws DataError.
std::vector<qint64> allPeopleKeys(PeopleIndex& index);
