// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/main_window/window_placement.h"

#include "core/app/app_settings.h"
#include "ui/app/twips.h"
#include "ui/main_window/window_geometry.h"

#include <algorithm>

#include <QMainWindow>
#include <QMenuBar>
#include <QScreen>

using namespace MainGeometry;

namespace WindowPlacement {
// Restores the main window's size and position from settings kept in twips, converting to pixels
// for Qt. place settles the height first, because centring needs it, then moves the window. A
// stored height of 0 means the compact one, and others are clamped: 7000 becomes 6060.
int usableHeight(qint32 stored) {
    return stored == 0 ? kCompactHeight : std::clamp<int>(stored, kCompactHeight, kFullHeight);
}

// Takes twips and returns pixels; a left or top of 0 means centred on that axis.
QPoint position(long long left, long long top, int outerHeight, const QRect& screen) {
    const int screenW = twips(screen.width()), screenH = twips(screen.height());
    const long long centreLeft = twips(screen.left()) + screenW / 2 - kOuterWidth / 2;
    const long long centreTop = twips(screen.top()) + screenH / 2 - outerHeight / 2;
    if (left == 0)
        left = centreLeft;
    if (top == 0)
        top = centreTop;
    const QRect titleBar(px(static_cast<double>(left)), px(static_cast<double>(top)), px(kOuterWidth), px(kNonClient));
    // Only the title bar strip is tested. If none of it is on the screen, both coordinates are
    // centred, even when just one was off.
    if (!screen.intersects(titleBar)) {
        left = centreLeft;
        top = centreTop;
    }
    return QPoint(px(static_cast<double>(left)), px(static_cast<double>(top)));
}

int outerHeight(const QWidget& client) {
    return twips(client.height()) + kNonClient;
}

void setOuterHeight(QMainWindow& window, QWidget& client, int heightTwips) {
    // An outer height of 5220 leaves 5220 - 660 = 4560 twips for the client; heights below 660
    // give 0, not a negative size.
    const int clientPx = std::max(0, px(heightTwips - kNonClient));
    client.setFixedSize(px(kClientWidth), clientPx);
    // Adds the menu bar's real height in pixels, not its share of kNonClient.
    window.setFixedSize(px(kClientWidth), clientPx + window.menuBar()->sizeHint().height());
}

int leftTwips(const QWidget& window) {
    return twips(window.frameGeometry().left());
}

int topTwips(const QWidget& window) {
    return twips(window.frameGeometry().top());
}

void place(QMainWindow& window, QWidget& client, const AppSettings& s) {
    setOuterHeight(window, client, usableHeight(s.MainHeight));
    // The virtual geometry spans the whole desktop, so a position stored on a second monitor still
    // counts as visible.
    const QRect screen = window.screen() ? window.screen()->availableVirtualGeometry() : QRect(0, 0, 1024, 768);
    window.move(position(s.MainLeft, s.MainTop, outerHeight(client), screen));
}
} // namespace WindowPlacement
