#include "core/data_file/create_file.h"

#include "core/app/dialogs.h"
#include "core/app/paths.h"
#include "core/data_file/damaged_copy.h"
#include "core/db/data_error.h"
#include "core/db/schema.h"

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
    try {
        createEmptyDataFile(fn, progress);
    } catch (const DataError& e) {
        dialogs.message(e.message() + CR + QStringLiteral("Zindo cannot go on without a data file."));
        return false;
    }
    return true;
}
