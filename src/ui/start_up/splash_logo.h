// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QPixmap>

// The logo on the start-up window, drawn by the program (127 x 73 pixels).
QPixmap splashLogo();
