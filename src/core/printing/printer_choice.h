// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QStringList>

struct AppSettings;
struct CurrentPrinter;
class Dialogs;
class PrinterCatalog;

// The rules of the printer choice window: the installed printers into the program-wide list (slots from 1, in
// the system's order), the entries shown (those printers, then "PDF file"), and the choice of one by its slot.
class PrinterChoice {
public:
    PrinterChoice(AppSettings& settings, const PrinterCatalog& catalog, CurrentPrinter& current, Dialogs& dialogs);

    // PrinterNames and PrinterCount from the printers installed now.
    void LoadPrinterNames();
    // The list's entries: slots 1 to PrinterCount, then "PDF file" (slot PrinterCount + 1).
    QStringList entries() const;
    // Makes the printer of slot Y current (the first installed printer of that name) and beeps; the slot after
    // the printers chooses a PDF file. A slot whose printer is gone: "PRINTER SELECTION ERROR:" and the slot,
    // and the current printer stays.
    void listCLICK(int Y);

private:
    AppSettings& m_settings;
    const PrinterCatalog& m_catalog;
    CurrentPrinter& m_current;
    Dialogs& m_dialogs;
};
