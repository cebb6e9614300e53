// SPDX-License-Identifier: GPL-3.0-or-later
#include "core/data_file/create_file.h"

#include "core/app/dialogs.h"
#include "core/app/paths.h"
#include "core/data_file/files/damaged_copy.h"
#include "core/db/data_error.h"
#include "core/db/schema.h"

#include <QFileInfo>

// Each way out with false has shown a message first, so the caller need not explain the failure
// again.
bool CreateFile(const QString& fn, Dialogs& dialogs, const std::function<void(int)>& progress, bool* refused) {
    // Cleared first, so that true can only come from the No answer below; a failed move or
    // creation leaves it false.
    if (refused)
        *refused = false;
    if (FileExists(fn)) {
        if (!YesNo(dialogs, QStringLiteral("Replace the corrupt data file") + CR + fn + QStringLiteral(" ?"),
                   QStringLiteral("Overwrite file"))) {
            if (refused)
                *refused = true;
            dialogs.message(QStringLiteral("File needs to be recreated, exiting..."));
            return false;
        }
        // Moving the old file frees the name fn for the new one. When the move throws, the return
        // comes before anything is created, so the old file keeps its place.
        try {
            keepDamagedCopy(fn, DamagedCopy::Move);
        } catch (const DataError& e) {
            dialogs.message(e.message() + CR + QStringLiteral("The damaged data file was left as it is."));
            return false;
        }
    }
    // A wrong data folder is said as such, not as a file that could not be opened.
    const QFileInfo folder(QFileInfo(fn).absolutePath());
    // isDir() is also false for a path that does not exist, so exists() picks the wording.
    if (!folder.isDir()) {
        dialogs.message(QStringLiteral("The data folder %1 %2, so no data file can be made there.")
                            .arg(folder.filePath(), folder.exists() ? QStringLiteral("is a file, not a folder")
                                                                    : QStringLiteral("does not exist")) +
                        CR +
                        QStringLiteral("If it is on a disk that is not connected, connect the disk and start Zindo "
                                       "again, or choose another folder."));
        return false;
    }
    // A failure here does not bring back a file moved aside above: it stays under its kept name.
    try {
        createEmptyDataFile(fn, progress);
    } catch (const DataError& e) {
        dialogs.message(e.message() + CR + QStringLiteral("Zindo cannot go on without a data file."));
        return false;
    }
    return true;
}
