// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

class QWidget;

// Makes window a window of owner's (transient for it, on X11): the window manager keeps it above owner and with
// it, minimises and restores the two together, and leaves it out of the task bar, so it is never lost behind or
// apart from the main window. Nothing happens when owner is null or has never been shown.
void keepWithOwner(QWidget& window, const QWidget* owner);
