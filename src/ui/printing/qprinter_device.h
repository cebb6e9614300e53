// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <functional>
#include <map>
#include <memory>

#include <QFont>
#include <QFontMetricsF>
#include <QMarginsF>

#include "core/printing/current_printer.h"
#include "core/printing/print_device.h"
#include "core/printing/print_job_files.h"

#include <QPageSize>

class QPageLayout;
class QPainter;
class QPrinter;

// The paper of the printer model as Qt names it.
QPageSize paperPageSize(PaperSize paper);

// The printer output model on Qt Print Support. A job is drawn into a PDF file: for a PDF file the one the user
// names at the job's start (no name: PrintCancelled), for an installed printer a temporary file with the
// printer's own printable area, handed to the print service with its paper at the end of the job and then removed. A
// job the service does not take, or a printer that is stopped, is a PrintError in plain words.
class QPrinterDevice : public PrintDevice {
public:
    using FileQuestion = std::function<QString()>;
    QPrinterDevice(const CurrentPrinter& printer, FileQuestion askPdfFile);
    ~QPrinterDevice() override;

    // The margins of a PDF file's pages, in points: its printable area starts there.
    static QMarginsF pdfMargins() { return {18, 18, 18, 18}; }
    // The file the last job was drawn into (the PDF file, or the temporary file for a printer).
    const QString& outputFile() const { return m_file; }

protected:
    double lineHeightCm(const PrintFont& font) override;
    double averageCharWidthCm(const PrintFont& font) override;
    double textWidthCm(const QString& text, const PrintFont& font) override;
    double printableHeightCm(const PrinterSettings& page) override;
    QPointF printableOriginCm(const PrinterSettings& page) override;
    void beginJob(const PrinterSettings& page) override;
    void beginPage(const PrinterSettings& page) override;
    void drawText(double x, double y, const QString& text, const PrintFont& font) override;
    void drawLine(double x1, double y1, double x2, double y2) override;
    void endJob() override;
    void discardJob() override;

private:
    struct Face {
        QFont font;
        QFontMetricsF metrics;
        double ascentPx;
        double lineCm;
        double averageCm;
    };
    const Face& face(const PrintFont& font);
    QPrinter& measurer();
    QPageLayout layoutFor(const PrinterSettings& page) const;
    // The layout of the job's pages when they have this paper, else the one they would have.
    QRectF paintRectMm(const PrinterSettings& page) const;
    void applyPage(const PrinterSettings& page);
    // The PDF file drawn beside the one named, put in its place.
    void putInPlace();
    void submitToPrinter();
    void closePainter();

    QString m_printerName; // empty: a PDF file
    FileQuestion m_askPdfFile;
    std::unique_ptr<QPrinter> m_measure;
    std::unique_ptr<QPrinter> m_printer;
    std::unique_ptr<QPainter> m_painter;
    // The file the job is drawn into, and for a PDF file the one the user named (for a printer, the same).
    QString m_file;
    QString m_target;
    // The claim on a printer job's file, while the job runs.
    PrintJobFiles::Claimed m_jobFile;
    double m_pxPerCm = 0;
    // Faces by font; a map keeps each where it is, so the two pointers below stay good.
    std::map<QString, Face> m_faces;
    PrintFont m_lastFont;
    const Face* m_lastFace = nullptr;
    const Face* m_painterFace = nullptr;
    PaperSize m_paper = PaperSize::Letter;
    Orientation m_orientation = Orientation::Portrait;
};
