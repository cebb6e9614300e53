// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QFont>
#include <QtGlobal>

// Window geometry is designed and stored in twips: 15 twips make one pixel at 96 dots per inch
// (Qt's high-DPI scaling takes care of other screens).
inline constexpr int kTwipsPerPixel = 15;
inline int px(double twips) {
    return qRound(twips / kTwipsPerPixel);
}
inline int twips(int pixels) {
    return pixels * kTwipsPerPixel;
}

// The classic dialog font at the given size, bold unless told otherwise.
QFont classicFont(double pointSize = 8.25, bool bold = true);
