// SPDX-License-Identifier: GPL-3.0-or-later
#include "support/people_fixture.h"

#include "core/db/data_connection.h"
#include "core/db/person_statements.h"

#include <SQLiteCpp/Database.h>
#include <SQLiteCpp/Transaction.h>

// Writes test people through PersonStatements: addPerson() sets a value and its mask bit together,
// since the mask tells insert() which columns are given, while addNumberedPeople() reuses one
// record for all its rows.
qint64 addPerson(DataConnection& conn, std::initializer_list<std::pair<Col, QVariant>> values) {
    PersonRecord person;
    ColumnMask columns = 0;
    for (const auto& [col, value] : values) {
        person[col] = value;
        columns |= columnBit(col);
    }
    return PersonStatements(conn).insert(columns, person);
}

void addNumberedPeople(DataConnection& conn, int n) {
    // One transaction spares a commit per row; if an insert throws, the rows before it are rolled
    // back.
    SQLite::Transaction tx(conn.db());
    PersonStatements people(conn);
    PersonRecord person;
    for (int i = 0; i < n; ++i) {
        person[Col::FIRST_NAME] = QStringLiteral("First%1").arg(i);
        // Padded to five digits, as in Last00007, so names sort by number up to 99999.
        person[Col::LAST_NAME] = QStringLiteral("Last%1").arg(i, 5, 10, QLatin1Char('0'));
        people.insert(columnBit(Col::FIRST_NAME) | columnBit(Col::LAST_NAME), person);
    }
    tx.commit();
}
