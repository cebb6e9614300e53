// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/app/program_end.h"

#include <QApplication>
#include <QWidget>

namespace {
// Records the end and its exit code before hiding the top-level windows and telling the event loop
// to exit, so code that the hiding runs already sees ended() as true.
bool g_ended = false;
int g_code = 0;
} // namespace

void ProgramEnd::end(int exitCode) {
    g_ended = true;
    g_code = exitCode;
    for (QWidget* w : QApplication::topLevelWidgets())
        w->hide();
    QCoreApplication::exit(exitCode);
}

bool ProgramEnd::ended() {
    return g_ended;
}

int ProgramEnd::exitCode() {
    return g_code;
}

void ProgramEnd::reset() {
    g_ended = false;
    g_code = 0;
}
