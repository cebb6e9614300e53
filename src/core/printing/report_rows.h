// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <functional>
#include <optional>
#include <vector>

#include <QString>

#include "core/db/person_record.h"

// What the reports read from the data file. Each call opens its own read-only connection and closes it before
// it returns; every outside value (the person's ID, the pattern) is a bound parameter. A null reads as the empty
// text. Each throws DataError.
namespace ReportRows {

// The person with this ID as stored; nullopt when there is none.
std::optional<PersonRecord> person(const QString& dataFile, qint64 id);

// The people a person referred: first name, a blank and last name, and the company (null when there is none),
// ordered by company.
struct Referred {
    QString name;
    std::optional<QString> company;
};
std::vector<Referred> referredBy(const QString& dataFile, qint64 who);

// Every referrer with the number of people they referred, best first, then by last name. Referrers alike in
// first name, last name and company make one line.
struct Referrer {
    long long count = 0;
    QString firstName;
    QString lastName;
    QString company;
};
std::vector<Referrer> bestReferrers(const QString& dataFile);

// The people of the keyword group of pattern (the saved query ZindoIT; "*" is everybody), in person order (the
// order of the lists, Collation): each is
// handed to each with the columns the reports use filled (first and last name, company, address, city, state,
// ZIP, phone and home phone) and the others null.
// ignoreAccents: the keyword search's option (the group ignores accents as well as letter case).
void forEachInGroup(const QString& dataFile, const QString& pattern,
                    const std::function<void(const PersonRecord&)>& each, bool ignoreAccents = false);

// Whether the keyword group of pattern has anybody to print (the same people forEachInGroup hands over).
bool anyInGroup(const QString& dataFile, const QString& pattern, bool ignoreAccents = false);

} // namespace ReportRows
