// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QIcon>
#include <QPixmap>

// The search window's pictures, drawn in flat colours of the classic 16-colour palette on a transparent ground.
namespace FindImages {
QPixmap searchButton(); // 32 x 32: a magnifying glass over a card of names
QIcon windowIcon();     // 32 x 32 and 16 x 16: the same
} // namespace FindImages
