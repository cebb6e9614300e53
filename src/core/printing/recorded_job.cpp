// SPDX-License-Identifier: GPL-3.0-or-later
#include "core/printing/recorded_job.h"

void RecordedJob::replay(PrintDevice& device) const {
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
