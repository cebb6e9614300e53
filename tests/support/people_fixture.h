// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <initializer_list>
#include <utility>

#include "core/db/person_record.h"

#include <QString>

class DataConnection;

// Adds one person to table Data with the given columns set (others null), each value bound as its column stores
// it (see PersonStatements), and returns the ID it was given. Throws DataError when the file refuses the row.
qint64 addPerson(DataConnection& conn, std::initializer_list<std::pair<Col, QVariant>> values);
// Adds n people named "Last<i>" / "First<i>" and returns nothing; quick bulk fill for larger fixtures.
void addNumberedPeople(DataConnection& conn, int n);
