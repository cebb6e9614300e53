// SPDX-License-Identifier: GPL-3.0-or-later
#include "core/interchange/exchange_file_names.h"

#include "core/app/dialogs.h"
#include "core/app/own_files.h"
#include "core/exchange/file_names.h"

#include <QDir>
#include <QFileInfo>

// Asks in a loop until a name passes the checks or the user cancels; a refused name brings the
// dialog up again. Export and import share m_folder, so a folder accepted by one is where the
// other starts.
QString ExchangeFileNames::forExport(Dialogs& dialogs, const OwnFiles& own, const QString& title,
                                     const QString& extension, const QString& filter) {
    for (;;) {
        const QString start = m_folder.isEmpty() ? QDir::homePath() : m_folder;
        QString name = dialogs.saveFileName(title, start, filter);
        if (name.isEmpty())
            return {};
        // Done before the checks, so they judge the very name that is returned. The extension must
        // bring its own dot: "people" with ".csv" gives "people.csv", while "people.old" has a
        // suffix and stays.
        if (QFileInfo(name).suffix().isEmpty())
            name += extension;
        if (own.refuses(dialogs, name, OwnFiles::Use::Write))
            continue;
        if (!FileNames::CanWriteFile(name)) {
            dialogs.message(QStringLiteral("The file %1 cannot be written. Choose another name or folder.").arg(name));
            continue;
        }
        // Reached only with an accepted name: a cancelled or refused choice leaves the folder as
        // it was.
        m_folder = QFileInfo(name).absolutePath();
        return name;
    }
}

// Unlike forExport, takes the name exactly as the dialog gives it, with no extension added.
QString ExchangeFileNames::forImport(Dialogs& dialogs, const OwnFiles& own, const QString& title,
                                     const QString& filter) {
    for (;;) {
        const QString start = m_folder.isEmpty() ? QDir::homePath() : m_folder;
        const QString name = dialogs.openFileName(title, start, filter);
        if (name.isEmpty())
            return {};
        if (own.refuses(dialogs, name, OwnFiles::Use::Read))
            continue;
        if (!FileNames::isPlainFile(name)) {
            dialogs.message(QStringLiteral("The file %1 cannot be read. Choose another one.").arg(name));
            continue;
        }
        m_folder = QFileInfo(name).absolutePath();
        return name;
    }
}
