// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QString>

class PrintDevice;

// The page set-up every report calls before it prints and at each change of font: an empty line (which opens a
// job if none is open and moves down one line of the font in effect before), then the unit and the font.
void PrnSetup(PrintDevice& device, int unit, const QString& fontName, double fontSize, bool bold);

// Texts as the reports print them.
namespace PrintText {
// Blanks (spaces) removed at the right, at the left, or at both ends.
QString rtrim(const QString& s);
QString ltrim(const QString& s);
QString trim(const QString& s);
// A number as printed: a blank for the sign of a non-negative number, the digits, a blank.
QString number(long long n);
} // namespace PrintText
