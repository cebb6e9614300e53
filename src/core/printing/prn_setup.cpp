// SPDX-License-Identifier: GPL-3.0-or-later
#include "core/printing/prn_setup.h"

#include "core/printing/print_device.h"

// Ends the current line and switches the font for what follows, and supplies the text helpers for
// report lines. Paper and orientation must be set before PrnSetup(), since its blank line may
// begin the page.
void PrnSetup(PrintDevice& device, int unit, const QString& fontName, double fontSize, bool bold) {
    device.printLine();
    device.setScaleMode(unit);
    if (fontSize <= 8)
        device.setFontSize(fontSize);
    device.setFontName(fontName);
    device.setFontSize(fontSize);
    device.setFontBold(bold);
}

namespace PrintText {
QString rtrim(const QString& s) {
    qsizetype end = s.size();
    // Only spaces count; tabs and line breaks stay.
    while (end > 0 && s.at(end - 1) == QLatin1Char(' '))
        --end;
    return s.left(end);
}

QString ltrim(const QString& s) {
    qsizetype start = 0;
    while (start < s.size() && s.at(start) == QLatin1Char(' '))
        ++start;
    return s.mid(start);
}

QString trim(const QString& s) {
    return ltrim(rtrim(s));
}

QString number(long long n) {
    // 5 becomes " 5 " and -5 becomes "-5 ".
    return (n < 0 ? QString() : QStringLiteral(" ")) + QString::number(n) + QLatin1Char(' ');
}
} // namespace PrintText
