// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QString>
#include <QStringList>

// The printers installed on the system, asked afresh at every call.
class PrinterCatalog {
public:
    virtual ~PrinterCatalog() = default;
    // Device names in the system's order.
    virtual QStringList printerNames() const = 0;
    // The system's default printer; empty when none is set.
    virtual QString defaultPrinter() const = 0;
};
