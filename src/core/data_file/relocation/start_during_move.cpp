// SPDX-License-Identifier: GPL-3.0-or-later
#include "core/data_file/relocation/start_during_move.h"

#include "core/app/app_settings.h"
#include "core/app/dialogs.h"
#include "core/app/settings_files.h"
#include "core/data_file/files/data_file_lock.h"
#include "core/data_file/relocation/data_file_move.h"

#include <QFileInfo>

namespace {
// The settings are read again without a word: what they had to tell was told at the first reading.
class Quiet : public Dialogs {
public:
    bool yesNo(const QString&, const QString&) override { return false; }
    void message(const QString&, const QString&) override {}
    QString input(const QString&, const QString&, const QString&) override { return {}; }
    void beep() override {}
};
} // namespace

bool settleDataFolder(SettingsFiles& files, AppSettings& settings, DataFileLock& lock, Dialogs& dialogs, int waitMs) {
    // Each turn follows one move that ended meanwhile; a few turns are more moves than a user makes in a start.
    for (int turn = 0; turn < 8; ++turn) {
        if (lock.shareUse(settings.DataFolder, waitMs) == DataFileLock::Use::MoveRunning) {
            dialogs.message(QStringLiteral("Another copy of Zindo is moving the data file from %1 to another folder, "
                                           "and the move is not over yet.")
                                .arg(settings.DataFolder) +
                            CR + QStringLiteral("Start Zindo again when the move is done."));
            return false;
        }
        // Read again once the share is held, when the file changed since it was read: a move that ended before
        // the share named its new folder in the settings. A start with no move meanwhile reads them once.
        Quiet quiet;
        SettingsFiles again(QFileInfo(files.iniPath()).path(), quiet);
        AppSettings now = settings;
        const bool reread = turn > 0 || files.iniChangedSinceLoad();
        if (!reread || !again.LoadSettings(now) || now.DataFolder == settings.DataFolder) {
            // A move from this folder that was cut short may have left its copies where it moved to.
            if (lock.use() == DataFileLock::Use::Shared) {
                const QString left = removeLeftoversOfMove(settings.DataFolder);
                if (!left.isEmpty())
                    dialogs.message(left);
            }
            return true;
        }
        settings = now;
    }
    return true;
}
