// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QString>

class Dialogs;
class OwnFiles;

// The file names of the exchange entries, chosen in the desktop's file dialog: it opens in the folder used last (for
// the run), a name without an extension gets the kind's own, and none of the program's own files is taken (the
// user is told which it is and chooses again).
class ExchangeFileNames {
public:
    // Empty when the user cancelled.
    QString forExport(Dialogs& dialogs, const OwnFiles& own, const QString& title, const QString& extension,
                      const QString& filter);
    QString forImport(Dialogs& dialogs, const OwnFiles& own, const QString& title, const QString& filter);
    const QString& folder() const { return m_folder; }

private:
    QString m_folder;
};
