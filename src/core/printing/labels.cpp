// SPDX-License-Identifier: GPL-3.0-or-later
#include "core/printing/labels.h"

#include "core/printing/print_device.h"
#include "core/printing/prn_setup.h"

namespace {
void setUp(PrintDevice& d) {
    PrnSetup(d, kScaleCentimetres, QStringLiteral("Arial"), 8, false);
}
} // namespace

LabelSheets::LabelSheets(PrintDevice& device) : m_device(device) {
    setUp(m_device);
}

void LabelSheets::add(const PersonRecord& p) {
    if (m_sheetFull) {
        m_device.NewPage();
        setUp(m_device);
        m_sheetFull = false;
    }
    const QString lines[] = {
        p.text(Col::COMPANY),
        p.text(Col::FIRST_NAME) + QLatin1Char(' ') + p.text(Col::LAST_NAME),
        p.text(Col::ADDR),
        p.text(Col::CITY) + QStringLiteral(", ") + p.text(Col::STATE) + QLatin1Char(' ') + p.text(Col::ZIP),
    };
    // The device's positions begin at its printable area.
    const QPointF origin = m_device.printableOrigin();
    const double x = labelX(m_column) - origin.x();
    const double y = labelY(m_row) - origin.y();
    for (int i = 0; i < 4; ++i) {
        m_device.setCurrentX(x);
        m_device.setCurrentY(y + kLineSpacing * i);
        m_device.print(lines[i]);
    }
    if (++m_column > 2) {
        m_column = 0;
        if (++m_row > 9) {
            m_row = 0;
            m_sheetFull = true;
        }
    }
}

void LabelSheets::finish() {
    m_device.EndDoc();
}
