// SPDX-License-Identifier: GPL-3.0-or-later
#include "core/interchange/table/column_mapping.h"

#include "core/interchange/exchange_store.h"
#include "core/interchange/person_uids.h"

#include <QHash>

namespace {
using Kind = ColumnChoice::Kind;

// Turns the rows of a table into people by way of one choice for each column. guess() proposes the
// choices by looking up the folded header names in knownNames(), and people() applies them by
// position, so header, choices and record fields must share one order. ColumnChoice::all() lists
// the choices there are and caption() words them. Values of mapped fields that are already filled,
// and those of columns without a field, are gathered under their header name in the notes. Choices
// that are not a field carry Col::ID as their column.
ColumnChoice field(Col c) {
    return {Kind::Field, c};
}

// A header name as it is compared: letters and digits only, lower case ("E-mail Address" is "emailaddress").
QString folded(const QString& name) {
    // Digits stay because they tell columns apart: "Phone 1 - Value" becomes "phone1value" and
    // "Phone 2 - Value" becomes "phone2value", which have different choices.
    QString out;
    for (QChar c : name)
        if (c.isLetterOrNumber())
            out += c.toLower();
    return out;
}

// The keys must be written as folded() leaves them, in lower case without blanks or signs; any
// other key would never be found.
const QHash<QString, ColumnChoice>& knownNames() {
    // Built at the first call and kept for the later ones.
    static const QHash<QString, ColumnChoice> names = [] {
        QHash<QString, ColumnChoice> n;
        // insert() replaces an earlier entry, so a name put into two lists would go to the later
        // one.
        auto add = [&](ColumnChoice choice, std::initializer_list<const char*> list) {
            for (const char* s : list)
                n.insert(QString::fromLatin1(s), choice);
        };
        add(field(Col::PREFIX), {"prefix", "nameprefix", "salutation", "pre"});
        add(field(Col::FIRST_NAME), {"firstname", "givenname", "first", "forename", "fname"});
        add(field(Col::LAST_NAME), {"lastname", "familyname", "surname", "last", "lname"});
        add(field(Col::SUFFIX), {"suffix", "namesuffix", "suf"});
        add(field(Col::COMPANY),
            {"company", "organization", "organisation", "organization1name", "companyname", "org", "business"});
        add(field(Col::ADDR), {"address", "street", "businessstreet", "workaddress", "address1street", "streetaddress",
                               "addressline1", "adr"});
        add(field(Col::CITY), {"city", "businesscity", "workcity", "address1city", "town", "locality", "cty"});
        add(field(Col::STATE),
            {"state", "businessstate", "workstate", "address1region", "region", "province", "stateprovince", "st"});
        add(field(Col::ZIP),
            {"zip", "zipcode", "postalcode", "businesspostalcode", "workzipcode", "address1postalcode", "postcode"});
        add(field(Col::PHONE), {"businessphone", "workphone", "phone", "telephone", "phone1value", "primaryphone",
                                "officephone", "companymainphone", "ph"});
        add(field(Col::FAX_PHONE), {"businessfax", "fax", "faxnumber", "workfax"});
        add(field(Col::HOME_PHONE), {"homephone", "privatephone", "hm"});
        add(field(Col::E_MAIL), {"emailaddress", "email", "primaryemail", "email1value", "emailaddr", "mail"});
        // A plain "title" is a job title here; guess() turns it into the prefix when the header
        // also has a job title.
        add(field(Col::TITLE), {"jobtitle", "title", "position", "organization1title"});
        add(field(Col::NOTES), {"notes", "note", "comments"});
        add({Kind::ReferredByName, Col::ID}, {"referredby", "referrer", "referredbyname"});
        add({Kind::Uid, Col::ID}, {"uid"});
        add({Kind::ReferrerUid, Col::ID}, {"referredbyuid"});
        // Names that are recognised but have no column in the program: choosing the notes for them
        // keeps their values.
        add({Kind::ToNotes, Col::ID}, {"mobilephone",
                                       "mobilenumber",
                                       "cellphone",
                                       "mobile",
                                       "businessphone2",
                                       "homephone2",
                                       "otherphone",
                                       "pagernumber",
                                       "pager",
                                       "phone2value",
                                       "phone3value",
                                       "secondaryemail",
                                       "email2address",
                                       "email3address",
                                       "email2value",
                                       "email3value",
                                       "businesscountryregion",
                                       "workcountry",
                                       "country",
                                       "address1country",
                                       "department",
                                       "middlename",
                                       "additionalname",
                                       "nickname",
                                       "birthday",
                                       "webpage",
                                       "website"});
        return n;
    }();
    return names;
}
} // namespace

// ID and REFERRED are not offered as fields: a file names a referrer by name or UID, which have
// choices of their own.
QList<ColumnChoice> ColumnChoice::all() {
    QList<ColumnChoice> list;
    for (Col c :
         {Col::PREFIX, Col::FIRST_NAME, Col::LAST_NAME, Col::SUFFIX, Col::COMPANY, Col::ADDR, Col::CITY, Col::STATE,
          Col::ZIP, Col::PHONE, Col::FAX_PHONE, Col::HOME_PHONE, Col::E_MAIL, Col::TITLE, Col::NOTES})
        list << field(c);
    list << ColumnChoice{Kind::ReferredByName, Col::ID} << ColumnChoice{Kind::ReferrerUid, Col::ID}
         << ColumnChoice{Kind::Uid, Col::ID} << ColumnChoice{Kind::ToNotes, Col::ID}
         << ColumnChoice{Kind::LeaveOut, Col::ID};
    return list;
}

