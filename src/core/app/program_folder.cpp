// SPDX-License-Identifier: GPL-3.0-or-later
#include "core/app/program_folder.h"

#include <QDir>
#include <QStandardPaths>

// Qt derives this location from the application's name, so that must be set before the first call.
QString programFolder() {
    QString folder = QStandardPaths::writableLocation(QStandardPaths::AppDataLocation);
    if (folder.isEmpty())
        folder = QDir::home().filePath(QStringLiteral(".local/share/Zindo"));
    QDir().mkpath(folder);
    return QDir::cleanPath(folder);
}
