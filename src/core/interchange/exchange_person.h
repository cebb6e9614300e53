// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "core/db/person_record.h"
#include "core/db/person_statements.h"

#include <QString>

// One person as another address book or a spreadsheet gives it, on its way into table Data.
struct ExchangePerson {
    PersonRecord record;   // the text columns the file gives; ID and REFERRED are not used
    ColumnMask given = 0;  // which columns the file gives (a value may be empty): an update writes these only
    QString uid;           // the identity the file gives it, empty when none
    QString referrerUid;   // who referred it, by identity
    QString referrerName;  // or by name
    int line = 0;          // the line of the file where it begins, from 1
    int valuesToNotes = 0; // values without a field of their own, written into its notes

    void set(Col c, const QString& value) {
        record[c] = value;
        given |= columnBit(c);
    }
    QString text(Col c) const { return record.text(c); }
};
