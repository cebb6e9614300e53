// SPDX-License-Identifier: GPL-3.0-or-later
#include "core/main_window/edit_state.h"

// Formats the numbers as given, with no range check, so with nobody current n is 0 and an empty
// table reads "0/0".
PositionTexts positionTexts(int n, int g, int t, const QString& keyword) {
    const QString N = QString::number(n), G = QString::number(g), T = QString::number(t);
    if (g < t)
        return {QStringLiteral("Person ") + N + QStringLiteral(" of '") + keyword + QStringLiteral("' group of ") + G +
                    QStringLiteral(" out of ") + T + QStringLiteral(" total persons."),
                N + QLatin1Char('/') + G + QStringLiteral(" (") + T + QLatin1Char(')')};
    // Here g is at least t and is left out: 3, 8, 8 gives "3/8", where a group of 5 gives "3/5
    // (8)".
    return {QStringLiteral("Person ") + N + QStringLiteral(" of ") + T + QStringLiteral(" persons."),
            N + QLatin1Char('/') + T};
}
