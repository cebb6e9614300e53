// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/printing/system_printer_catalog.h"

#include <QPrinterInfo>

// Answers both questions by asking Qt anew at each call; no list is kept here.
QStringList SystemPrinterCatalog::printerNames() const {
    return QPrinterInfo::availablePrinterNames();
}

QString SystemPrinterCatalog::defaultPrinter() const {
    return QPrinterInfo::defaultPrinterName();
}
