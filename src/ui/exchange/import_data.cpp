// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/exchange/import_data.h"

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
    frmIMPORT window;
    window.show();
    PeopleImport import(conn, dialogs);
    import.progress = [&window](const QString& person, double share) { window.whatIMP()->hide();
    window.showPerson(person, share);
    window.whatIMP()->show();
    window.whatIMP()->repaint();
    // The window system's own events (drawing, moving the window); nothing the user does is taken in here.
    QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
};
// Whichever way the import ends, the progress window goes and the main window comes back with everybody.
std::exception_ptr failure;
try {
    import.importFile(name);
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
}
