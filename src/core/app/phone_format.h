// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QString>

// Telephone numbers typed as bare digits get the usual layout; anything else is the user's own and stays.
// Shared by the main window's telephone fields and the search window's box.

// True when every character is one of the digits 0 to 9; true for the empty text.
bool IsAllDigits(const QString& text);

// 7 digits become ddd-dddd, 10 digits (ddd) ddd-dddd; every other text comes back unchanged.
QString FormatPhone(const QString& text);
