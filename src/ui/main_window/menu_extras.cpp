// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/main_window/menu_extras.h"

#include <QAction>
#include <QMenu>

// With laidOut 2, a menu holding 2 entries gets a separator first; one already holding 4 gets just
// the action.
QAction* addAfterSpecified(QMenu* menu, int laidOut, QAction* action) {
    if (menu->actions().size() <= laidOut)
        menu->addSeparator();
    menu->addAction(action);
    return action;
}
