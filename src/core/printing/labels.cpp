// SPDX-License-Identifier: GPL-3.0-or-later
#include "core/printing/labels.h"

#include "core/printing/print_device.h"
#include "core/printing/prn_setup.h"

#include <algorithm>

namespace {
// Prints one address label per add() call, walking a column and row cursor across the sheet. The
// constructor sets the paper first, because setUp() prints a blank line that opens the job with
// the paper in effect then. finish() must be called to hand the job over; the destructor only
// resets the paper.
void setUp(PrintDevice& d) {
    PrnSetup(d, kScaleCentimetres, QStringLiteral("Arial"), 8, false);
}
} // namespace

LabelSheets::LabelSheets(PrintDevice& device, const LabelPlacement& placement)
    : m_device(device), m_placement(placement) {
    m_device.setPaperSize(m_placement.sheet.paper);
    m_device.setOrientation(Orientation::Portrait);
    setUp(m_device);
    // Clamped, then counted from 0: startAt 14 on a sheet 3 across gives 13, so column 1, row 4.
    const int first = std::clamp(m_placement.startAt, 1, m_placement.sheet.labelsPerSheet()) - 1;
    m_column = first % m_placement.sheet.columns;
    m_row = first / m_placement.sheet.columns;
}

LabelSheets::~LabelSheets() {
    m_device.setPaperSize(PaperSize::Letter);
    m_device.setOrientation(Orientation::Portrait);
}

void LabelSheets::add(const PersonRecord& p) {
    if (m_sheetFull) {
        m_device.NewPage();
        // The blank line printed here is what begins the pending page; its movement is harmless,
        // as each text line is placed absolutely.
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
    const double x = m_placement.labelLeft(m_column) + kTextLeft - origin.x();
    const double y = m_placement.labelTop(m_row) + kTextTop - origin.y();
    for (int i = 0; i < 4; ++i) {
        m_device.setCurrentX(x);
        m_device.setCurrentY(y + kLineSpacing * i);
        m_device.print(lines[i]);
    }
    if (++m_column >= m_placement.sheet.columns) {
        m_column = 0;
        if (++m_row >= m_placement.sheet.rows) {
            m_row = 0;
            // Only noted here; the next add() turns the page.
            m_sheetFull = true;
        }
    }
}

void LabelSheets::finish() {
    m_device.EndDoc();
}
