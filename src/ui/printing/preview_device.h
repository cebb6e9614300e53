// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <memory>
#include <vector>

#include "core/printing/recorded_job.h"
#include "ui/printing/qprinter_device.h"

// A device that draws nothing: it keeps the job, page by page, for the preview. It measures as the current printer
// does (the same fonts, the same printable area), so the pages it keeps are the pages that printer would print.
class PreviewDevice : public QPrinterDevice {
public:
    explicit PreviewDevice(const CurrentPrinter& printer);
    ~PreviewDevice() override;

    // The job kept, once it has ended; null before.
    std::shared_ptr<const RecordedJob> job() const { return m_done; }

protected:
    void beginJob(const PrinterSettings& page) override;
    void beginPage(const PrinterSettings& page) override;
    void drawText(double x, double y, const QString& text, const PrintFont& font) override;
    void drawLine(double x1, double y1, double x2, double y2) override;
    void endJob() override;
    void discardJob() override;
    // Asked for every label: measured once for each paper, where a printer would measure it once a job.
    double printableHeightCm(const PrinterSettings& page) override;
    QPointF printableOriginCm(const PrinterSettings& page) override;

private:
    struct Area {
        PrinterSettings page;
        double height;
        QPointF origin;
    };
    const Area& area(const PrinterSettings& page);
    std::vector<Area> m_areas;
    void addPage(const PrinterSettings& page);

    std::shared_ptr<RecordedJob> m_job;
    std::shared_ptr<const RecordedJob> m_done;
    QPointF m_origin;
};
