// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

class QAction;
class QMenu;

// An entry beyond a menu's laid-out ones: after them, behind one separator (there already when another entry
// beyond them came first). laidOut counts the laid-out entries, their separators included.
QAction* addAfterSpecified(QMenu* menu, int laidOut, QAction* action);
