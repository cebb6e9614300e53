// SPDX-License-Identifier: GPL-3.0-or-later
#include "core/db/person_record.h"

// Holds the fixed description of table Data and the lookups that rest on it. The rows must stand
// in the order of Col, because columnInfo and the values of PersonRecord are indexed by it.
// columnIndex goes the other way, from a name to that position.
const std::array<ColumnInfo, kColumnCount>& dataColumns() {
    static const std::array<ColumnInfo, kColumnCount> columns{{
        {"ID", 0, false},
        {"PREFIX", 10, true},
        {"FIRST_NAME", 25, true},
        {"LAST_NAME", 25, true},
        {"SUFFIX", 10, true},
        {"COMPANY", 50, true},
        {"ADDR", 60, true},
        {"CITY", 30, true},
        {"STATE", 2, true},
        {"ZIP", 10, true},
        {"PHONE", 20, true},
        {"FAX_PHONE", 20, true},
        {"HOME_PHONE", 20, true},
        {"E_MAIL", 40, true},
        {"TITLE", 50, true},
        {"REFERRED", 0, false},
        {"NOTES", 0, true},
    }};
    return columns;
}

int columnIndex(const QString& name) {
    const auto& cols = dataColumns();
    for (int i = 0; i < kColumnCount; ++i)
        if (name.compare(QLatin1String(cols[i].name), Qt::CaseInsensitive) == 0)
            return i;
    return -1;
}

bool PersonRecord::isEmpty() const {
    // Starts after the ID, which does not count as content.
    for (int i = 1; i < kColumnCount; ++i) {
        const QVariant& v = values[i];
        if (v.isNull())
            continue;
        // A link of 0 is empty, though its text "0" is not, so this column is tested as a number.
        if (i == static_cast<int>(Col::REFERRED) ? v.toLongLong() != 0 : !v.toString().isEmpty())
            return false;
    }
    return true;
}
