// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QMap>
#include <QString>

class DataConnection;

// Stores count of the project's generated people (seed 1) in the file, with referral links: every third person
// referred by an earlier one (the one just before, or one of the first thousand), as a roster of referrals grows.
// Throws DataError when the file refuses them.
void storeGeneratedPeople(DataConnection& conn, int count);

// Every person of the file by UID: the 15 text fields (null as empty) and the referrer's UID, one line each.
// People without a UID are listed under "?<ID>".
QMap<QString, QString> peopleByUid(DataConnection& conn);
