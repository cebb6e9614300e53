// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <functional>
#include <vector>

#include <QString>

#include "core/interchange/exchange_person.h"
#include "core/interchange/vcard/vcard_mapping.h"

// The vCard file of the Data menu: the export of the people a pattern finds, and the reading of a file's cards.
namespace VCardFile {

// Writes the people the pattern finds ("*" everybody; else the keyword search's saved query ZindoIT) in person
// order to target, one card each, giving a UID to each of them (and to their referrers) who has none yet, in one
// transaction on a connection of its own. The file is written beside its name and takes it only when complete.
// Returns the number of people written. Throws DataError in plain words.
int writeFile(const QString& dataFile, const QString& pattern, const QString& target, VCardMapping::Version version);

// The people of a vCard file, in file order, and what could not be read. A file in UTF-16 (by its byte-order mark
// or its NUL bytes) is read as its text; a card that gives no value, no UID and no referrer is nobody. Throws DataError
// when the file does not open or is too large.
struct Read {
    std::vector<ExchangePerson> people;
    QStringList problems;
};
Read readFile(const QString& path);
Read readBytes(QByteArrayView bytes);

} // namespace VCardFile
