// SPDX-License-Identifier: GPL-3.0-or-later
// A start-up of the data file in a process of its own, for the tests that kill it or run two copies at once.
// Usage: zindo_prepare_helper <data folder>. With ZINDO_TEST_PAUSE_AFTER set to a step name (TempCleared,
// Compacted, DataToBackup, WindowPlaceRead, TempToData, BackupRestored) or to "end", it prints "paused" when it
// gets there and waits, holding whatever it holds, until it is killed.
// Usage: zindo_prepare_helper --settings <program folder> <n>: a start as the program makes it (the settings read,
// a move of another copy waited for), then n people added to the data file; it prints "added to <folder>".
// Usage: zindo_prepare_helper --restore <data folder> <backup>: the backup restored in the data file's place, as
// the configuration window does it; it prints "restored" or "not restored".
#include "core/app/app_settings.h"
#include "core/app/dialogs.h"
#include "core/app/settings_files.h"
#include "core/data_file/backups/backup_restore.h"
#include "core/data_file/data_file_preparation.h"
#include "core/data_file/files/data_file_lock.h"
#include "core/data_file/relocation/start_during_move.h"
#include "core/db/data_connection.h"

#include <SQLiteCpp/Database.h>
#include <SQLiteCpp/Statement.h>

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
    case PreparationStep::BackupDated:
        return "BackupDated";
    case PreparationStep::DataToBackup:
        return "DataToBackup";
    case PreparationStep::WindowPlaceRead:
        return "WindowPlaceRead";
    case PreparationStep::TempToData:
        return "TempToData";
    case PreparationStep::BackupRestored:
        return "BackupRestored";
    }
    return "";
}

// A start of the program on the folder its settings name, and n people added there.
int startAndAdd(Dialogs& dialogs, const QString& programFolder, int n) {
    SettingsFiles files(programFolder, dialogs);
    AppSettings settings;
    DataFileLock lock;
    if (!files.LoadSettings(settings) || !settleDataFolder(files, settings, lock, dialogs, 60000) ||
        prepareDataFile(settings.DataFolder, dialogs, {}, lock) != PreparedFile::Ready) {
        std::printf("ended\n");
        return 1;
    }
    DataConnection conn(settings.DataFolder + QStringLiteral("/roster.mdb"));
    for (int i = 0; i < n; ++i) {
        SQLite::Statement insert(conn.db(), "INSERT INTO Data (FIRST_NAME, LAST_NAME) VALUES ('Second', ?)");
        insert.bind(1, QStringLiteral("Copy %1").arg(i).toStdString());
        insert.exec();
    }
    std::printf("added to %s\n", qPrintable(settings.DataFolder));
    return 0;
}
} // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    if (argc < 2)
        return 2;
    const QByteArray pauseAt = qgetenv("ZINDO_TEST_PAUSE_AFTER");
    PrintedDialogs dialogs;
    if (QByteArray(argv[1]) == "--settings")
        return argc < 4 ? 2 : startAndAdd(dialogs, QString::fromLocal8Bit(argv[2]), QByteArray(argv[3]).toInt());
    if (QByteArray(argv[1]) == "--restore") {
        if (argc < 4)
            return 2;
        DataFileLock lock;
        const QString folder = QString::fromLocal8Bit(argv[2]);
        lock.acquire(folder);
        const RestoreOutcome r = restoreBackup(folder, QString::fromLocal8Bit(argv[3]), lock);
        std::printf("%s\n", r.restored ? "restored" : qPrintable("not restored: " + r.problem));
        return r.restored ? 0 : 1;
    }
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
