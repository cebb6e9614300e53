// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/app/app_context.h"

#include "core/app/paths.h"

// Built anew on each call, so a changed DataFolder counts at once.
QString AppContext::dataFile() const {
    return joinPath(settings.DataFolder, QStringLiteral("roster.mdb"));
}
