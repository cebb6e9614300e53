// SPDX-License-Identifier: GPL-3.0-or-later
#include "support/recorded_pages.h"

namespace {
// Fixed decimals make equal places equal text: 2, 3.5, size 10 in bold gives "2.000,3.500 10b".
QString place(double x, double y, double size, bool bold) {
    return QStringLiteral("%1,%2 %3%4")
        .arg(x, 0, 'f', 3)
        .arg(y, 0, 'f', 3)
        .arg(size)
        .arg(bold ? QStringLiteral("b") : QString());
}
} // namespace

// The text is appended, not passed through arg(), so a "%1" in it stays as it is.
QString textAt(double x, double y, double size, bool bold, const QString& text) {
    return QStringLiteral("T ") + place(x, y, size, bold) + QLatin1Char(' ') + text;
}

QString blankAt(double x, double y, double size, bool bold) {
    return QStringLiteral("B ") + place(x, y, size, bold);
}

// Uses the same functions as the expected lines, so both sides are rounded alike.
QString recorded(const RecordingDevice::Entry& e) {
    return e.kind == RecordingDevice::Entry::Text ? textAt(e.x, e.y, e.font.size, e.font.bold, e.text)
                                                  : blankAt(e.x, e.y, e.font.size, e.font.bold);
}

QStringList recordedPage(const RecordingDevice& d, int page) {
    // The newest page tells the last job; a device without pages falls back to job 0.
    const int job = d.pages.empty() ? 0 : d.pages.back().job;
    QStringList out;
    for (const RecordingDevice::Entry& e : d.entries)
        if (e.job == job && e.page == page)
            out << recorded(e);
    return out;
}
