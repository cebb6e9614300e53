// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/printing/qprinter_device.h"

#include "core/printing/print_job_files.h"

#include <cups/cups.h>

#include <cstdio>
#include <sys/stat.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QFontMetricsF>
#include <QPageLayout>
#include <QPainter>
#include <QPen>
#include <QPrinter>
#include <QPrinterInfo>
#include <QTemporaryFile>

QPageSize paperPageSize(PaperSize paper) {
    switch (paper) {
    case PaperSize::A4:
        return QPageSize(QPageSize::A4);
    case PaperSize::Envelope10:
        return QPageSize(QPageSize::Envelope10);
    case PaperSize::EnvelopeDL:
        return QPageSize(QPageSize::EnvelopeDL);
    case PaperSize::EnvelopeC5:
        return QPageSize(QPageSize::EnvelopeC5);
    case PaperSize::Letter:
        break;
    }
    return QPageSize(QPageSize::Letter);
}

namespace {
// The print service's standard names of the papers.
const char* mediaOf(PaperSize paper) {
    switch (paper) {
    case PaperSize::A4:
        return "iso_a4_210x297mm";
    case PaperSize::Envelope10:
        return "na_number-10_4.125x9.5in";
    case PaperSize::EnvelopeDL:
        return "iso_dl_110x220mm";
    case PaperSize::EnvelopeC5:
        return "iso_c5_162x229mm";
    case PaperSize::Letter:
        break;
    }
    return "na_letter_8.5x11in";
}

QPageLayout::Orientation orientationOf(Orientation o) {
    return o == Orientation::Landscape ? QPageLayout::Landscape : QPageLayout::Portrait;
}

// The average character width a print zone counts in, as the classic font tables define it: the widths of the
// small letters and the blank weighted by how often each occurs in English text. Fonts that stand in for Arial
// keep its widths but not its table entry, so it is measured, which gives the columns Arial gives.
double averageCharWidth(const QFontMetricsF& fm) {
    static constexpr int weights[27] = {64, 14, 27, 35, 100, 20, 14, 42, 63, 3, 6,  35, 20, 56,
                                        56, 17, 4,  49, 56,  71, 31, 10, 18, 3, 18, 2,  166};
    double sum = 0;
    for (int i = 0; i < 26; ++i)
        sum += fm.horizontalAdvance(QChar(u'a' + i)) * weights[i];
    sum += fm.horizontalAdvance(QChar(u' ')) * weights[26];
    return sum / 1000;
}

// The file was written whole: a PDF file ends with its end-of-file mark, which a write that failed half-way (a
// full disk) leaves out. What is not a plain file (a device) is only asked whether anything arrived.
bool writtenWhole(const QString& path) {
    const QFileInfo info(path);
    if (!info.isFile())
        return info.size() > 0;
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly) || !f.seek(std::max<qint64>(0, f.size() - 64)))
        return false;
    return f.readAll().contains("%%EOF");
}

// Removes a job's file, never a device or folder that stands where the file was named.
void removeFile(const QString& path) {
    if (QFileInfo(path).isFile())
        QFile::remove(path);
}

QString faceKey(const PrintFont& f) {
    return f.name + QLatin1Char('|') + QString::number(f.size) + (f.bold ? QLatin1Char('b') : QLatin1Char('r'));
}
} // namespace

QPrinterDevice::QPrinterDevice(const CurrentPrinter& printer, FileQuestion askPdfFile)
    : PrintDevice(printer.settings), m_printerName(printer.name), m_askPdfFile(std::move(askPdfFile)) {}

QPrinterDevice::~QPrinterDevice() {
    AbandonJob();
}

QPageLayout QPrinterDevice::layoutFor(const PrinterSettings& page) const {
    const QPageSize size = paperPageSize(page.paper);
    const QPageLayout::Orientation orientation = orientationOf(page.orientation);
    QMarginsF margins = pdfMargins();
    if (!m_printerName.isEmpty()) {
        // The printer's own printable area for this paper, as its driver tells it.
        QPrinter native(QPrinterInfo::printerInfo(m_printerName), QPrinter::HighResolution);
        native.setPageSize(size);
        native.setPageOrientation(orientation);
        margins = native.pageLayout().margins(QPageLayout::Point);
    }
    return QPageLayout(size, orientation, margins, QPageLayout::Point);
}

QRectF QPrinterDevice::paintRectMm(const PrinterSettings& page) const {
    if (m_printer && page.paper == m_paper && page.orientation == m_orientation)
        return m_printer->pageLayout().paintRect(QPageLayout::Millimeter);
    return layoutFor(page).paintRect(QPageLayout::Millimeter);
}

