// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <vector>

#include "core/printing/print_device.h"

// A printer for tests: it keeps every text with its job, page, position in centimetres and font, every blank
// line, and the paper of every page. Its metrics are fixed, so positions are exact: a line is size / 20 cm high,
// every character size / 40 cm wide (Arial 12: lines of 0.6 cm, characters of 0.3 cm).
class RecordingDevice : public PrintDevice {
public:
    struct Entry {
        enum Kind { Text, Blank, Line } kind;
        int job;  // 1-based
        int page; // 1-based within the job
        double x;
        double y;
        QString text;
        PrintFont font;
        double x2 = 0; // a line's other end
        double y2 = 0;
    };
    struct Page {
        int job;
        PrinterSettings paper;
    };

    explicit RecordingDevice(const PrinterSettings& start = {}) : PrintDevice(start) {}

    static double lineHeightOf(const PrintFont& f) { return f.size / 20; }
    static double charWidthOf(const PrintFont& f) { return f.size / 40; }

    std::vector<Entry> entries;
    std::vector<Page> pages; // every page begun, in order
    int jobsEnded = 0;
    int jobsAbandoned = 0;
    // The printable height of every page: tall enough by default that only the reports' own page breaks count.
    double pageHeightCm = 1000;
    // The printer's left and top margins: a quarter of an inch by default, as on most printers and PDF files.
    QPointF marginsCm{0.635, 0.635};
    // When set, the next job end is refused with this reason (a stopped queue, a full disk).
    QString refuseWith;

    // The texts only, in order.
    std::vector<Entry> texts() const;
    // Texts of one page of the last job.
    std::vector<Entry> textsOnPage(int page) const;
    // Pages of the last job.
    int pageCount() const;
    // The lines of the last job.
    std::vector<Entry> lines() const;

protected:
    double lineHeightCm(const PrintFont& font) override { return lineHeightOf(font); }
    double averageCharWidthCm(const PrintFont& font) override { return charWidthOf(font); }
    double textWidthCm(const QString& text, const PrintFont& font) override { return text.size() * charWidthOf(font); }
    double printableHeightCm(const PrinterSettings&) override { return pageHeightCm; }
    QPointF printableOriginCm(const PrinterSettings&) override { return marginsCm; }
    void beginJob(const PrinterSettings& page) override;
    void beginPage(const PrinterSettings& page) override;
    void drawText(double x, double y, const QString& text, const PrintFont& font) override;
    void blankLine(double x, double y, const PrintFont& font) override;
    void drawLine(double x1, double y1, double x2, double y2) override;
    void endJob() override;
    void discardJob() override { ++jobsAbandoned; }

private:
    int m_job = 0;
    int m_page = 0;
};
