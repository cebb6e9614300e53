// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "core/printing/printer_catalog.h"

// The printers of the system's print service, through Qt (CUPS on Linux, which lists them sorted by name).
class SystemPrinterCatalog : public PrinterCatalog {
public:
    QStringList printerNames() const override;
    QString defaultPrinter() const override;
};
