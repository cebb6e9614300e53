// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "core/printing/printer_catalog.h"

// Installed printers for tests: a list the test sets and may change at any time.
class FixedPrinterCatalog : public PrinterCatalog {
public:
    FixedPrinterCatalog(QStringList names = {}, QString defaultName = {})
        : names(std::move(names)), defaultName(std::move(defaultName)) {}
    QStringList printerNames() const override { return names; }
    QString defaultPrinter() const override { return defaultName; }

    QStringList names;
    QString defaultName;
};
