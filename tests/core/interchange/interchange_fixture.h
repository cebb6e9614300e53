// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QMap>
#include <QString>

class DataConnection;

// Stores count people of gen_people.py (seed 1) in the file, with referral links: every third person referred by
// an earlier one (a few by a long chain, most by the people near the start), as a roster of referrals grows.
// False when the generator is not on this machine.
bool storeGeneratedPeople(DataConnection& conn, int count);

// Every person of the file by UID: the 15 text fields (null as empty) and the referrer's UID, one line each.
// People without a UID are listed under "?<ID>".
QMap<QString, QString> peopleByUid(DataConnection& conn);
