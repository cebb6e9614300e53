// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QIcon>
#include <QPixmap>

// The pictures of the main window's buttons, drawn here in flat colours of the classic 16-colour palette on a
// transparent ground, so the button's own background (white while busy, light grey at rest) shows around them.
namespace ButtonImages {
QPixmap addPerson(); // 32 x 32: a person with a plus sign
QPixmap envelope();  // 32 x 32: a stamped envelope
QPixmap previous();  // 32 x 32: an arrow pointing left
QPixmap next();      // 32 x 32: an arrow pointing right
QPixmap exit();      // 32 x 32: an open door with an arrow leaving it
QPixmap search();    // 120 x 40: a magnifying glass and the word "Search"
QIcon windowIcon();  // 32 x 32: an index card with a Z
} // namespace ButtonImages