double QPrinterDevice::printableHeightCm(const PrinterSettings& page) {
    return paintRectMm(page).height() / 10;
}

QPointF QPrinterDevice::printableOriginCm(const PrinterSettings& page) {
    return paintRectMm(page).topLeft() / 10;
}

void QPrinterDevice::applyPage(const PrinterSettings& page) {
    m_printer->setPageLayout(layoutFor(page));
    m_paper = page.paper;
    m_orientation = page.orientation;
}

void QPrinterDevice::beginJob(const PrinterSettings& page) {
    if (m_printerName.isEmpty()) {
        m_target = m_askPdfFile ? m_askPdfFile() : QString();
        if (m_target.isEmpty())
            throw PrintCancelled();
        m_file = m_target;
        // Drawn into a file of its own beside the one named, which it replaces only when written whole: a job that
        // fails leaves the file that was there as it was. A device named as the file is written directly.
        const QFileInfo named(m_target);
        if (named.isSymLink())
            m_target = named.symLinkTarget();
        if (!named.exists() || QFileInfo(m_target).isFile()) {
            QTemporaryFile temp(m_target + QStringLiteral(".XXXXXX"));
            temp.setAutoRemove(false);
            if (!temp.open())
                throw PrintError(
                    QStringLiteral("The PDF file %1 could not be written. Choose a folder you may write in.")
                        .arg(QDir::toNativeSeparators(m_target)));
            m_file = temp.fileName();
        }
    } else {
        // In the user's private folder, claimed while the job runs: what a killed job leaves is removed next time.
        if (!m_jobFile.make())
            throw PrintError(QStringLiteral("The job for the printer %1 could not be made: there is no room for it "
                                            "in the folder %2.")
                                 .arg(m_printerName, QDir::toNativeSeparators(PrintJobFiles::folder())));
        m_file = m_jobFile.path();
        m_target.clear();
    }
    m_printer = std::make_unique<QPrinter>(QPrinter::HighResolution);
    m_printer->setOutputFormat(QPrinter::PdfFormat);
    m_printer->setOutputFileName(m_file);
    m_printer->setCreator(QStringLiteral("Zindo"));
    m_printer->setDocName(QStringLiteral("Zindo"));
    m_printer->setFullPage(false);
    applyPage(page);
    m_pxPerCm = m_printer->resolution() / 2.54;
    m_painter = std::make_unique<QPainter>();
    if (!m_painter->begin(m_printer.get())) {
        m_painter.reset();
        m_printer.reset();
        if (m_file != m_target)
            removeFile(m_file);
        if (m_printerName.isEmpty())
            throw PrintError(QStringLiteral("The PDF file %1 could not be written. Choose a folder you may write in.")
                                 .arg(QDir::toNativeSeparators(m_target)));
        throw PrintError(QStringLiteral("The job for the printer %1 could not be made.").arg(m_printerName));
    }
    m_painterFace = nullptr;
}

void QPrinterDevice::beginPage(const PrinterSettings& page) {
    if (page.paper != m_paper || page.orientation != m_orientation)
        applyPage(page);
    m_printer->newPage();
}

QPrinter& QPrinterDevice::measurer() {
    if (!m_measure) {
        m_measure = std::make_unique<QPrinter>(QPrinter::HighResolution);
        m_measure->setOutputFormat(QPrinter::PdfFormat);
    }
    return *m_measure;
}

const QPrinterDevice::Face& QPrinterDevice::face(const PrintFont& f) {
    // Reports print long runs in one font: the last one asked for is kept at hand.
    if (m_lastFace && f == m_lastFont)
        return *m_lastFace;
    const QString key = faceKey(f);
    auto it = m_faces.find(key);
    if (it == m_faces.end()) {
        QFont font(f.name);
        font.setPointSizeF(f.size);
        font.setBold(f.bold);
        // Measured for the printer's resolution, the one every job is drawn at.
        QPrinter& measure = measurer();
        const double pxPerCm = measure.resolution() / 2.54;
        const QFont printed(font, &measure);
        const QFontMetricsF fm(printed, &measure);
        it = m_faces
                 .emplace(key, Face{printed, QFontMetricsF(printed, &measure), fm.ascent(), fm.lineSpacing() / pxPerCm,
                                    averageCharWidth(fm) / pxPerCm})
                 .first;
    }
    m_lastFont = f;
    m_lastFace = &it->second;
    return it->second;
}

double QPrinterDevice::lineHeightCm(const PrintFont& font) {
    return face(font).lineCm;
}

double QPrinterDevice::averageCharWidthCm(const PrintFont& font) {
    return face(font).averageCm;
}

