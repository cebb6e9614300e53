// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <array>

#include <QString>
#include <QVariant>

// The columns of table Data, in column order.
enum class Col : int {
    ID,
    PREFIX,
    FIRST_NAME,
    LAST_NAME,
    SUFFIX,
    COMPANY,
    ADDR,
    CITY,
    STATE,
    ZIP,
    PHONE,
    FAX_PHONE,
    HOME_PHONE,
    E_MAIL,
    TITLE,
    REFERRED,
    NOTES,
};
inline constexpr int kColumnCount = 17;

struct ColumnInfo {
    const char* name;
    int size; // maximum length in characters for text columns; 0 for the numbers and the notes
    bool text;
};

// Name, size and kind of every column, in column order.
const std::array<ColumnInfo, kColumnCount>& dataColumns();
inline const ColumnInfo& columnInfo(Col c) {
    return dataColumns()[static_cast<int>(c)];
}
// The column of a name, letter case ignored; -1 when there is none.
int columnIndex(const QString& name);

// One row of table Data. A value may be null; text() reads a null as the empty string.
struct PersonRecord {
    std::array<QVariant, kColumnCount> values;

    QVariant& operator[](Col c) { return values[static_cast<int>(c)]; }
    const QVariant& operator[](Col c) const { return values[static_cast<int>(c)]; }
    QString text(Col c) const { return (*this)[c].isNull() ? QString() : (*this)[c].toString(); }
    qint64 id() const { return (*this)[Col::ID].toLongLong(); }
    // Nothing in any column but the ID: every text null or empty, and a referral link that names nobody.
    bool isEmpty() const;
};
