// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <vector>

#include <QString>

#include "core/interchange/exchange_store.h"

class Dialogs;

// The part every import from another address book or a spreadsheet shares: the one question about values longer
// than their column keeps (cut them, or import nothing), the store itself, and what the user is told at the end.
namespace ImportOutcome {

// Asks about long values when there are any: cut them (also when there are none), or refuse them.
ExchangeStore::LongValues askLongValues(const std::vector<ExchangePerson>& people, Dialogs& dialogs);
// Asks about long values, then stores. Throws DataError as ExchangeStore does.
ExchangeStore::Result store(ExchangeStore& store, std::vector<ExchangePerson>& people, Dialogs& dialogs);
// What the user is told at the end: how many were added, updated and skipped, the links made, the values written
// into the notes, the people whose values were cut, the referrers that matched nobody or several people, the UIDs
// several people of the file gave, and what of the file did not read as expected ("line 12: ...").
QString summary(const ExchangeStore::Result& r, const QStringList& fileProblems = {});

} // namespace ImportOutcome
