// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <functional>

#include <QDateTime>
#include <QList>
#include <QString>
#include <QStringList>

#include "core/db/person_record.h"
#include "core/db/person_statements.h"
#include "core/interchange/exchange_person.h"
#include "core/interchange/vcard/vcard.h"

class VCardWriter;

// How a person of table Data is a vCard and back: the one place that knows it (the file exchange uses it, and so
// can a synchronisation with an address-book server).
//
// Written: N (last; first; ; prefix; suffix), FN, ORG, TITLE, ADR of work (street, city, region, postal code),
// TEL of work, work fax and home, EMAIL, NOTE, UID, REV, and who referred the person as RELATED with the
// referrer's UID and the type x-zindo-referred-by (in 3.0, which has no RELATED, the property
// X-ZINDO-REFERRED-BY).
//
// Read: the same, from any of the three versions. Several TEL values go to the three telephone fields by type
// (fax, home, then work or untyped ones to the business telephone); several EMAIL values, the preferred first, to
// the one e-mail field; whatever has no field of its own (a second address, a mobile number once the business
// telephone is taken, a country, a nickname, a birthday, a web address, a department) is written into the notes,
// one line each, and counted.
class VCardMapping {
public:
    enum class Version { V3, V4 };
    // The RELATED type of the program's referral link.
    static const QString kReferralType;

    struct Identity {
        QString uid;
        QString referrerUid; // empty when nobody referred the person
        QDateTime revision;  // REV: when the card was made
    };
    // Writes the card of one person; more, when given, writes further properties before the card's end. The
    // mapping leaves out its own properties named in writtenByMore ("ORG", "ADR"): more writes them whole.
    static void write(VCardWriter& out, const PersonRecord& person, const Identity& identity, Version version,
                      const std::function<void(VCardWriter&)>& more = {}, const QStringList& writtenByMore = {});

    // A property of a card that has no field of the person's: the mapping neither reads it into a field nor
    // writes it from one (a mobile number once the telephones are taken, a birthday, a photo, a property of
    // another program's).
    // A property only part of which has no field (ORG's department, the country of the address read into the
    // address fields) is one too, with the columns its other parts were read into.
    struct Unmapped {
        int property = 0;    // its index in the card's properties
        QString note;        // the line it gave the notes; empty for one the notes do not show (a photo)
        ColumnMask part = 0; // for a property partly read into fields: those fields' columns
    };
    // The person a card describes; unmapped, when given, receives the card's properties without a field, in the
    // card's order.
    static ExchangePerson read(const VCard& card, QList<Unmapped>* unmapped = nullptr);
    // The person's formatted name, as FN writes it: prefix, first, last and suffix; the company when they are
    // all empty.
    static QString formattedName(const PersonRecord& person);
};
