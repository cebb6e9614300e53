// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/exchange/import_data.h"

#include "core/app/dialogs.h"
#include "core/db/data_error.h"
#include "core/exchange/file_names.h"
#include "core/exchange/people_import.h"
#include "ui/app/busy_pointer.h"
#include "ui/exchange/frm_import.h"

#include <exception>

#include <QCoreApplication>
#include <QLabel>

void ImportData(Dialogs& dialogs, const OwnFiles& own, QWidget& mainWindow, DataConnection& conn,
                const std::function<void()>& reloadAll) {
    const QString name = FileNames::askImportName(dialogs, own);
    if (name.isEmpty())
        return;
    BusyPointer busy;
    mainWindow.hide();
    frmIMPORT window(&mainWindow);
    window.show();
    PeopleImport importer(conn, dialogs);
    importer.progress = [&window](const QString& person, double share) {
        window.whatIMP()->hide();
        window.showPerson(person, share);
        window.whatIMP()->show();
        window.whatIMP()->repaint();
        // The window system's events and the user's on the progress window (its close box, Esc); the main window
        // is hidden meanwhile, so nothing else can be reached.
        QCoreApplication::processEvents();
    };
    importer.stopRequested = [&window] { return window.takeStopRequest(); };
    // Whichever way the import ends, the progress window goes and the main window comes back with everybody.
    std::exception_ptr failure;
    PeopleImport::Result result;
    try {
        result = importer.importFile(name);
    } catch (const DataError&) {
        failure = std::current_exception();
    }
    window.hide();
    try {
        reloadAll();
    } catch (const DataError&) {
        if (!failure)
            failure = std::current_exception();
    }
    mainWindow.show();
    if (failure)
        std::rethrow_exception(failure);
    dialogs.message(PeopleImport::summary(result));
}
