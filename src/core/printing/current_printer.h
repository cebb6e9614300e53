// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QString>

#include "core/printing/print_device.h"

class PrinterCatalog;

// The printer every report prints on, for the whole run: an installed printer by device name, or a PDF file whose
// name is asked when a report starts. It keeps the settings a printer keeps between jobs (font, paper,
// orientation), so that a report finds the printer as the one before left it.
struct CurrentPrinter {
    QString name; // empty: a PDF file
    PrinterSettings settings;

    bool isPdfFile() const { return name.isEmpty(); }

    // The system's default printer; a PDF file when no default is set (with no printer installed, or none chosen
    // as the default), so that printing never sends paper anywhere the user did not choose.
    static CurrentPrinter atStart(const PrinterCatalog& catalog);
};

// The entry after the installed printers in the printer choice.
inline const QString kPdfFileEntry = QStringLiteral("PDF file");
