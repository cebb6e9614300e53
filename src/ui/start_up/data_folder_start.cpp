// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/start_up/data_folder_start.h"

#include "core/app/dialogs.h"
#include "core/app/kept_settings.h"
#include "core/app/paths.h"
#include "core/data_file/data_file_preparation.h"
#include "ui/app/app_context.h"
#include "ui/start_up/app_windows.h"

#include <QDir>
#include <QFileInfo>

namespace {
// An earlier run used the data folder, and it is not the program's own: its disk may be one that is not always
// connected.
bool usedBefore(const AppContext& app) {
    // Both paths are made absolute and cleaned so that different spellings compare equal:
    // "/zindo/data/.." becomes "/zindo".
    const QString folder = QDir::cleanPath(QFileInfo(app.settings.DataFolder).absoluteFilePath());
    const QString own = QDir::cleanPath(QFileInfo(app.programFolder).absoluteFilePath());
    return folder != own && FileExists(app.files.setPath());
}

// The data file's state the user must know of before working on it.
void tellHowItOpens(AppContext& app) {
    // Either one being read-only is enough for the message, as SQLite normally also writes a
    // journal beside the data file. The start goes on afterwards.
    if (!canWrite(app.settings.DataFolder) || !canWrite(app.dataFile()))
        app.dialogs.message(QStringLiteral("The data folder %1 cannot be written, so Zindo shows the people but "
                                           "cannot keep any change to them.")
                                .arg(app.settings.DataFolder) +
                            CR + QStringLiteral("Let Zindo write to that folder and start it again to make changes."));
    if (app.dataLock.state() == DataFileLock::State::HeldByOther)
        app.dialogs.message(
            QStringLiteral("Another copy of Zindo already has the data file %1 open.").arg(app.dataFile()) + CR +
            QStringLiteral("Both copies can change the same people, and the automatic backup is not "
                           "made while the other copy runs. Close one of them."));
}
} // namespace

// Settles a refused folder line, prepares the data file, then loads the main window, and stops at
// the first step that cannot go on. MainLoaded is returned only after loadMain succeeded;
// ChoosingFolder means the configuration window is open instead, and Left that the start was given
// up.
DataStart startOnDataFolder(AppContext& app, AppWindows& windows, const std::function<void(int)>& progress) {
    // A data folder line that names no usable folder is told, with the choice, before a file is made anywhere.
    if (!app.settings.DataFolderRefused.isEmpty()) {
        // Copied before it is cleared, since the question quotes it; once cleared, a further call
        // does not ask about the same line again.
        const QString refused = app.settings.DataFolderRefused;
        app.settings.DataFolderRefused.clear();
        const int choice = app.dialogs.choose(
            QStringLiteral("The settings file %1 names the data folder \"%2\", which is not the full path of a folder.")
                    .arg(QDir::toNativeSeparators(app.files.iniPath()), refused) +
                CR +
                QStringLiteral("Use the program folder %1, choose another folder, or leave Zindo?")
                    .arg(QDir::toNativeSeparators(app.programFolder)),
            QStringLiteral("Data folder"),
            {QStringLiteral("Use the program folder"), QStringLiteral("Choose another folder"),
             QStringLiteral("Leave Zindo")});
        // A negative answer, which is none of the three buttons, counts as leaving. Answer 0
        // passes both tests and goes on to the preparation with DataFolder as it stands.
        if (choice == 2 || choice < 0)
            return DataStart::Left;
        if (choice == 1) {
            windows.showConfiguration();
            return DataStart::ChoosingFolder;
        }
    }
    PreparationSteps steps;
    steps.progress = progress;
    steps.loadWindowPlace = [&app] { app.files.LoadWindowPlace(app.settings); };
    steps.usedBefore = usedBefore(app);
    steps.backupsKept = backupsKept(app.settings);
    steps.removedDaysKept = removedDaysKept(app.settings);
    PreparedFile prepared = prepareDataFile(app.settings.DataFolder, app.dialogs, steps, app.dataLock);
    if (prepared == PreparedFile::Ready) {
        tellHowItOpens(app);
        if (windows.loadMain())
            return DataStart::MainLoaded;
        // loadMain has already told the user why and, for a damaged file, tried a repair. Treating
        // the file as unusable leads to the question below, which offers another folder.
        prepared = PreparedFile::Unusable;
    }
    if (prepared == PreparedFile::Left)
        return DataStart::Left;
    // The question is asked only for Unusable, and any answer but the first button leaves. Any
    // other result still remaining here skips the question and goes straight to the configuration
    // window.
    if (prepared == PreparedFile::Unusable &&
        app.dialogs.choose(QStringLiteral("Zindo has no data file it can use in %1.").arg(app.settings.DataFolder) +
                               CR + QStringLiteral("Choose another folder for the data file, or leave Zindo?"),
                           QStringLiteral("No data file"),
                           {QStringLiteral("Choose another folder"), QStringLiteral("Leave Zindo")}) != 0)
        return DataStart::Left;
    // There is no main window at this point, so a later showMain runs the function given to
    // whenNoMain, if there is one.
    windows.showConfiguration();
    return DataStart::ChoosingFolder;
}
