// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QString>

// A file put in the data file's place from a backup holds the state of the sync with the address book server as
// it was when that backup was made: the server's changes since then would undo it (a card removed there since
// removes the person just brought back). So its state and sync token are dropped (table SyncState emptied, the
// token in SyncBook cleared; the book stays named there, so the file is not asked again whether to be synced with
// it), and the next sync begins afresh: the whole book listed, people meeting the cards by UID, nobody here removed
// for what happened on the server before. What the book's cards held that has no field (table SyncKept: a birthday,
// a photo) stays with it: a person whose card is no longer on the server is sent with it again. A file without
// those tables is left as it is. Throws DataError.
void forgetSyncState(const QString& file);
