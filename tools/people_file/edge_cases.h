// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "people_file/people_file.h"

#include <utility>

namespace PeopleFile {

// One edge case: the fields it sets; on an ordinary person (onPerson) or on an empty record.
struct EdgeCase {
    QString name;
    bool onPerson;
    std::vector<std::pair<Field, QString>> fields;
};

// The edge cases of this encoding in file order; those with letters outside code page 1252 only in UTF-8.
const std::vector<EdgeCase>& edgeCases(Encoding encoding);

} // namespace PeopleFile
