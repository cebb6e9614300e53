// SPDX-License-Identifier: GPL-3.0-or-later
#include "core/app/phone_format.h"

bool IsAllDigits(const QString& text) {
    for (const QChar c : text) {
        // Only the ASCII digits: other scripts' digits are not a number the layout knows.
        if (c.unicode() < u'0' || c.unicode() > u'9')
            return false;
    }
    return true;
}

QString FormatPhone(const QString& text) {
    if (!IsAllDigits(text))
        return text;
    if (text.size() == 7)
        return text.left(3) + QLatin1String("-") + text.mid(3);
    if (text.size() == 10)
        return QLatin1String("(") + text.left(3) + QLatin1String(") ") + text.mid(3, 3) + QLatin1String("-") +
               text.mid(6);
    return text;
}
