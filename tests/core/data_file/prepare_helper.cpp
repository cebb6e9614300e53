// SPDX-License-Identifier: GPL-3.0-or-later
// A start-up of the data file in a process of its own, for the tests that kill it or run two copies at once.
// Usage: zindo_prepare_helper <data folder>. With ZINDO_TEST_PAUSE_AFTER set to a step name (TempCleared,
// Compacted, DataToBackup, WindowPlaceRead, TempToData) or to "end", it prints "paused" when it gets there and
// waits, holding whatever it holds, until it is killed.
#include "core/app/dialogs.h"
#include "core/data_file/data_file_preparation.h"
#include "core/data_file/files/data_file_lock.h"

#include <cstdio>

#include <unistd.h>

#include <QCoreApplication>

namespace {
class PrintedDialogs : public Dialogs {
public:
    bool yesNo(const QString& prompt, const QString&) override {
        std::printf("question: %s\n", qPrintable(prompt));
        return false;
    }
    void message(const QString& text, const QString&) override { std::printf("message: %s\n", qPrintable(text)); }
    QString input(const QString&, const QString&, const QString&) override { return QString(); }
    void beep() override {}
};

[[noreturn]] void pauseHere() {
    std::printf("paused\n");
    std::fflush(stdout);
    for (;;)
        ::pause();
}

const char* stepName(PreparationStep s) {
    switch (s) {
    case PreparationStep::TempCleared:
        return "TempCleared";
    case PreparationStep::Compacted:
        return "Compacted";
    case PreparationStep::DataToBackup:
        return "DataToBackup";
    case PreparationStep::WindowPlaceRead:
        return "WindowPlaceRead";
    case PreparationStep::TempToData:
        return "TempToData";
    }
    return "";
}
} // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    if (argc < 2)
        return 2;
    const QByteArray pauseAt = qgetenv("ZINDO_TEST_PAUSE_AFTER");
    PrintedDialogs dialogs;
    DataFileLock lock;
    PreparationSteps steps;
    steps.afterStep = [&](PreparationStep s) {
        if (pauseAt == stepName(s))
            pauseHere();
    };
    const bool ok = prepareDataFile(QString::fromLocal8Bit(argv[1]), dialogs, steps, lock) == PreparedFile::Ready;
    std::printf("%s\n", ok ? "prepared" : "ended");
    if (pauseAt == "end")
        pauseHere();
    return ok ? 0 : 1;
}
