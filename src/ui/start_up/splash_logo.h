#pragma once

#include <QPixmap>

// The logo on the start-up window, drawn by the program (127 x 73 pixels).
QPixmap splashLogo();
