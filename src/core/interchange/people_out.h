// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <functional>

#include <QByteArray>
#include <QString>

#include "core/db/person_record.h"

// What every export to another address book or a spreadsheet does: the people a pattern finds ("*" everybody;
// else the keyword search's saved query ZindoIT), in person order, each with its UID and its referrer's (given now
// to whoever has none, in one transaction on a connection of its own), handed to write; then the bytes it made
// written to target beside the name, which they take only when complete. Returns the number of people. Throws
// DataError in plain words; on any failure no UID is given and an existing file at target is as it was.
namespace PeopleOut {

struct Person {
    const PersonRecord& record; // the 15 text columns, ID and REFERRED
    QString uid;
    QString referrerUid;  // empty when nobody referred the person (or the referrer is no longer there)
    QString referrerName; // "First Last", or the company for one without a name
};
int writeFile(const QString& dataFile, const QString& pattern, const QString& target,
              const std::function<void(const Person&, QByteArray& out)>& write, const QByteArray& start = {});

// The name a person is referred to by in a spreadsheet: "First Last", or the company when both are empty.
QString displayName(const QString& first, const QString& last, const QString& company);

} // namespace PeopleOut
