// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// The main window's size as designed and stored, in twips. The stored height is the outer height (title bar,
// menu bar and border included), which the classic desktop measured as client height + 660 twips; the same
// allowance converts between the stored height and the client area here, whatever frame the desktop draws.
namespace MainGeometry {
inline constexpr int kClientWidth = 7755;
inline constexpr int kDesignClientHeight = 5370;
inline constexpr int kCompactHeight = 5220; // ends just below the button row
inline constexpr int kFullHeight = 6060;    // shows the keyword row and the letter bar
inline constexpr int kNonClient = 660;      // caption 285 + borders 90 + menu bar 285
inline constexpr int kBorders = 90;
inline constexpr int kOuterWidth = kClientWidth + kBorders;
} // namespace MainGeometry
