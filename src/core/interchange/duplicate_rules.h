// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <array>
#include <optional>
#include <unordered_map>
#include <vector>

#include <QHash>
#include <QString>

#include "core/db/person_record.h"
#include "core/db/person_statements.h"

class DataConnection;

// When a person arriving from a file is one already in the program: the same first and last name (letter case
// and surrounding blanks ignored, neither name empty on both sides), and the same e-mail (letter case ignored) or
// the same digits of a telephone number (any of the three on either side).
namespace DuplicateRules {

// A name as compared: blanks simplified, letter case ignored.
QString nameForm(const QString& name);
// First and last name as compared (nameForm), empty when both are empty.
QString nameKey(const QString& first, const QString& last);
// The digits of a telephone number, whatever its punctuation.
QString phoneDigits(const QString& phone);
// An e-mail address as compared: surrounding blanks and letter case ignored.
QString mailKey(const QString& mail);

// What a person is compared by, made once: its name key, its e-mail and the digits of its three telephones.
struct Keys {
    QString name;
    QString mail;
    std::array<QString, 3> phones;
};
Keys keysOf(const PersonRecord& p);
// The same e-mail, or the same digits of a telephone (any of the three on either side).
bool sameInformation(const Keys& a, const Keys& b);
bool sameInformation(const PersonRecord& a, const PersonRecord& b);

// The looser key of people entered twice by hand: first and last name with accents, letter case and every blank
// ignored ("José  de la Cruz" and "jose DELA cruz"). Empty when either name has nothing left.
QString foldedNameKey(const QString& first, const QString& last);

// The people of table Data by name, read once, to find a match for each person of a file; an import keeps it
// current with put(), so a person the file holds twice is found the second time.
class Index {
public:
    // Reads every person of the file. Throws DataError.
    explicit Index(DataConnection& conn);
    // The ID of the first person (in ID order) who matches the keys of one arriving, nullopt when nobody does.
    std::optional<qint64> match(const Keys& incoming) const;
    // The person as read, or as last put.
    const PersonRecord* person(qint64 id) const;
    // The person with this ID as stored now: added, or its text columns in the mask written over those known.
    // keys are those of values, which spare making them again for a person added with no other values.
    void put(qint64 id, const PersonRecord& values, ColumnMask columns, const Keys& keys);

private:
    struct Known {
        PersonRecord record;
        Keys keys;
    };
    void forget(qint64 id, const QString& key);

    std::unordered_map<qint64, Known> m_people;
    QHash<QString, std::vector<qint64>> m_byName;
};

} // namespace DuplicateRules
