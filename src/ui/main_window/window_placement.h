// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QPoint>
#include <QRect>
#include <QtGlobal>

class QMainWindow;
class QWidget;
struct AppSettings;

// Where the main window stands and how tall it is, in the twips the placement file stores. The window cannot be
// resized by the user; its client area (below the menu bar) carries the designed height.
namespace WindowPlacement {
// The outer height to use for a stored one: the compact height when none is stored (0), otherwise within the
// two designed heights, so a damaged placement file never makes the window unusable.
int usableHeight(qint32 stored);
// The window's top-left in pixels for a stored left and top in twips (0 = centred) and the outer height in
// twips, on a screen's available area in pixels. A place whose title bar is off that area (a screen that is
// gone, a damaged file) gives way to the centre.
QPoint position(long long left, long long top, int outerHeight, const QRect& screen);

// Outer height in twips, as stored, from the client area's height.
int outerHeight(const QWidget& client);
// Sets the client area below the menu bar for an outer height in twips, and the window's fixed size with it.
void setOuterHeight(QMainWindow& window, QWidget& client, int twips);
// Left and top of the window's frame in twips.
int leftTwips(const QWidget& window);
int topTwips(const QWidget& window);
// The stored placement applied to the window on its screen.
void place(QMainWindow& window, QWidget& client, const AppSettings& s);
} // namespace WindowPlacement
