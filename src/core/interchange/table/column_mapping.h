// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <vector>

#include <QList>
#include <QString>
#include <QStringList>

#include "core/db/person_record.h"
#include "core/interchange/exchange_person.h"
#include "core/interchange/table/separated_text.h"

// What one column of a spreadsheet becomes: a person's field, the name or the UID of who referred the person, the
// person's UID, a line of the notes ("Header: value"), or nothing.
struct ColumnChoice {
    enum class Kind { LeaveOut, Field, ReferredByName, Uid, ReferrerUid, ToNotes };
    Kind kind = Kind::LeaveOut;
    Col column = Col::ID; // for Field

    bool operator==(const ColumnChoice& o) const {
        return kind == o.kind && (kind != Kind::Field || column == o.column);
    }
    // Every choice, in the order the mapping window offers them.
    static QList<ColumnChoice> all();
    // "First name", "Referred by (name)", "leave out", ...
    QString caption() const;
};

// The guess of each column's choice from the header names other programs write, and the people of the records.
namespace ColumnMapping {

// A choice for each header name: the person fields by the names the common address books and mail programs use
// (Given Name / First Name, Family Name / Last Name, Company / Organization, Business Phone, Home Phone, Business
// Fax, E-mail Address, Notes, ...), "Title" as the prefix where a "Job Title" column is there too, further
// telephones, e-mails and the country into the notes; a field already taken by a column before goes into the
// notes too. Anything else is left out.
QList<ColumnChoice> guess(const QStringList& header);

// The people of the records that follow the header, each with the fields its columns map to (the first non-empty
// value of a field wins, the others go into the notes; so do the values of a record beyond the columns of its
// choices, by column number), in file order. A record whose every value is empty or blank is nobody.
std::vector<ExchangePerson> people(const QList<SeparatedText::Record>& records, const QStringList& header,
                                   const QList<ColumnChoice>& choices);

} // namespace ColumnMapping
