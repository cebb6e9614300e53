// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <array>

#include <QColor>

class ClickLabel;
class QMainWindow;
class QWidget;
namespace Ui {
class frmEdit;
}

// The main window's look, apart from what it does: colours, fonts, the letter bar, the button pictures, the
// referred-by list's drop-down and the names of the menu separators.
namespace MainWindowLook {
// The window's ground and the picture buttons at rest.
inline constexpr QColor kLightGrey(192, 192, 192);
// A picture button while its action runs.
inline constexpr QColor kWhite(255, 255, 255);

// The letters A to Z (Jmp_0 .. Jmp_25) below the keyword row, as children of the client area.
std::array<ClickLabel*, 26> buildLetterBar(QWidget* client);
// Everything the form design does not say: fonts, colours, pictures, the drop-down and the separator names.
void applyLook(QMainWindow& window, Ui::frmEdit& ui);
} // namespace MainWindowLook
