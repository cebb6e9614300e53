// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <vector>

#include <QtGlobal>

namespace SQLite {
class Database;
}

// The sync state of the people a repair could not bring back. Their state rows say they were in the roster at the
// last sync; left as they are, the next sync would read them as removed here and remove their cards from the
// server, the one place they still are. Dropped, the next sync takes those cards back as people.
//
// Drops the rows of tables SyncState and SyncKept whose UID names no person of table Data (through PersonUID)
// and no person in the bin (a removal by the user still travels to the server). Without table PersonUID no state
// row names anyone: all are dropped. When a state row goes, so does the sync token (table SyncBook): the changes
// since it would not list their cards, which stayed as they were. Inside the caller's transaction; throws
// SQLite::Exception when db cannot be written.
void dropSyncOfLostPeople(SQLite::Database& db);

// The sync state of people a repair took from an older copy (the automatic backup). The state rows the damaged file
// kept for them are of a later sync than their fields: the next sync would take the older fields for a change made
// here and write them over the server's newer card. Dropped, the next sync meets their cards afresh by UID.
//
// Drops the rows of table SyncState whose UID names (through PersonUID) one of the people with these IDs, and then
// the sync token. What their cards hold that has no field (table SyncKept) stays: it is written back with the card
// the person is sent in, where the server has none. Inside the caller's transaction; throws SQLite::Exception when db
// cannot be written.
void dropSyncOfPeople(SQLite::Database& db, const std::vector<qint64>& ids);
