// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/printing/preview_device.h"

#include <QPageLayout>

// Records a print job in memory instead of printing it, so it passes no question for a PDF file.
// beginJob starts a job with its first page, drawing calls append to the last page, and endJob
// moves the result to where job() finds it.
PreviewDevice::PreviewDevice(const CurrentPrinter& printer) : QPrinterDevice(printer, {}) {}

// Called here too, because virtual calls from the base destructor no longer reach this class's
// discardJob.
PreviewDevice::~PreviewDevice() {
    AbandonJob();
}

void PreviewDevice::addPage(const PrinterSettings& page) {
    const QSizeF mm = paperPageSize(page.paper).size(QPageSize::Millimeter);
    // Landscape swaps the sides: Letter becomes 27.94 by 21.59 cm.
    const QSizeF cm = page.orientation == Orientation::Landscape ? QSizeF(mm.height(), mm.width()) / 10 : mm / 10;
    m_job->pages.push_back({page, cm, {}});
    m_origin = printableOrigin();
}

void PreviewDevice::beginJob(const PrinterSettings& page) {
    m_job = std::make_shared<RecordedJob>();
    m_done.reset();
    addPage(page);
}

void PreviewDevice::beginPage(const PrinterSettings& page) {
    addPage(page);
}

void PreviewDevice::drawText(double x, double y, const QString& text, const PrintFont& font) {
    if (text.isEmpty())
        return;
    m_job->pages.back().ops.push_back({RecordedJob::Op::Text, QPointF(x, y) + m_origin, {}, text, font});
}

void PreviewDevice::drawLine(double x1, double y1, double x2, double y2) {
    m_job->pages.back().ops.push_back(
        {RecordedJob::Op::Line, QPointF(x1, y1) + m_origin, QPointF(x2, y2) + m_origin, {}, {}});
}

// The reference lasts only until the next new area, since push_back may move the entries.
const PreviewDevice::Area& PreviewDevice::area(const PrinterSettings& page) {
    for (const Area& a : m_areas)
        if (a.page.paper == page.paper && a.page.orientation == page.orientation)
            return a;
    // The qualified names matter: the overrides call area() and would recurse without end.
    m_areas.push_back({page, QPrinterDevice::printableHeightCm(page), QPrinterDevice::printableOriginCm(page)});
    return m_areas.back();
}

double PreviewDevice::printableHeightCm(const PrinterSettings& page) {
    return area(page).height;
}

QPointF PreviewDevice::printableOriginCm(const PrinterSettings& page) {
    return area(page).origin;
}

void PreviewDevice::endJob() {
    m_done = std::move(m_job);
}

void PreviewDevice::discardJob() {
    m_job.reset();
}
