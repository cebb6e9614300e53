// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

class QWidget;

// The names and descriptions assistive tools (a screen reader) read for each window's controls, whose object names
// ("Picture4", "Text3") say nothing to a user: "Add a new person", "Prefix". The descriptions are the main window's
// help-line texts where it has them. Each window calls its own once its controls exist.
namespace AssistiveNames {

void nameMainWindow(QWidget* window);
void nameFindWindow(QWidget* window);
void nameConfigWindow(QWidget* window);

} // namespace AssistiveNames
