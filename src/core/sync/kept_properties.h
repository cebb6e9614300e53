// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QByteArray>
#include <QList>
#include <QString>

#include <optional>

#include "core/interchange/vcard/vcard_mapping.h"

class VCardWriter;

// What a card on the address book server holds that the roster has no field for (a mobile number once the
// telephones are taken, a birthday, a photo, another program's own properties), kept with the sync's state in
// table SyncKept, so the card written back for the person still holds it for every other desk and phone.
//
// The notes show most of these as one line each ("Birthday: 1980-04-02"); a line that still stands in the notes
// is taken out of the note written back, as its property says it, so nothing comes back twice. A line the user
// removed takes its property with it: the notes say what stands. A line the user corrected after its label
// ("Birthday: 1981-04-02") gives its property the corrected value where the value is plain text; where it is not
// (an address of several parts), the property stays as it was and the corrected line stays in the note, so
// nothing the card held goes without the user's word.
//
// A property only part of which has a field (ORG's department beside the company, the address's country) is kept
// whole with the fields' values as read, and goes back whole in the mapping's place while those fields are
// unchanged here and its line stands; once they change, the mapping writes it from the fields.
struct KeptProperties {
    struct Property {
        QString name;           // with its group: "item1.TEL"
        QString params;         // as written back, beginning with ";" or empty
        QString value;          // escaped as in the card
        QString note;           // the line it gave the notes; empty when it gave none
        ColumnMask part = 0;    // a property partly read into fields: their columns
        QStringList partValues; // and their texts when read, in column order
        bool operator==(const Property&) const = default;
    };
    VCardMapping::Version version = VCardMapping::Version::V4; // the card's, which it is written back in
    QList<Property> properties;

    bool isEmpty() const { return properties.isEmpty(); }
    bool operator==(const KeptProperties&) const = default;

    // Those of a card read with its binary values (VCardReader's binary), from what the mapping left unmapped;
    // read: the person the card was read into (as the roster keeps it).
    static KeptProperties of(const VCard& card, const QList<VCardMapping::Unmapped>& unmapped,
                             const PersonRecord& read);

    // The note to write for the person's notes, and in *written the properties that go back with it (those
    // whose line still stands, and those without one; one partly read into fields while they are as read).
    QString noteFor(const PersonRecord& person, KeptProperties* written) const;
    // Writes the properties into a card being written.
    void write(VCardWriter& out) const;
    // The names of the mapping's properties these stand in for (VCardMapping::write's writtenByMore).
    QStringList inPlaceOfMapped() const;

    // The text kept in the data file (JSON), written also when nothing is kept (so a row tells "nothing" from
    // "not known"), and back: none when the text does not read or holds a property no card read here could give
    // (one the person's fields write, a name or parameters that would end the property early, a line break).
    QByteArray toJson() const;
    static std::optional<KeptProperties> fromJson(const QByteArray& json);
    // Whether a property can go back on a card as it is: a name of letters, digits and hyphens (with a group),
    // none of those the fields write (but ORG or ADR standing in for the mapping's own), parameters that end where they
    // began, and a value of one line.
    static bool writable(const Property& p);
};
