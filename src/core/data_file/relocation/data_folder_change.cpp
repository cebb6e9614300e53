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

// The whole use of the old folder for the change (no other copy of the program may have the data file open while
// the folder changes under it), given back as a share however the change ends.
class WholeUse {
public:
    explicit WholeUse(DataFileLock& lock) : m_lock(lock), m_taken(lock.takeWholeUse()) {}
    ~WholeUse() { m_lock.shareUseAgain(); }
    WholeUse(const WholeUse&) = delete;
    WholeUse& operator=(const WholeUse&) = delete;
    bool taken() const { return m_taken; }

private:
    DataFileLock& m_lock;
    bool m_taken;
};

// The change as it runs: the folders, the questions' answers and what it tells.
struct Change {
    const QString newFolder, oldFolder;
    AppSettings& settings;
    DataFileLock& lock;
    Dialogs& dialogs;
    const std::function<bool()>& closeWindows;
    const std::function<bool()>& remember;
    const std::function<bool()>& reopen;
    DataFileLock& newLock;
    const QString newFile = joinPath(newFolder, QStringLiteral("roster.mdb"));
    const QString oldFile = joinPath(oldFolder, QStringLiteral("roster.mdb"));
    bool moving = false; // the user chose to move the data files
    FolderChange kind = FolderChange::Unchanged;
    QString keptBackup{};        // a backup found in the new folder, kept aside before a new file was made there
    bool lockHandedOver = false; // lock holds the new folder, newLock the old one
    bool reopened = false;       // the windows were opened again on the new folder during the move

    // The settings name the new folder before anything depends on it; when they cannot, they keep the old one.
    bool rememberNew() {
        settings.DataFolder = newFolder;
        if (remember())
            return true;
        settings.DataFolder = oldFolder;
        return false;
    }

    // Nothing in the new folder is touched before its lock is held: another running copy of Zindo may use it.
    bool lockNewFolder() {
        if (newLock.acquire(newFolder) == DataFileLock::State::HeldByOther) {
            dialogs.message(QStringLiteral("Another copy of Zindo is using the data file in %1.").arg(newFolder) + CR +
                            stays(oldFolder) + QStringLiteral(" Close the other copy and choose the folder again."));
            return false;
        }
        if (!newLock.held()) {
            dialogs.message(
                QStringLiteral("Zindo cannot lock the folder %1 (%2), so it cannot keep its data file there.")
                    .arg(newFolder, newLock.problem()) +
                CR + stays(oldFolder));
            return false;
        }
        return true;
    }

    // Why this copy may not change the data folder now, or empty when it may: a move needs the old folder's lock,
    // and no change may leave another copy of the program working in a folder the settings no longer name.
    QString whyNotNow(bool move, const WholeUse& whole) const {
        if (lock.state() == DataFileLock::State::HeldByOther)
            return QStringLiteral("Another copy of Zindo is using the data file in %1, so it cannot be %2 now.")
                .arg(oldFolder, move ? QStringLiteral("moved") : QStringLiteral("changed"));
        if (move && (!lock.held() || !sameFolder(QFileInfo(lock.path()).path(), oldFolder)))
            return QStringLiteral("Zindo could not lock the data folder %1%2, so it cannot move the data file from it.")
                .arg(oldFolder, lock.problem().isEmpty() ? QString() : " (" + lock.problem() + ")");
        if (!whole.taken())
            return QStringLiteral("Another copy of Zindo has the data file in %1 open, so the data folder cannot be "
                                  "changed now. Close the other copy and choose the folder again.")
                .arg(oldFolder);
        return {};
    }

    FolderChange chosen() const {
        if (!moving)
            return FileExists(newFile) ? FolderChange::Adopted : FolderChange::Created;
        if (!FileExists(newFile))
            return FolderChange::Moved;
        return YesNo(dialogs, QStringLiteral("A data file is already there, overwrite it?"),
                     QStringLiteral("Overwrite ") + newFile)
                   ? FolderChange::Replaced
                   : FolderChange::Adopted;
    }

    // What needs no window closed comes first, so a failure there leaves everything as it was.
    bool prepareNewFolder() {
        // Another program's file of that name is neither used, repaired nor replaced: it stays as it is.
        if ((kind == FolderChange::Adopted || kind == FolderChange::Replaced) && isOtherProgramsFile(newFile)) {
            dialogs.message(QStringLiteral("The file %1 is not a Zindo data file: it holds no table of people, so it "
                                           "belongs to another program. It was left where and as it is.")
                                .arg(newFile) +
                            CR + stays(oldFolder));
            return false;
        }
        if (kind == FolderChange::Adopted && !FileOK(newFile)) {
            dialogs.message(QStringLiteral("The data file %1 is damaged and could not be repaired.").arg(newFile) + CR +
                            stays(oldFolder));
            return false;
        }
        if (kind != FolderChange::Created)
            return true;
        try {
            // A backup there belongs to a data file that is gone: the new file's first backup would replace it.
            const QString backup = joinPath(newFolder, QStringLiteral("rostback.mdb"));
            if (FileExists(backup))
                keptBackup = keepCopyAside(backup, QStringLiteral("before-new"), DamagedCopy::Move);
            createEmptyDataFile(newFile);
        } catch (const DataError& e) {
            dialogs.message(e.message() + CR + stays(oldFolder));
            return false;
        }
        return true;
    }

