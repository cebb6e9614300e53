// SPDX-License-Identifier: GPL-3.0-or-later
#include "core/app/program_folder.h"
#include "ui/app/app_context.h"
#include "ui/app/qt_dialogs.h"
#include "ui/app/shutdown_requests.h"
#include "ui/printing/system_printer_catalog.h"
#include "ui/start_up/app_windows.h"
#include "ui/start_up/frm_splash.h"

#include <QApplication>

#include <csignal>

int main(int argc, char** argv) {
    // A write past the process's file-size limit fails with an error the data-file code tells as a full disk;
    // left to its default, the signal the system sends for it would end the program on the spot.
    std::signal(SIGXFSZ, SIG_IGN);
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Zindo"));
    QApplication::setQuitOnLastWindowClosed(false);

    QtDialogs dialogs;
    AppContext context(dialogs, programFolder());
    // The reports print on the system's default printer until the user chooses another.
    SystemPrinterCatalog printers;
    context.printerCatalog = &printers;
    context.printer = CurrentPrinter::atStart(printers);
    // A logout, a shutdown or Ctrl+C ends the program as its exit button does.
    ShutdownRequests shutdown(context);
    frmSplash splash(context);
    std::unique_ptr<AppWindows> windows;
    splash.startWhenShown([&] {
        if (splash.StartUP())
            windows = splash.takeWindows();
        else
            QCoreApplication::exit(0);
    });
    return app.exec();
}
