// SPDX-License-Identifier: GPL-3.0-or-later
#include "core/printing/printer_choice.h"

#include "core/app/app_settings.h"
#include "core/app/dialogs.h"
#include "core/printing/current_printer.h"
#include "core/printing/printer_catalog.h"

// Fills the shared printer list in the settings, shows it with the PDF entry added, and turns a
// chosen slot into the current printer. LoadPrinterNames() has to run before the other two, which
// read the stored list. A choice is checked against the catalog again, as printers may have
// changed since loading.
PrinterChoice::PrinterChoice(AppSettings& settings, const PrinterCatalog& catalog, CurrentPrinter& current,
                             Dialogs& dialogs)
    : m_settings(settings), m_catalog(catalog), m_current(current), m_dialogs(dialogs) {}

void PrinterChoice::LoadPrinterNames() {
    m_settings.PrinterCount = 0;
    // Slot 0 is never used.
    m_settings.PrinterNames = QStringList{QString()};
    for (const QString& name : m_catalog.printerNames()) {
        ++m_settings.PrinterCount;
        m_settings.PrinterNames.append(name);
    }
}

QStringList PrinterChoice::entries() const {
    QStringList list = m_settings.PrinterNames.mid(1, m_settings.PrinterCount);
    list.append(kPdfFileEntry);
    return list;
}

void PrinterChoice::listCLICK(int Y) {
    // With two printers, slot 3 is the PDF file, which an empty current name stands for.
    if (Y == m_settings.PrinterCount + 1) {
        m_current.name.clear();
        m_dialogs.beep();
        return;
    }
    if (Y >= 1 && Y <= m_settings.PrinterCount) {
        const QString wanted = m_settings.PrinterNames.value(Y);
        for (const QString& installed : m_catalog.printerNames()) {
            if (installed == wanted) {
                m_current.name = installed;
                m_dialogs.beep();
                return;
            }
        }
    }
    // Reached for a slot outside the list as well as for a printer no longer installed.
    m_dialogs.message(QStringLiteral("PRINTER SELECTION ERROR:") + QString::number(Y));
}
