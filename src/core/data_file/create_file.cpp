// SPDX-License-Identifier: GPL-3.0-or-later
#include "core/data_file/create_file.h"

#include "core/app/dialogs.h"
#include "core/app/paths.h"
#include "core/data_file/files/damaged_copy.h"
#include "core/db/data_error.h"
#include "core/db/schema.h"

#include <QFileInfo>

bool CreateFile(const QString& fn, Dialogs& dialogs, const std::function<void(int)>& progress) {
    if (FileExists(fn)) {
        if (!YesNo(dialogs, QStringLiteral("Replace the corrupt data file") + CR + fn + QStringLiteral(" ?"),
                   QStringLiteral("Overwrite file"))) {
            dialogs.message(QStringLiteral("File needs to be recreated, exiting..."));
            return false;
        }
        try {
            keepDamagedCopy(fn, DamagedCopy::Move);
        } catch (const DataError& e) {
            dialogs.message(e.message() + CR + QStringLiteral("The damaged data file was left as it is."));
            return false;
        }
    }
    // A wrong data folder is said as such, not as a file that could not be opened.
    const QFileInfo folder(QFileInfo(fn).absolutePath());
    if (!folder.isDir()) {
        dialogs.message(QStringLiteral("The data folder %1 %2, so no data file can be made there.")
                            .arg(folder.filePath(), folder.exists() ? QStringLiteral("is a file, not a folder")
                                                                    : QStringLiteral("does not exist")) +
                        CR +
                        QStringLiteral("Zindo ends now. Make the folder, or name another data folder in zindo.ini, "
                                       "and start Zindo again."));
        return false;
    }
    try {
        createEmptyDataFile(fn, progress);
    } catch (const DataError& e) {
        dialogs.message(e.message() + CR + QStringLiteral("Zindo cannot go on without a data file."));
        return false;
    }
    return true;
}