    // The data files moved (the settings told the new folder on the way); false when they stay where they were.
    bool move() {
        const QString other = otherProgramWithFileOpen(oldFile);
        if (!other.isEmpty()) {
            dialogs.message(QStringLiteral("Another program (%1) has the data file %2 open, so it cannot be moved now.")
                                .arg(other, oldFile) +
                            CR + stays(oldFolder) + QStringLiteral(" Close that program and try again."));
            return false;
        }
        // The windows open again on the new folder with its lock before any old file goes: they must read it.
        const auto reopenOnNew = [this] {
            lock.swap(newLock);
            lockHandedOver = true;
            return !reopen || reopen();
        };
        const DataFilesMove moved = moveDataFiles(
            oldFolder, newFolder, [this] { return rememberNew(); }, {},
            reopen ? std::function<bool()>(reopenOnNew) : std::function<bool()>());
        if (lockHandedOver && !moved.moved) {
            lock.swap(newLock); // the old folder is the program's again
            lockHandedOver = false;
        }
        reopened = moved.reopened;
        if (moved.withdrawn) {
            dialogs.message(notRemembered(oldFolder));
            return false;
        }
        if (moved.copyGone) {
            // The settings named the new folder already: they name the old one again, which still holds everything.
            settings.DataFolder = oldFolder;
            remember();
        }
        if (!moved.moved) {
            dialogs.message(QStringLiteral("Error in copy!") + CR + moved.problem + CR + stays(oldFolder));
            return false;
        }
        if (!moved.leftBehind.isEmpty())
            dialogs.message(QStringLiteral("The data file is now in %1.").arg(newFolder) + CR +
                            moved.leftBehind.join(CR));
        return true;
    }

    // The data file in the new folder replaced by a checked copy of the current one.
    bool replace() {
        const QString problem = verifiedCopy(oldFile, newFile, true);
        if (problem.isEmpty())
            return true;
        dialogs.message(QStringLiteral("Error in copy!") + CR + problem + CR +
                        QStringLiteral("Both data files are as they were. ") + stays(oldFolder));
        return false;
    }

    // Once the windows have closed the data file.
    bool apply(FolderChangeResult& result) {
        if (!closeWindows())
            return false;
        result.windowsClosed = true;
        if (!moving)
            dialogs.message(kind == FolderChange::Adopted
                                ? QStringLiteral("Another Zindo data file found, New file will now be used.")
                                : QStringLiteral("No data files found here.  New data file created!"));
        if (!keptBackup.isEmpty())
            dialogs.message(
                QStringLiteral("The automatic backup found in %1 is kept as %2.").arg(newFolder, keptBackup));
        if (kind == FolderChange::Moved)
            return move();
        if (kind == FolderChange::Replaced && !replace())
            return false;
        if (!rememberNew()) {
            dialogs.message(notRemembered(oldFolder));
            return false;
        }
        return true;
    }
};
} // namespace

FolderChangeResult changeDataFolder(const QString& picked, AppSettings& settings, DataFileLock& lock, Dialogs& dialogs,
                                    const std::function<bool()>& closeWindows, const std::function<bool()>& remember,
                                    const std::function<bool()>& reopen) {
    FolderChangeResult result;
    DataFileLock newLock;
    Change c{withoutTrailingSeparator(picked),
             withoutTrailingSeparator(settings.DataFolder),
             settings,
             lock,
             dialogs,
             closeWindows,
             remember,
             reopen,
             newLock};
    if (c.newFolder.isEmpty() || sameFolder(c.newFolder, c.oldFolder))
        return result;
    // The settings file is read line by line: a folder whose name holds a line break would never be found again.
    if (c.newFolder.contains(QLatin1Char('\r')) || c.newFolder.contains(QLatin1Char('\n'))) {
        const QString shown = QString(c.newFolder)
                                  .replace(QLatin1Char('\r'), QStringLiteral("\\r"))
                                  .replace(QLatin1Char('\n'), QStringLiteral("\\n"));
        dialogs.message(QStringLiteral("The name of the folder %1 holds a line break, which Zindo's settings cannot "
                                       "keep. Choose a folder whose name has none.")
                            .arg(shown) +
                        CR + stays(c.oldFolder));
        return result;
    }
    if (!QFileInfo(c.newFolder).isDir()) {
        dialogs.message(QStringLiteral("The folder %1 does not exist.").arg(c.newFolder) + CR + stays(c.oldFolder));
        return result;
    }
    if (!c.lockNewFolder())
        return result;
    const bool move =
        YesNo(dialogs, QStringLiteral("Move current data files to the new location?"), QStringLiteral("move files?"));
    // The use of both folders is held until the change is over: a copy of the program that starts meanwhile waits,
    // then reads the settings.
    const WholeUse newWhole(newLock);
    const WholeUse whole(lock);
    const QString why = c.whyNotNow(move, whole);
    if (!why.isEmpty()) {
        dialogs.message(why + CR + stays(c.oldFolder));
        return result;
    }
    c.moving = move;
    c.kind = c.chosen();
    if (!c.prepareNewFolder() || !c.apply(result))
        return result;
    // The new folder's lock becomes the program's; the old one is let go (and its roster.ldb removed) with newLock.
    if (!c.lockHandedOver)
        lock.swap(newLock);
    newLock.release();
    result.change = c.kind;
    result.windowsReopened = c.reopened;
    return result;
}
