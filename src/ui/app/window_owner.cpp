// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/app/window_owner.h"

#include <QWidget>
#include <QWindow>

void keepWithOwner(QWidget& window, const QWidget* owner) {
    // Owned at the window system's level only: a child widget of the main window would be disabled with it, and
    // the printer window is shown exactly while the main window is disabled.
    QWindow* ownerHandle = owner ? owner->window()->windowHandle() : nullptr;
    if (!ownerHandle)
        return;
    window.winId();
    if (QWindow* handle = window.windowHandle())
        handle->setTransientParent(ownerHandle);
}
