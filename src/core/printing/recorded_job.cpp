// SPDX-License-Identifier: GPL-3.0-or-later
#include "core/printing/recorded_job.h"

namespace {
// The device's paper back to what it was before the job, however the job ends: the pages set their own, and the
// reports that follow (which do not all set one) must not print on the last page's envelope.
struct PaperBack {
    PrintDevice& device;
    PrinterSettings before = device.settings();
    ~PaperBack() {
        device.setPaperSize(before.paper);
        device.setOrientation(before.orientation);
    }
};
} // namespace

void RecordedJob::replay(PrintDevice& device) const {
    PaperBack paperBack{device};
    JobScope job(device);
    for (size_t i = 0; i < pages.size(); ++i) {
        const Page& page = pages[i];
        // The paper takes effect at the page begun next.
        device.setPaperSize(page.paper.paper);
        device.setOrientation(page.paper.orientation);
        if (i > 0)
            device.NewPage();
        const QPointF origin = device.printableOrigin();
        for (const Op& op : page.ops) {
            if (op.kind == Op::Line) {
                device.line(op.at.x() - origin.x(), op.at.y() - origin.y(), op.end.x() - origin.x(),
                            op.end.y() - origin.y());
                continue;
            }
            device.setFontName(op.font.name);
            device.setFontSize(op.font.size);
            device.setFontBold(op.font.bold);
            device.setCurrentX(op.at.x() - origin.x());
            device.setCurrentY(op.at.y() - origin.y());
            // Joined, so the line does not end and nothing moves: the next text is placed afresh.
            device.print(QList<PrintItem>{PrintItem::joined(op.text)});
        }
    }
    device.EndDoc();
}