double QPrinterDevice::textWidthCm(const QString& text, const PrintFont& font) {
    return face(font).metrics.horizontalAdvance(text) / (measurer().resolution() / 2.54);
}

void QPrinterDevice::drawText(double x, double y, const QString& text, const PrintFont& font) {
    if (text.isEmpty())
        return;
    const Face& f = face(font);
    if (m_painterFace != &f) {
        m_painter->setFont(f.font);
        m_painterFace = &f;
    }
    m_painter->drawText(QPointF(x * m_pxPerCm, y * m_pxPerCm + f.ascentPx), text);
}

void QPrinterDevice::drawLine(double x1, double y1, double x2, double y2) {
    // A hairline a quarter of a point wide: thin enough to show where an edge falls.
    m_painter->save();
    m_painter->setPen(QPen(Qt::black, m_pxPerCm * 2.54 / 288));
    m_painter->drawLine(QPointF(x1 * m_pxPerCm, y1 * m_pxPerCm), QPointF(x2 * m_pxPerCm, y2 * m_pxPerCm));
    m_painter->restore();
}

void QPrinterDevice::closePainter() {
    if (m_painter && m_painter->isActive())
        m_painter->end();
    m_painter.reset();
    m_painterFace = nullptr;
}

void QPrinterDevice::endJob() {
    closePainter();
    const bool written = m_printer->printerState() != QPrinter::Error && writtenWhole(m_file);
    m_printer.reset();
    if (!written)
        removeFile(m_file);
    if (m_printerName.isEmpty()) {
        if (!written)
            throw PrintError(QStringLiteral("The PDF file %1 could not be written completely: the disk may be full.")
                                 .arg(QDir::toNativeSeparators(m_target)));
        putInPlace();
        return;
    }
    if (!written)
        throw PrintError(
            QStringLiteral("The job for the printer %1 could not be made: the disk may be full.").arg(m_printerName));
    submitToPrinter();
}

void QPrinterDevice::putInPlace() {
    if (m_file == m_target)
        return;
    const QByteArray drawn = QFile::encodeName(m_file);
    const QByteArray named = QFile::encodeName(m_target);
    // The file replaced keeps its permissions; a new one gets those any program's new file gets.
    struct stat old {};
    mode_t mode;
    if (::stat(named.constData(), &old) == 0) {
        mode = old.st_mode & 07777;
    } else {
        const mode_t mask = ::umask(0);
        ::umask(mask);
        mode = 0666 & ~mask;
    }
    ::chmod(drawn.constData(), mode);
    if (std::rename(drawn.constData(), named.constData()) != 0) {
        removeFile(m_file);
        throw PrintError(QStringLiteral("The PDF file %1 could not be written. Choose a folder you may write in.")
                             .arg(QDir::toNativeSeparators(m_target)));
    }
}

void QPrinterDevice::submitToPrinter() {
    const QByteArray printer = m_printerName.toLocal8Bit();
    const QByteArray file = QFile::encodeName(m_file);
    // The paper goes with the job, so the printer takes it from the envelope feeder or the Letter tray instead of
    // its default paper; a landscape page is turned to fit the envelope as it is fed.
    cups_option_t* options = nullptr;
    const int count = cupsAddOption("media", mediaOf(m_paper), 0, &options);
    const int job = cupsPrintFile2(CUPS_HTTP_DEFAULT, printer.constData(), file.constData(), "Zindo", count, options);
    cupsFreeOptions(count, options);
    const ipp_status_t status = cupsLastError();
    const QString reason = QString::fromLocal8Bit(cupsLastErrorString());
    removeFile(m_file);
    m_jobFile.release();
    if (job <= 0) {
        if (status == IPP_STATUS_ERROR_SERVICE_UNAVAILABLE || status == IPP_STATUS_ERROR_INTERNAL)
            throw PrintError(
                QStringLiteral("Nothing was printed: the print service does not answer (%1).").arg(reason));
        throw PrintError(QStringLiteral("Nothing was printed: the printer %1 did not take the job (%2).")
                             .arg(m_printerName, reason));
    }
    // A stopped printer takes the job into its queue and prints nothing until it is started again.
    const QPrinterInfo info = QPrinterInfo::printerInfo(m_printerName);
    if (info.state() == QPrinter::Error || info.state() == QPrinter::Aborted)
        throw PrintError(QStringLiteral("The printer %1 is stopped: the job waits in its queue and is printed when "
                                        "the printer is started again.")
                             .arg(m_printerName));
}

void QPrinterDevice::discardJob() {
    if (m_painter && m_printer) {
        m_printer->abort();
        closePainter();
    }
    m_painter.reset();
    m_printer.reset();
    if (!m_file.isEmpty())
        removeFile(m_file);
    m_jobFile.release();
}
