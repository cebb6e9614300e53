/*
 * Creates roster.mdb when the data folder has none, ending early if that fails, and runs the
 * caller's hooks on the way.
 */
#include "data_file_preparation.h"

#include "app/file_exists.h"
#include "app/program_folder.h"
#include "schema.h"

bool prepareDataFile(const QString& dataFolder, Dialogs& dialogs, const PreparationSteps& steps) {
    auto progress = [&](int n) {
        // Calling an empty std::function throws, so an unset hook is passed over.
        if (steps.progress)
            steps.progress(n);
    };
    const QString dataFile = joinPath(dataFolder, QStringLiteral("roster.mdb"));
    if (FileExists(dataFile)) {
        progress(30);
    } else if (!CreateFile(dataFile, dialogs, progress)) {
        return false;
    }
    progress(40);
    progress(50);
    progress(60);
    if (steps.loadWindowPlace)
        steps.loadWindowPlace();
    progress(70);
    progress(80);
    return true;
}
