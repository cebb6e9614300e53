// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

namespace SQLite {
class Database;
}

// The sync state of the people a repair could not bring back. Their state rows say they were in the roster at the
// last sync; left as they are, the next sync would read them as removed here and remove their cards from the
// server, the one place they still are. Dropped, the next sync takes those cards back as people.
//
// Drops the rows of tables SyncState and SyncKept whose UID names no person of table Data (through PersonUID)
// and no person in the bin (a removal by the user still travels to the server). Without table PersonUID no state
// row names anyone: all are dropped. Inside the caller's transaction; throws SQLite::Exception when db cannot be
// written.
void dropSyncOfLostPeople(SQLite::Database& db);
