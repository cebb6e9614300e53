// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <vector>

#include <QString>

#include "core/db/person_record.h"

class DataConnection;

// Two people likely entered twice, the older (smaller ID) on the left.
struct DuplicatePair {
    enum Reason : unsigned { SameName = 1, SamePhone = 2, SameMail = 4 };
    qint64 left = 0;
    qint64 right = 0;
    unsigned reasons = 0; // Reason bits
    QString leftName;     // first and last name as stored, for the list
    QString rightName;
};

// The people of a data file likely entered twice: the same first and last name once accents, letter case and
// blanks are ignored, the same telephone digits (any of the three numbers on either side, at least
// kMinPhoneDigits of them), or the same e-mail (letter case ignored). People are grouped by each key, never compared
// pair by pair, so a file of 32,767 people is read in one pass. A key that more than kCrowd people share (an
// office's switchboard, a very common name) says nothing about any two of them and gives no pairs.
namespace DuplicateFinder {

inline constexpr int kMinPhoneDigits = 7;
inline constexpr int kCrowd = 10;

// The pairs among these people (ID, names, telephones and e-mail are read), one line for each pair however many
// keys they share, in the order of the left person's last and first name in the user's language, then the IDs.
std::vector<DuplicatePair> pairsAmong(const std::vector<PersonRecord>& people);
// The pairs of the people of the file, read through this connection. Throws DataError.
std::vector<DuplicatePair> find(DataConnection& conn);
// "same name, same telephone": why two people are paired, for the list.
QString reasonText(unsigned reasons);

} // namespace DuplicateFinder
