// SPDX-License-Identifier: GPL-3.0-or-later
#include "core/printing/print_device.h"

#include <cmath>

#include <QRegularExpression>

// Keeps the current position, font and page settings, and turns print calls into backend drawing
// calls. Output goes through ensurePage(), which opens the job or begins a page that NewPage()
// only marked as due. EndDoc() and AbandonJob() share closeJob(), so a job is either handed over
// or dropped, once.
PrintDevice::PrintDevice(const PrinterSettings& start) : m_settings(start) {}

PrintDevice::~PrintDevice() = default;

void PrintDevice::setScaleMode(int unit) {
    // Every position of the program is in centimetres; no other unit is ever set.
    Q_ASSERT(unit == kScaleCentimetres);
    m_scaleMode = unit;
}

void PrintDevice::blankLine(double, double, const PrintFont&) {}

void PrintDevice::ensurePage() {
    if (!m_jobOpen) {
        beginJob(m_settings);
        // Set only after beginJob() returns: if that throws, no job counts as open.
        m_jobOpen = true;
        m_breakPending = false;
        return;
    }
    if (m_breakPending) {
        beginPage(m_settings);
        m_breakPending = false;
    }
}

void PrintDevice::print(const QList<PrintItem>& items) {
    static const QRegularExpression lineBreak(QStringLiteral("\r\n|\r|\n"));
    ensurePage();
    bool lineEnds = true;
    for (const PrintItem& item : items) {
        const bool breaks = item.text.contains(QLatin1Char('\n')) || item.text.contains(QLatin1Char('\r'));
        const QStringList parts = breaks ? item.text.split(lineBreak) : QStringList{item.text};
        for (int i = 0; i < parts.size(); ++i) {
            if (i > 0) {
                m_x = 0;
                m_y += lineHeight();
            }
            drawText(m_x, m_y, parts[i], m_settings.font);
            // Where the text ends matters only to an item that a separator follows; a line that ends goes back
            // to the left edge anyway.
            const bool separated = item.commas > 0 || item.semicolon;
            // Only the last part moves the position, since earlier parts end at a line break.
            if (separated && i == parts.size() - 1 && !parts[i].isEmpty())
                m_x += textWidth(parts[i]);
        }
        if (item.commas > 0) {
            const double zone = zoneWidth();
            // With zones 2.5 wide, 3.0 goes on to 5.0, and exactly 5.0 to 7.5. The small addend
            // makes a position a rounding error short of a boundary count as on it.
            for (int c = 0; c < item.commas; ++c)
                m_x = (std::floor(m_x / zone + 1e-9) + 1) * zone;
        }
        lineEnds = item.commas == 0 && !item.semicolon;
    }
    if (lineEnds) {
        m_x = 0;
        m_y += lineHeight();
    }
}

void PrintDevice::printLine() {
    ensurePage();
    blankLine(m_x, m_y, m_settings.font);
    m_x = 0;
    m_y += lineHeight();
}

void PrintDevice::line(double x1, double y1, double x2, double y2) {
    ensurePage();
    drawLine(x1, y1, x2, y2);
}

void PrintDevice::NewPage() {
    // Without a job this opens one, so its first page stays blank. Repeated calls before any
    // output make one break.
    if (!m_jobOpen)
        ensurePage();
    m_breakPending = true;
    m_x = 0;
    m_y = 0;
}

void PrintDevice::EndDoc() {
    if (closeJob())
        endJob();
}

void PrintDevice::AbandonJob() {
    if (closeJob())
        discardJob();
}

bool PrintDevice::closeJob() {
    if (!m_jobOpen)
        return false;
    // Cleared before the backend is called, so when endJob() throws, a JobScope unwinding
    // afterwards finds nothing to abandon.
    m_jobOpen = false;
    m_breakPending = false;
    m_x = 0;
    m_y = 0;
    return true;
}

JobScope::~JobScope() {
    m_device.AbandonJob();
}
