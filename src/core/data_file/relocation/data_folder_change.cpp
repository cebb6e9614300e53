// SPDX-License-Identifier: GPL-3.0-or-later
#include "core/data_file/relocation/data_folder_change.h"

#include "core/app/app_settings.h"
#include "core/app/dialogs.h"
#include "core/app/paths.h"
#include "core/data_file/data_file_check.h"
#include "core/data_file/files/damaged_copy.h"
#include "core/data_file/files/data_file_lock.h"
#include "core/data_file/relocation/data_file_move.h"
#include "core/db/data_error.h"
#include "core/db/schema.h"

#include <QFileInfo>

namespace {
QString stays(const QString& folder) {
    return QStringLiteral("The data file stays in %1.").arg(folder);
}

QString notRemembered(const QString& folder) {
    return QStringLiteral("Zindo could not note the new folder in its settings, so it would not find the data file "
                          "there at the next start.") +
           CR + stays(folder);
}
} // namespace

FolderChangeResult changeDataFolder(const QString& picked, AppSettings& settings, DataFileLock& lock, Dialogs& dialogs,
                                    const std::function<bool()>& closeWindows, const std::function<bool()>& remember) {
    FolderChangeResult result;
    const QString newFolder = withoutTrailingSeparator(picked);
    const QString oldFolder = withoutTrailingSeparator(settings.DataFolder);
    if (newFolder.isEmpty() || sameFolder(newFolder, oldFolder))
        return result;
    if (!QFileInfo(newFolder).isDir()) {
        dialogs.message(QStringLiteral("The folder %1 does not exist.").arg(newFolder) + CR + stays(oldFolder));
        return result;
    }
    // Nothing in the new folder is touched before its lock is held: another running copy of Zindo may use it.
    DataFileLock newLock;
    if (newLock.acquire(newFolder) == DataFileLock::State::HeldByOther) {
        dialogs.message(QStringLiteral("Another copy of Zindo is using the data file in %1.").arg(newFolder) + CR +
                        stays(oldFolder) + QStringLiteral(" Close the other copy and choose the folder again."));
        return result;
    }
    if (!newLock.held()) {
        dialogs.message(QStringLiteral("Zindo cannot lock the folder %1 (%2), so it cannot keep its data file there.")
                            .arg(newFolder, newLock.problem()) +
                        CR + stays(oldFolder));
        return result;
    }
    const QString newFile = joinPath(newFolder, QStringLiteral("roster.mdb"));
    const QString oldFile = joinPath(oldFolder, QStringLiteral("roster.mdb"));
    // The settings name the new folder before anything depends on it; when they cannot, they keep the old one.
    const auto rememberNew = [&] {
        settings.DataFolder = newFolder;
        if (remember())
            return true;
        settings.DataFolder = oldFolder;
        return false;
    };

    const bool move =
        YesNo(dialogs, QStringLiteral("Move current data files to the new location?"), QStringLiteral("move files?"));
    FolderChange change;
    if (move) {
        if (!lock.held() || !sameFolder(QFileInfo(lock.path()).path(), oldFolder)) {
            QString why;
            if (lock.state() == DataFileLock::State::HeldByOther)
                why = QStringLiteral("Another copy of Zindo is using the data file in %1, so it cannot be moved now.")
                          .arg(oldFolder);
            else
                why = QStringLiteral("Zindo could not lock the data folder %1%2, so it cannot move the data file from "
                                     "it.")
                          .arg(oldFolder, lock.problem().isEmpty() ? QString() : " (" + lock.problem() + ")");
            dialogs.message(why + CR + stays(oldFolder));
            return result;
        }
        if (FileExists(newFile))
            change = YesNo(dialogs, QStringLiteral("A data file is already there, overwrite it?"),
                           QStringLiteral("Overwrite ") + newFile)
                         ? FolderChange::Replaced
                         : FolderChange::Adopted;
        else
            change = FolderChange::Moved;
    } else {
        change = FileExists(newFile) ? FolderChange::Adopted : FolderChange::Created;
    }

    // What needs no window closed comes first, so a failure there leaves everything as it was.
    if (change == FolderChange::Adopted && !FileOK(newFile)) {
        dialogs.message(QStringLiteral("The data file %1 is damaged and could not be repaired.").arg(newFile) + CR +
                        stays(oldFolder));
        return result;
    }
    QString keptBackup;
    if (change == FolderChange::Created) {
        try {
            // A backup there belongs to a data file that is gone: the new file's first backup would replace it.
            const QString backup = joinPath(newFolder, QStringLiteral("rostback.mdb"));
            if (FileExists(backup))
                keptBackup = keepCopyAside(backup, QStringLiteral("before-new"), DamagedCopy::Move);
            createEmptyDataFile(newFile);
        } catch (const DataError& e) {
            dialogs.message(QStringLiteral("No data file could be made in %1: %2").arg(newFolder, e.message()) + CR +
                            stays(oldFolder));
            return result;
        }
    }

    // From here on no window has the data file open.
    if (!closeWindows())
        return result;
    result.windowsClosed = true;
    if (!move)
        dialogs.message(change == FolderChange::Adopted
                            ? QStringLiteral("Another Zindo data file found, New file will now be used.")
                            : QStringLiteral("No data files found here.  New data file created!"));
    if (!keptBackup.isEmpty())
        dialogs.message(QStringLiteral("The automatic backup found in %1 is kept as %2.").arg(newFolder, keptBackup));
    if (change == FolderChange::Moved) {
        const QString other = otherProgramWithFileOpen(oldFile);
        if (!other.isEmpty()) {
            dialogs.message(QStringLiteral("Another program (%1) has the data file %2 open, so it cannot be moved now.")
                                .arg(other, oldFile) +
                            CR + stays(oldFolder) + QStringLiteral(" Close that program and try again."));
            return result;
        }
        const DataFilesMove moved = moveDataFiles(oldFolder, newFolder, rememberNew);
        if (moved.withdrawn) {
            dialogs.message(notRemembered(oldFolder));
            return result;
        }
        if (moved.copyGone) {
            // The settings named the new folder already: they name the old one again, which still holds everything.
            settings.DataFolder = oldFolder;
            remember();
        }
        if (!moved.moved) {
            dialogs.message(QStringLiteral("Error in copy!") + CR + moved.problem + CR + stays(oldFolder));
            return result;
        }
        if (!moved.leftBehind.isEmpty())
            dialogs.message(QStringLiteral("The data file is now in %1.").arg(newFolder) + CR +
                            moved.leftBehind.join(CR));
    } else if (change == FolderChange::Replaced) {
        const QString problem = verifiedCopy(oldFile, newFile, true);
        if (!problem.isEmpty()) {
            dialogs.message(QStringLiteral("Error in copy!") + CR + problem + CR +
                            QStringLiteral("Both data files are as they were. ") + stays(oldFolder));
            return result;
        }
    }
    if (change != FolderChange::Moved && !rememberNew()) {
        dialogs.message(notRemembered(oldFolder));
        return result;
    }
    // The new folder's lock becomes the program's; the old one is let go (and its roster.ldb removed) with newLock.
    lock.swap(newLock);
    newLock.release();
    result.change = change;
    return result;
}
