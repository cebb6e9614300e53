// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <vector>

#include <QPointF>
#include <QSizeF>
#include <QString>

#include "core/printing/print_device.h"

// A print job kept page by page as it was drawn, for the preview: each text and line at its place on the paper
// itself (from the paper's top-left corner, in centimetres), so it can be shown, and printed or saved on any device
// later, each page landing where the preview showed it whatever that device's margins.
struct RecordedJob {
    struct Op {
        enum Kind { Text, Line } kind = Text;
        QPointF at;  // a text's top-left, a line's start
        QPointF end; // a line's end
        QString text;
        PrintFont font;
    };
    struct Page {
        PrinterSettings paper;
        QSizeF sizeCm; // the paper as it lies (landscape: turned)
        std::vector<Op> ops;
    };
    std::vector<Page> pages;

    // Draws the job again on device, page for page, and ends that job. Throws as EndDoc does.
    void replay(PrintDevice& device) const;
};
