// SPDX-License-Identifier: GPL-3.0-or-later
#include "core/printing/current_printer.h"

#include "core/printing/printer_catalog.h"

// Accepts the default only if the catalog also lists it; otherwise the name stays empty, meaning a
// PDF file.
CurrentPrinter CurrentPrinter::atStart(const PrinterCatalog& catalog) {
    CurrentPrinter p;
    const QString def = catalog.defaultPrinter();
    if (!def.isEmpty() && catalog.printerNames().contains(def))
        p.name = def;
    return p;
}
