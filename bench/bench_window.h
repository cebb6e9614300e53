// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// What the benchmarks of windows share: one offscreen application, and message boxes nobody answers.
#include "core/app/dialogs.h"

#include <QApplication>

// One offscreen application for every benchmark that needs windows.
inline void ensureApplication() {
    static QApplication* app = [] {
        if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
            qputenv("QT_QPA_PLATFORM", "offscreen");
        static int argc = 1;
        static char name[] = "zindo_bench";
        static char* argv[] = {name, nullptr};
        return new QApplication(argc, argv);
    }();
    (void)app;
}

// Message boxes nobody answers: a benchmark that met one would be measuring the wrong thing.
class SilentDialogs : public Dialogs {
public:
    bool yesNo(const QString&, const QString&) override {
        ++shown;
        return false;
    }
    void message(const QString&, const QString&) override { ++shown; }
    QString input(const QString&, const QString&, const QString&) override {
        ++shown;
        return {};
    }
    void beep() override {}
    int shown = 0;
};
