// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QString>

// A journal beside the data file that holds nothing to roll back: the 0-byte file that journal mode TRUNCATE
// leaves, or one whose header is zeroed (journal mode PERSIST, or a write killed before the header was written).
// SQLite plays a journal back only when its header begins with the journal's magic number; one without it tells
// of no write, and would otherwise be taken for a writer at every start. The sole-use claim removes it.

// True when journal is a plain file that holds nothing to roll back; false for one that does, or that cannot be
// read (it is left to its owner).
bool journalHoldsNothing(const QString& journal);