QString ColumnChoice::caption() const {
    switch (kind) {
    case Kind::Field: {
        // Raises the first letter alone: "last name" becomes "Last name".
        const QString w = ExchangeStore::columnWords(column);
        return w.left(1).toUpper() + w.mid(1);
    }
    case Kind::ReferredByName:
        return QStringLiteral("Referred by (name)");
    case Kind::ReferrerUid:
        return QStringLiteral("Referred by (UID)");
    case Kind::Uid:
        return QStringLiteral("UID");
    case Kind::ToNotes:
        return QStringLiteral("add to the notes");
    case Kind::LeaveOut:
        break;
    }
    return QStringLiteral("leave out");
}

namespace ColumnMapping {

// Gives exactly one choice for each header name, in the same order, as people() finds them by
// position.
QList<ColumnChoice> guess(const QStringList& header) {
    QStringList names;
    for (const QString& h : header)
        names << folded(h);
    // Looked up over the whole header before the loop, because the job title may stand after the
    // title it changes.
    const bool jobTitle = names.contains(QStringLiteral("jobtitle"));
    QList<ColumnChoice> choices;
    QList<ColumnChoice> taken;
    for (const QString& n : names) {
        // A name that is not in the list gets a default-constructed choice.
        ColumnChoice c = knownNames().value(n);
        if (n == QLatin1String("title") && jobTitle)
            c = field(Col::PREFIX); // as mail programs write it: Title (Mr.), then Job Title
        // Any number of columns may go to the notes or be left out, but other choices are given
        // once, to the first column that asks. With "Phone" before "Business Phone", the first
        // becomes the phone and the second goes to the notes.
        if (c.kind != Kind::LeaveOut && c.kind != Kind::ToNotes) {
            if (taken.contains(c))
                c = {Kind::ToNotes, Col::ID};
            else
                taken << c;
        }
        choices << c;
    }
    return choices;
}

std::vector<ExchangePerson> people(const QList<SeparatedText::Record>& records, const QStringList& header,
                                   const QList<ColumnChoice>& choices) {
    std::vector<ExchangePerson> out;
    out.reserve(records.size());
    // Remembers which fields have a column at all, so that the end of each record can tell a field
    // left empty from one the file does not have.
    ColumnMask mapped = 0;
    for (const ColumnChoice& c : choices)
        if (c.kind == Kind::Field)
            mapped |= columnBit(c.column);
    const ColumnChoice toNotes{Kind::ToNotes, Col::ID};
    for (const SeparatedText::Record& r : records) {
        // A row of separators only (what spreadsheet programs write for an empty row) is nobody.
        if (SeparatedText::isBlank(r))
            continue;
        ExchangePerson p;
        // Kept so that messages can name the line of the file.
        p.line = r.line;
        QStringList notes, extras;
        for (qsizetype k = 0; k < r.fields.size(); ++k) {
            const QString& v = r.fields[k];
            // A value beyond the columns of the header has no choice: it goes into the notes, never lost.
            const ColumnChoice& c = k < choices.size() ? choices[k] : toNotes;
            // Columns without a header name are counted from 1: the value at index 4 is labelled
            // "Column 5".
            const QString label = k < header.size() ? header[k].trimmed() : QStringLiteral("Column %1").arg(k + 1);
            switch (c.kind) {
            case Kind::Field:
                // Notes may come from several columns, so they are collected here and set once at
                // the end.
                if (c.column == Col::NOTES) {
                    if (!v.isEmpty())
                        notes << v;
                } else if (p.text(c.column).isEmpty()) {
                    // An empty value leaves the field open for a later column with the same
                    // choice. Once the field has text, a further value that is not blank goes to
                    // the extras with its label.
                    p.set(c.column, v);
                } else if (!v.trimmed().isEmpty()) {
                    extras << label + QStringLiteral(": ") + v.trimmed();
                }
                break;
            case Kind::ReferredByName:
                // The first value that is not blank stays; later ones do not replace it.
                if (p.referrerName.isEmpty())
                    p.referrerName = v.trimmed();
                break;
            case Kind::Uid:
                // Cleaned before it is kept, so a value with nothing printable in it counts as
                // empty and a later UID column can still fill it.
                if (p.uid.isEmpty())
                    p.uid = PersonUids::fromFile(v);
                break;
            case Kind::ReferrerUid:
                if (p.referrerUid.isEmpty())
                    p.referrerUid = PersonUids::fromFile(v);
                break;
            case Kind::ToNotes:
                if (!v.trimmed().isEmpty())
                    extras << label + QStringLiteral(": ") + v.trimmed();
                break;
            case Kind::LeaveOut:
                break;
            }
        }
        // Counted before the lists are joined, so values from a notes column itself are left out:
        // one note and two labelled extras count as 2.
        p.valuesToNotes = int(extras.size());
        notes << extras;
        // Every mapped column is given, also where this record is short of fields.
        for (int c = 0; c < kColumnCount; ++c)
            if ((mapped & columnBit(Col(c))) && !(p.given & columnBit(Col(c))))
                p.set(Col(c), QString());
        // Replaces the empty text the loop above may have set. The note "Met in May" and the extra
        // "Pager: 555" become two lines, the note first. Without a notes column and without
        // extras, this step leaves the notes unset, so they are not given as empty.
        if (mapped & columnBit(Col::NOTES) || !extras.isEmpty())
            p.set(Col::NOTES, notes.join(QStringLiteral("\r\n")));
        out.push_back(std::move(p));
    }
    return out;
}

} // namespace ColumnMapping
