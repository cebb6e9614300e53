// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QList>
#include <QPointF>
#include <QString>
#include <stdexcept>

// The unit of all positions; the only one the reports use.
inline constexpr int kScaleCentimetres = 7;

// Paper sizes and orientations by the numbers the reports set.
// Beside Letter and the No. 10 envelope of the reports, A4 for the label sheets of A4 countries and the DL and C5
// envelopes.
enum class PaperSize : int { Letter = 1, A4 = 9, Envelope10 = 20, EnvelopeDL = 27, EnvelopeC5 = 28 };
enum class Orientation : int { Portrait = 1, Landscape = 2 };

struct PrintFont {
    QString name = QStringLiteral("Arial");
    double size = 10;
    bool bold = false;
    bool operator==(const PrintFont&) const = default;
};

// What a printer keeps from one job to the next.
struct PrinterSettings {
    PrintFont font;
    PaperSize paper = PaperSize::Letter;
    Orientation orientation = Orientation::Portrait;
};

// One item of a print line and what follows it: nothing (the line ends after the last item), a semicolon (the
// next item starts right after this one) or commas (each moves on to the next print zone).
struct PrintItem {
    QString text;
    int commas = 0;
    bool semicolon = false;
    static PrintItem zones(QString t, int n) { return {std::move(t), n, false}; }
    static PrintItem joined(QString t) { return {std::move(t), 0, true}; }
};

// A job the printer or the file did not take, in plain words.
class PrintError : public std::runtime_error {
public:
    explicit PrintError(const QString& message) : std::runtime_error(message.toStdString()), m_message(message) {}
    const QString& message() const { return m_message; }

private:
    QString m_message;
};

// The user cancelled the question for the PDF file's name: nothing is printed and nothing needs telling.
class PrintCancelled : public std::exception {
public:
    const char* what() const noexcept override { return "cancelled"; }
};

class PrintDevice;

// Abandons the device's job when the scope is left with the job still open, so a report that stops half-way
// prints nothing.
class JobScope {
public:
    explicit JobScope(PrintDevice& device) : m_device(device) {}
    ~JobScope();
    JobScope(const JobScope&) = delete;
    JobScope& operator=(const JobScope&) = delete;

private:
    PrintDevice& m_device;
};

// The printer output model every report is written against: a page-oriented text device with a current position
// in centimetres from the top-left corner of the printable area, a current font, paper size and orientation,
// print lines made of items, print zones, page ends and the end of a job. Backends supply the metrics and the
// drawing: a real printer or PDF file (QPrinterDevice) and the recording device of the tests.
class PrintDevice {
public:
    explicit PrintDevice(const PrinterSettings& start = {});
    virtual ~PrintDevice();
    PrintDevice(const PrintDevice&) = delete;
    PrintDevice& operator=(const PrintDevice&) = delete;

    // Settings; each applies to what is printed after it.
    void setScaleMode(int unit);
    int ScaleMode() const { return m_scaleMode; }
    void setCurrentX(double x) { m_x = x; }
    void setCurrentY(double y) { m_y = y; }
    double CurrentX() const { return m_x; }
    double CurrentY() const { return m_y; }
    void setFontName(const QString& name) { m_settings.font.name = name; }
    void setFontSize(double points) { m_settings.font.size = points; }
    void setFontBold(bool bold) { m_settings.font.bold = bold; }
    const PrintFont& font() const { return m_settings.font; }
    // Paper and orientation take effect at the next page begun.
    void setPaperSize(PaperSize size) { m_settings.paper = size; }
    void setOrientation(Orientation o) { m_settings.orientation = o; }
    const PrinterSettings& settings() const { return m_settings; }

    // A print line: the items at the current position in the current font, then the start of the next line. A
    // text holding line breaks goes on at the left edge of the following lines. When the last item has a
    // separator the line does not end: the next print goes on from there.
    void print(const QList<PrintItem>& items);
    void print(const QString& text) { print(QList<PrintItem>{PrintItem{text}}); }
    // An empty print line: ends the current line without printing anything.
    void printLine();
    // A thin straight line from (x1, y1) to (x2, y2), in centimetres from the printable area's top-left (the
    // calibration page's outlines and crosses). The current position stays where it is.
    void line(double x1, double y1, double x2, double y2);
    // Ends the page; the next output starts at the top-left of a new page. A page is begun only when output
    // follows, so a job never ends on an empty page of its own making.
    void NewPage();
    // Ends the job and hands it to the printer or the file. Throws PrintError when it was not taken.
    void EndDoc();
    // Drops a job that was begun and not ended (a report stopped by an error): nothing of it is printed.
    void AbandonJob();
    bool jobOpen() const { return m_jobOpen; }

    // The current font's line height and print-zone width, in centimetres.
    double lineHeight() { return lineHeightCm(m_settings.font); }
    double zoneWidth() { return 14 * averageCharWidthCm(m_settings.font); }
    double textWidth(const QString& text) { return textWidthCm(text, m_settings.font); }
    // The height of the printable area of the current paper, in centimetres.
    double printableHeight() { return printableHeightCm(m_settings); }
    // Where the printable area of the current paper begins, from the paper's top-left corner (the printer's left
    // and top margins), in centimetres: what a position on the paper itself is less.
    QPointF printableOrigin() { return printableOriginCm(m_settings); }
    // A line of the current font still fits on the page below the current position.
    bool lineFits() { return m_y + lineHeight() <= printableHeight() + 1e-9; }

protected:
    // The backend: metrics in centimetres and the drawing of one text with the top of its line at (x, y) from the
    // top-left of the printable area. beginJob() starts the first page; a failure there throws PrintError.
    virtual double lineHeightCm(const PrintFont& font) = 0;
    virtual double averageCharWidthCm(const PrintFont& font) = 0;
    virtual double textWidthCm(const QString& text, const PrintFont& font) = 0;
    virtual double printableHeightCm(const PrinterSettings& page) = 0;
    virtual QPointF printableOriginCm(const PrinterSettings& page) = 0;
    virtual void beginJob(const PrinterSettings& page) = 0;
    virtual void beginPage(const PrinterSettings& page) = 0;
    virtual void drawText(double x, double y, const QString& text, const PrintFont& font) = 0;
    // A blank line at (x, y): nothing is drawn; the recording device notes it.
    virtual void blankLine(double x, double y, const PrintFont& font);
    virtual void drawLine(double x1, double y1, double x2, double y2) = 0;
    virtual void endJob() = 0;
    virtual void discardJob() = 0;

private:
    // The job and the page the next output goes on.
    void ensurePage();
    // The job's state back to no job, before it is handed over or dropped; false when no job was open.
    bool closeJob();

    PrinterSettings m_settings;
    int m_scaleMode = kScaleCentimetres;
    double m_x = 0;
    double m_y = 0;
    bool m_jobOpen = false;
    bool m_breakPending = false;
};
