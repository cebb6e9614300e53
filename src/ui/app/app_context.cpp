#include "app_context.h"

#include "app/program_folder.h"

QString AppContext::dataFile() const {
    return joinPath(settings.DataFolder, QStringLiteral("roster.mdb"));
}
