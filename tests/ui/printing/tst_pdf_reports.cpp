// SPDX-License-Identifier: GPL-3.0-or-later
// Each report through the QPrinter device into a PDF file, read back with pdftotext -bbox: the texts stand where
// the report puts them, within 0.1 cm, on the pages and paper it asks for, with no page to spare.
#include "core/app/app_settings.h"
#include "core/db/data_connection.h"
#include "core/db/schema.h"
#include "core/printing/envelope.h"
#include "core/printing/reports.h"
#include "support/label_grid.h"
#include "support/pdf_words.h"
#include "support/people_fixture.h"
#include "support/scripted_dialogs.h"
#include "ui/printing/qprinter_device.h"

#include <SQLiteCpp/Database.h>
#include <SQLiteCpp/Transaction.h>

#include <csignal>
#include <sys/resource.h>

#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>

namespace {
// Allowed on each axis by wordAt and everyTextInPlace. The sheet test uses its own, tighter limit
// of 0.01 cm.
constexpr double kTolerance = 0.1; // cm
// In cm: the margin comes in points, 72 to the inch, so 18 points would give 0.635. PDF words are
// measured from the paper's corner but device coordinates from the printable area's corner, so
// this is subtracted before the two are compared. The left margin also serves for the top, which
// holds only while both are equal.
const double kMargin = QPrinterDevice::pdfMargins().left() * 2.54 / 72;

// The Qt device that also notes where it drew each text.
class TracingDevice : public QPrinterDevice {
public:
    // One drawText call as the report made it: the page counted from 1, the place in cm within the
    // printable area, and the whole text before the PDF splits it into words.
    struct Drawn {
        int page;
        double x, y;
        QString text;
    };
    // With a default CurrentPrinter the output goes to a PDF file, and the callback answers the
    // question for its name. The name is captured by value, so the device does not depend on the
    // caller's string.
    explicit TracingDevice(const QString& file) : QPrinterDevice(CurrentPrinter{}, [file] { return file; }) {}
    QList<Drawn> drawn;

protected:
    // The trace holds the last job only. Counting starts at 1 here because the first page begins
    // with the job; beginPage is expected only for the pages after it.
    void beginJob(const PrinterSettings& page) override {
        QPrinterDevice::beginJob(page);
        m_page = 1;
        drawn.clear();
    }
    void beginPage(const PrinterSettings& page) override {
        QPrinterDevice::beginPage(page);
        ++m_page;
    }
    // Notes the coordinates as they came in, so the trace says what the report asked for and the
    // PDF says what became of it.
    void drawText(double x, double y, const QString& text, const PrintFont& font) override {
        QPrinterDevice::drawText(x, y, text, font);
        drawn.append({m_page, x, y, text});
    }

private:
    int m_page = 0;
};

// Empty when the word stands at (x, y) of the printable area on that page; otherwise what is wrong.
QString wordAt(const PdfText& pdf, int page, const QString& word, double x, double y) {
    // Only the one occurrence that find returns is checked, so pass a word that stands once on its
    // page.
    const PdfWord* w = pdf.find(page, word);
    if (!w)
        return QStringLiteral("\"%1\" is not on page %2: %3").arg(word).arg(page).arg(pdf.pageText(page).left(300));
    // Brings the word from paper to printable-area coordinates. With margin m, a word found at m +
    // 4.03 and expected at 4 gives dx = 0.03 and passes.
    const double dx = w->left - kMargin - x;
    const double dy = w->top - kMargin - y;
    if (std::abs(dx) > kTolerance || std::abs(dy) > kTolerance)
        return QStringLiteral("\"%1\" on page %2 at (%3, %4) cm, not (%5, %6)")
            .arg(word)
            .arg(page)
            .arg(w->left - kMargin, 0, 'f', 3)
            .arg(w->top - kMargin, 0, 'f', 3)
            .arg(x)
            .arg(y);
    return {};
}

// Every text the device drew is found in the PDF at its place (its first word; a text that starts with blanks
// at its line only).
QString everyTextInPlace(const TracingDevice& d, const PdfText& pdf) {
    for (const TracingDevice::Drawn& t : d.drawn) {
        // pdftotext lists single words, so "F0 L000" is looked up as "F0". A text of blanks alone
        // gives an empty list, for which value(0) returns an empty string, and is skipped.
        const QString first = t.text.split(QLatin1Char(' '), Qt::SkipEmptyParts).value(0);
        if (first.isEmpty())
            continue;
        // The same word can stand more than once on a line, so the candidate nearest in x wins.
        // For a text drawn at 8.5 with equal words at 1.0 and 8.5, the distances are 7.5 and 0,
        // and the second is taken.
        const PdfWord* w = nullptr;
        for (const PdfWord& candidate : pdf.words)
            if (candidate.page == t.page && candidate.text == first &&
                std::abs(candidate.top - kMargin - t.y) <= kTolerance &&
                (!w || std::abs(candidate.left - kMargin - t.x) < std::abs(w->left - kMargin - t.x)))
                w = &candidate;
        if (!w)
            return QStringLiteral("\"%1\" (page %2, %3 cm from the left, %4 cm down) is not in the PDF")
                .arg(t.text)
                .arg(t.page)
                .arg(t.x)
                .arg(t.y);
        // Leading blanks push the first visible word to the right of x by their own width, so for
        // such a text only the line, already matched above, counts.
        if (!t.text.startsWith(QLatin1Char(' ')) && std::abs(w->left - kMargin - t.x) > kTolerance)
            return QStringLiteral("\"%1\" at %2 cm from the left, not %3").arg(t.text).arg(w->left - kMargin).arg(t.x);
    }
    return {};
}

// Sizes are in points with less than 1 point of slack. Width and height are not interchangeable,
// so orientation is checked too: 612 by 792 is Letter upright, and the same sheet on its side
// fails.
bool isPage(const PdfPage& p, double widthPt, double heightPt) {
    return std::abs(p.widthPt - widthPt) < 1 && std::abs(p.heightPt - heightPt) < 1;
}
} // namespace

// The report tests share one course: fill the data file that init made, print through a device
// into a PDF in the same temporary directory, then compare the words read back with fixed
// coordinates and, where a TracingDevice is used, with its trace. A test leaves nothing for the
// next one to build on.
class TestPdfReports : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void init();
    void telephoneList();
    void labels();
    void labelSheetsOnPaper_data();
    void labelSheetsOnPaper();
    void bestReferrals();
    void summary();
    void envelopeThenLetter();
    void fullDiskIsTold_data();
    void fullDiskIsTold();

private:
    // Only builds a path in this test's directory; the file need not exist, and no extension is
    // added.
    QString pdf(const char* name) const { return m_dir->filePath(QLatin1String(name)); }
    void addNumbered(int n);

    // Owns the directory on disk: replacing or destroying the object removes it with the files in
    // it.
    std::unique_ptr<QTemporaryDir> m_dir;
    // Lies inside m_dir, so it is valid only until the next init.
    QString m_data;
};

// A failure here keeps Qt Test from running the test functions, so a missing tool is reported once
// and not as a failure of each report.
void TestPdfReports::initTestCase() {
    if (QStandardPaths::findExecutable(QStringLiteral("pdftotext")).isEmpty())
        QFAIL("pdftotext is not installed (package poppler-utils)");
}

// Qt Test calls this before each test function and again before each data row, so each row also
// starts with an empty data file and no PDF from the row before.
void TestPdfReports::init() {
    m_dir = std::make_unique<QTemporaryDir>();
    m_data = m_dir->filePath(QStringLiteral("roster.mdb"));
    createEmptyDataFile(m_data);
}

// Person i carries i in each field but the state, so a word found in the PDF tells whose it is.
// The last name is padded to three digits, L007 and L010, so that sorting by it keeps the order of
// the numbers up to 999; the tests expect person n in place n. One transaction covers all the
// inserts, and an exception before the commit rolls them back.
void TestPdfReports::addNumbered(int n) {
    DataConnection c(m_data);
    SQLite::Transaction tx(c.db());
    for (int i = 0; i < n; ++i)
        addPerson(c, {{Col::FIRST_NAME, QStringLiteral("F%1").arg(i)},
                      {Col::LAST_NAME, QStringLiteral("L%1").arg(i, 3, 10, QLatin1Char('0'))},
                      {Col::COMPANY, QStringLiteral("C%1").arg(i)},
                      {Col::ADDR, QStringLiteral("A%1").arg(i)},
                      {Col::CITY, QStringLiteral("City%1").arg(i)},
                      {Col::STATE, QStringLiteral("ST")},
                      {Col::ZIP, QStringLiteral("Z%1").arg(i)},
                      {Col::PHONE, QStringLiteral("P%1").arg(i)},
                      {Col::HOME_PHONE, QStringLiteral("H%1").arg(i)}});
    tx.commit();
}

void TestPdfReports::telephoneList() {
    // One more than a page holds. Lines are 0.5 cm apart from 1.0 cm down, so F51, the 52nd
    // person, stands at 1.0 + 51 * 0.5 = 26.5 on page 1 and F52 opens page 2.
    addNumbered(53);
    TracingDevice d(pdf("list.pdf"));
    Reports::PrintList(d, m_data, QStringLiteral("*"));
    const PdfText text = readPdfWords(pdf("list.pdf"));
    QVERIFY2(text.error.isEmpty(), qPrintable(text.error));
    QCOMPARE(text.pages.size(), 2);
    QVERIFY(isPage(text.pages[0], 612, 792));
    // The headings must be repeated at the same places on the second page.
    for (int page : {1, 2}) {
        QVERIFY2(wordAt(text, page, "Name:", 0.5, 0.5).isEmpty(), qPrintable(wordAt(text, page, "Name:", 0.5, 0.5)));
        QVERIFY2(wordAt(text, page, "Organization", 4, 0.5).isEmpty(), "Organization");
        QVERIFY2(wordAt(text, page, "Work", 10, 0.5).isEmpty(), "Work #");
        QVERIFY2(wordAt(text, page, "Home", 13, 0.5).isEmpty(), "Home #");
    }
    // Only the first entry names std::tuple: the list's element type is deduced from it, and the
    // other braces are converted to that type.
    for (const auto& [word, page, x, y] : {std::tuple{"F0", 1, 0.5, 1.0},
                                           {"C0", 1, 4.0, 1.0},
                                           {"P0", 1, 10.0, 1.0},
                                           {"H0", 1, 13.0, 1.0},
                                           {"F51", 1, 0.5, 26.5},
                                           {"F52", 2, 0.5, 1.0},
                                           {"H52", 2, 13.0, 1.0}})
        QVERIFY2(wordAt(text, page, word, x, y).isEmpty(), qPrintable(wordAt(text, page, word, x, y)));
    // The table above fixes a few places absolutely; this compares the rest with what the report
    // asked the device for.
    QVERIFY2(everyTextInPlace(d, text).isEmpty(), qPrintable(everyTextInPlace(d, text)));
}

// Person n goes to column n % 3 and row n / 3 of the sheet, with the lines of a label 0.4 cm
// apart. C4 is in column 1, row 1, at 6.985 across and 0.7 + 2.54 = 3.24 down. C29 is in column 2,
// row 9, at 0.7 + 9 * 2.54 = 23.56, and its city three lines lower at 24.76.
void TestPdfReports::labels() {
    // A full sheet of 30 and one more, which has to start page 2.
    addNumbered(31);
    TracingDevice d(pdf("labels.pdf"));
    ScriptedDialogs dialogs;
    Reports::PrintLabels(d, dialogs, m_data, QStringLiteral("*"));
    const PdfText text = readPdfWords(pdf("labels.pdf"));
    QVERIFY2(text.error.isEmpty(), qPrintable(text.error));
    QCOMPARE(text.pages.size(), 2);
    // On the sheet's grid: a label every 6.985 cm across and 2.54 cm down, the first where it always stood.
    for (const auto& [word, page, x, y] : {std::tuple{"C0", 1, 0.0, 0.7},
                                           {"F0", 1, 0.0, 1.1},
                                           {"A0", 1, 0.0, 1.5},
                                           {"City0,", 1, 0.0, 1.9},
                                           {"C2", 1, 13.97, 0.7},
                                           {"C4", 1, 6.985, 3.24},
                                           {"C29", 1, 13.97, 23.56},
                                           {"City29,", 1, 13.97, 24.76},
                                           {"C30", 2, 0.0, 0.7}})
        QVERIFY2(wordAt(text, page, word, x, y).isEmpty(), qPrintable(wordAt(text, page, word, x, y)));
    QVERIFY2(everyTextInPlace(d, text).isEmpty(), qPrintable(everyTextInPlace(d, text)));
    // Every block wholly inside its own label.
    QVERIFY2(LabelGrid::wordOutsideTheCells(text).isEmpty(), qPrintable(LabelGrid::wordOutsideTheCells(text)));
    // The first line (the company, "C<n>") and the last ("City<n>, ST Z<n>") of person n on label n of its sheet.
    static const QRegularExpression numbered(QStringLiteral("^(C|City|Z)(\\d+),?$"));
    // Counts the words that matched. Without the total, a PDF in which none did would pass the
    // loop unchecked.
    int checked = 0;
    for (const PdfWord& w : text.words)
        if (const QRegularExpressionMatch m = numbered.match(w.text); m.hasMatch()) {
            // Cells are numbered anew on each sheet, so C30 on page 2 belongs in cell 0.
            QCOMPARE(LabelGrid::cellOf(w), m.captured(2).toInt() % 30);
            ++checked;
        }
    QCOMPARE(checked, 3 * 31);
}

void TestPdfReports::labelSheetsOnPaper_data() {
    // Each sheet as its maker publishes it (inches or millimetres, from the paper's top-left corner): the paper's
    // height, the columns and rows, the first label's left and top edges, a label's width and height, the pitch
    // across and down. Written here from the packets, not from the program's own table.
    QTest::addColumn<QString>("sheet");
    QTest::addColumn<double>("paperHeight");
    QTest::addColumn<int>("columns");
    QTest::addColumn<int>("rows");
    QTest::addColumn<double>("left");
    QTest::addColumn<double>("top");
    QTest::addColumn<double>("width");
    QTest::addColumn<double>("height");
    QTest::addColumn<double>("pitchAcross");
    QTest::addColumn<double>("pitchDown");
    // Factors to cm, the unit the words are measured in.
    constexpr double in = 2.54, mm = 0.1;
    // The divisions are written with 3.0 and 5.0 because 3 / 16 in integers would be 0. Here the
    // left edge is 0.47625 cm and the pitch 6.985 cm, the same step that labels() expects. Values
    // follow the order of the columns above and must have their exact types.
    QTest::newRow("5160") << "Avery 5160" << 11 * in << 3 << 10 << 3.0 / 16 * in << 0.5 * in << 2.625 * in << 1.0 * in
                          << 2.75 * in << 1.0 * in;
    QTest::newRow("5161") << "Avery 5161" << 11 * in << 2 << 10 << 5.0 / 32 * in << 0.5 * in << 4.0 * in << 1.0 * in
                          << 4.1875 * in << 1.0 * in;
    QTest::newRow("5163") << "Avery 5163" << 11 * in << 2 << 5 << 5.0 / 32 * in << 0.5 * in << 4.0 * in << 2.0 * in
                          << 4.1875 * in << 2.0 * in;
    QTest::newRow("L7160") << "Avery L7160" << 297 * mm << 3 << 7 << 7.21 * mm << 15.15 * mm << 63.5 * mm << 38.1 * mm
                           << 66.04 * mm << 38.1 * mm;
    QTest::newRow("L7163") << "Avery L7163" << 297 * mm << 2 << 7 << 4.65 * mm << 15.15 * mm << 99.1 * mm << 38.1 * mm
                           << 101.6 * mm << 38.1 * mm;
}

// A sheet and one label more, to a PDF file: every label's first line starts 1/16 inch inside its label's left edge
// within 0.1 mm, every word lies inside its own label, the page is the sheet's paper, and the label after the last
// begins the next sheet.
void TestPdfReports::labelSheetsOnPaper() {
    QFETCH(QString, sheet);
    QFETCH(double, paperHeight);
    QFETCH(int, columns);
    QFETCH(int, rows);
    QFETCH(double, left);
    QFETCH(double, top);
    QFETCH(double, width);
    QFETCH(double, height);
    QFETCH(double, pitchAcross);
    QFETCH(double, pitchDown);
    const int perSheet = columns * rows;
    // For a 3 by 10 sheet this is 31 people, for a 3 by 7 sheet 22.
    addNumbered(perSheet + 1);
    LabelPlacement placement;
    placement.sheet = labelSheetNamed(sheet);
    // Makes sure the lookup gave the sheet asked for; otherwise the measurements below would be
    // held against another one.
    QCOMPARE(placement.sheet.name, sheet);
    TracingDevice d(pdf("sheet.pdf"));
    ScriptedDialogs dialogs;
    Reports::PrintLabels(d, dialogs, m_data, QStringLiteral("*"), placement);
    QCOMPARE(dialogs.messages, QStringList{"Load " + sheet + " labels in printer"});
    const PdfText text = readPdfWords(pdf("sheet.pdf"));
    QVERIFY2(text.error.isEmpty(), qPrintable(text.error));
    QCOMPARE(text.pages.size(), 2);
    // Points to cm: 792 / 72 * 2.54 = 27.94 for Letter.
    QVERIFY(std::abs(text.pages[0].heightPt / 72 * 2.54 - paperHeight) < 0.01);
    static const QRegularExpression company(QStringLiteral("^C(\\d+)$"));
    int checked = 0;
    for (const PdfWord& w : text.words) {
        const QRegularExpressionMatch m = company.match(w.text);
        if (!m.hasMatch())
            continue;
        const int n = m.captured(1).toInt();
        QCOMPARE(w.page, n < perSheet ? 1 : 2);
        // Labels fill row by row. With 3 columns, n = 4 gives c = 1 and r = 1; with 30 to a sheet,
        // n = 30 gives 0 and 0 again.
        const int c = (n % perSheet) % columns, r = (n % perSheet) / columns;
        const double labelLeft = left + c * pitchAcross, labelTop = top + r * pitchDown;
        // kMargin is not subtracted here: the table's edges and w.left are both measured from the
        // paper's corner. The inset is 2.54 / 16 = 0.15875 cm.
        QVERIFY2(std::abs(w.left - (labelLeft + 2.54 / 16)) <= 0.01,
                 qPrintable(
                     QStringLiteral("%1 starts at %2 cm, its label at %3 cm").arg(w.text).arg(w.left).arg(labelLeft)));
        // The first line may not rise above its label, and must begin within 3 mm of the label's
        // top edge.
        QVERIFY2(w.top >= labelTop && w.top - labelTop < 0.3, qPrintable(w.text));
        ++checked;
    }
    QCOMPARE(checked, perSheet + 1);
    // Every word inside the label of its person: the name line "F<n> L<n>" with the rest.
    static const QRegularExpression numbered(QStringLiteral("^(?:C|F|L|A|City|Z)(\\d+),?$"));
    for (const PdfWord& w : text.words) {
        const QRegularExpressionMatch m = numbered.match(w.text);
        if (!m.hasMatch())
            continue;
        // toInt reads base 10, so the padded "007" of a last name is 7 and falls on the same label
        // as F7 and C7.
        const int n = m.captured(1).toInt() % perSheet;
        const double labelLeft = left + (n % columns) * pitchAcross, labelTop = top + (n / columns) * pitchDown;
        // The label's own width is used, not the pitch, so a word running into the gap between two
        // columns fails.
        QVERIFY2(w.left >= labelLeft && w.right <= labelLeft + width && w.top >= labelTop &&
                     w.bottom <= labelTop + height,
                 qPrintable(QStringLiteral("\"%1\" on page %2 is not on its label").arg(w.text).arg(w.page)));
    }
}

void TestPdfReports::bestReferrals() {
    {
        // The block closes the connection before the report opens the same file.
        DataConnection c(m_data);
        const qint64 ann = addPerson(c, {{Col::FIRST_NAME, "Ann"}, {Col::LAST_NAME, "Able"}, {Col::COMPANY, "Acme"}});
        const qint64 bob =
            addPerson(c, {{Col::FIRST_NAME, "Bob"}, {Col::LAST_NAME, "Baker"}, {Col::COMPANY, "Bakery"}});
        // Twelve against three leaves no tie, so Ann's line is expected at 1.0 and Bob's at 1.5.
        for (int i = 0; i < 12; ++i)
            addPerson(c, {{Col::LAST_NAME, "r"}, {Col::REFERRED, ann}});
        for (int i = 0; i < 3; ++i)
            addPerson(c, {{Col::LAST_NAME, "r"}, {Col::REFERRED, bob}});
    }
    TracingDevice d(pdf("best.pdf"));
    Reports::PrnBestReferal(d, m_data);
    const PdfText text = readPdfWords(pdf("best.pdf"));
    QVERIFY2(text.error.isEmpty(), qPrintable(text.error));
    QCOMPARE(text.pages.size(), 1);
    for (const auto& [word, x, y] :
         {std::tuple{"Name", 1.0, 0.5}, {"Ann", 1.0, 1.0}, {"Acme", 8.5, 1.0}, {"Bob", 1.0, 1.5}, {"Bakery", 8.5, 1.5}})
        QVERIFY2(wordAt(text, 1, word, x, y).isEmpty(), qPrintable(wordAt(text, 1, word, x, y)));
    // The count follows the blank of its sign at 18 cm.
    const PdfWord* twelve = text.find(1, QStringLiteral("12"));
    QVERIFY(twelve);
    // everyTextInPlace skips the horizontal place of a text that starts with a blank, so the
    // count's column is checked here, with room for the width of that blank.
    QVERIFY2(twelve->left - kMargin > 18 && twelve->left - kMargin < 18.3, qPrintable(QString::number(twelve->left)));
    QVERIFY2(everyTextInPlace(d, text).isEmpty(), qPrintable(everyTextInPlace(d, text)));
}

void TestPdfReports::summary() {
    {
        DataConnection c(m_data);
        // John is added to the fresh file before anyone else, because the report below is asked
        // for person 1 and must show him.
        const qint64 who = addPerson(c, {{Col::PREFIX, "Mr"},
                                         {Col::FIRST_NAME, "John"},
                                         {Col::LAST_NAME, "Smith"},
                                         {Col::COMPANY, "Acme"},
                                         {Col::PHONE, "555-1234"},
                                         {Col::FAX_PHONE, "555-1235"},
                                         {Col::HOME_PHONE, "555-1236"},
                                         {Col::E_MAIL, "js@example.com"},
                                         {Col::NOTES, "first note\r\nsecond note"}});
        SQLite::Transaction tx(c.db());
        // Enough people to overflow one page of the list, so that its continuation is tested as
        // well. The company number is padded to keep Co02 before Co10.
        for (int i = 0; i < 62; ++i)
            addPerson(c, {{Col::FIRST_NAME, QStringLiteral("R%1").arg(i)},
                          {Col::LAST_NAME, "Ref"},
                          {Col::COMPANY, QStringLiteral("Co%1").arg(i, 2, 10, QLatin1Char('0'))},
                          {Col::REFERRED, who}});
        tx.commit();
    }
    TracingDevice d(pdf("summary.pdf"));
    Reports::PrintMe(d, m_data, 1);
    const PdfText text = readPdfWords(pdf("summary.pdf"));
    QVERIFY2(text.error.isEmpty(), qPrintable(text.error));
    QCOMPARE(text.pages.size(), 3);
    QVERIFY(text.pageText(1).startsWith(QStringLiteral("Mr John Smith Acme")));
    QVERIFY(text.pageText(1).endsWith(QStringLiteral("first note second note")));
    QVERIFY(text.pageText(2).startsWith(QStringLiteral("Clients referred by John R0 Ref of Co00")));
    // Letter paper ends before 61 lines of Arial 12: the list goes on on page 3 instead of running off page 2.
    QVERIFY(text.pageText(3).startsWith(QStringLiteral("Clients referred by John Smith R")));
    // Each referred person has the last name "Ref", and the comparison adds 1 for each such word.
    // A total of 62 shows that the page break neither dropped nor repeated anyone.
    int listed = 0;
    for (const PdfWord& w : text.words)
        listed += w.text == QLatin1String("Ref");
    QCOMPARE(listed, 62);
    QVERIFY2(wordAt(text, 1, "Mr", 0, d.drawn.first().y).isEmpty(), qPrintable(wordAt(text, 1, "Mr", 0, 0.5)));
    // The four values after their captions begin at one place, past the widest caption.
    const PdfWord* phone = text.find(1, QStringLiteral("555-1234"));
    const PdfWord* email = text.find(1, QStringLiteral("js@example.com"));
    // The pointers are used right after this; a failed QVERIFY returns from the test, so none of
    // them is null below.
    QVERIFY(phone && email && text.find(1, QStringLiteral("E-mail:")));
    QVERIFY2(phone->left > text.find(1, QStringLiteral("E-mail:"))->right, qPrintable(QString::number(phone->left)));
    for (const char* value : {"555-1235", "555-1236", "js@example.com"}) {
        const PdfWord* w = text.find(1, QLatin1String(value));
        QVERIFY(w);
        // Both places come from the same PDF, so the limit can be ten times tighter than
        // kTolerance.
        QVERIFY2(
            std::abs(w->left - phone->left) < 0.01,
            qPrintable(QStringLiteral("%1 at %2 cm, the phone at %3 cm").arg(value).arg(w->left).arg(phone->left)));
    }
    QVERIFY2(everyTextInPlace(d, text).isEmpty(), qPrintable(everyTextInPlace(d, text)));
}

void TestPdfReports::envelopeThenLetter() {
    // The settings and the person are built in memory and handed straight to printEnvelope; the
    // data file stays empty until a person is added for the list further down.
    AppSettings s;
    s.PrintReturnAddress = TextOrNumber::fromNumber(1);
    s.ReturnName = QStringLiteral("Me Myself");
    s.ReturnLine1 = QStringLiteral("2 Home Rd");
    PersonRecord p;
    p[Col::FIRST_NAME] = QStringLiteral("Ann");
    p[Col::LAST_NAME] = QStringLiteral("Lee");
    p[Col::COMPANY] = QStringLiteral("Acme");
    p[Col::ADDR] = QStringLiteral("1 Main St");
    p[Col::CITY] = QStringLiteral("Springfield");
    p[Col::STATE] = QStringLiteral("IL");
    p[Col::ZIP] = QStringLiteral("62701");

    QString file = pdf("envelope.pdf");
    // Captured by reference, unlike in TracingDevice: assigning a new name to file sends the next
    // job of this same device to another PDF. The string is declared first, so it outlives the
    // device.
    QPrinterDevice device(CurrentPrinter{}, [&file] { return file; });
    printEnvelope(device, p, s);
    const PdfText envelope = readPdfWords(file);
    QVERIFY2(envelope.error.isEmpty(), qPrintable(envelope.error));
    QCOMPARE(envelope.pages.size(), 1);
    // No. 10 envelope, 9 1/2 by 4 1/8 inches, landscape.
    QVERIFY2(isPage(envelope.pages[0], 684, 297),
             qPrintable(QStringLiteral("%1 x %2").arg(envelope.pages[0].widthPt).arg(envelope.pages[0].heightPt)));
    // Lines of an address are 0.486 cm apart. The city is the fourth line of Ann's block, at 4.5 +
    // 3 * 0.486 = 5.958. Only the first word of a line is looked up, so "2" stands for "2 Home
    // Rd".
    for (const auto& [word, x, y] : {std::tuple{"Me", 0.5, 0.5},
                                     {"2", 0.5, 0.5 + 0.486},
                                     {"Ann", 10.0, 4.5},
                                     {"Acme", 10.0, 4.5 + 0.486},
                                     {"Springfield,", 10.0, 4.5 + 3 * 0.486}})
        QVERIFY2(wordAt(envelope, 1, word, x, y).isEmpty(), qPrintable(wordAt(envelope, 1, word, x, y)));

    // The next report on the same printer is on US Letter, portrait.
    addNumbered(1);
    file = pdf("after.pdf");
    Reports::PrintList(device, m_data, QStringLiteral("*"));
    const PdfText after = readPdfWords(file);
    QCOMPARE(after.pages.size(), 1);
    // Were the envelope's paper still set on the device, this page would measure 684 by 297.
    QVERIFY(isPage(after.pages[0], 612, 792));
}

// A failed job must leave the directory as it found it, and that differs with and without an
// earlier file of the same name.
void TestPdfReports::fullDiskIsTold_data() {
    QTest::addColumn<bool>("fileBefore");
    QTest::newRow("a new file") << false;
    QTest::newRow("a file replaced") << true;
}

void TestPdfReports::fullDiskIsTold() {
    QFETCH(bool, fileBefore);
    // Ten sheets of 30 labels, to make the PDF outgrow the 8 KB allowed below.
    addNumbered(300);
    // The name matters: the directory is later listed with *labels*, which would also show a
    // leftover whose name merely contains it.
    const QString file = pdf("labels.pdf");
    if (fileBefore) {
        QFile old(file);
        QVERIFY(old.open(QIODevice::WriteOnly));
        old.write("the labels of last week");
    }
    QPrinterDevice device(CurrentPrinter{}, [&file] { return file; });
    ScriptedDialogs dialogs;
    // The disk fills after 8 KB of the file: every write of this process beyond that fails, as on a full disk.
    rlimit before{};
    QCOMPARE(getrlimit(RLIMIT_FSIZE, &before), 0);
    rlimit small = before;
    // Only the soft limit is lowered. The hard one stays, so the process may raise the soft limit
    // again without privileges.
    small.rlim_cur = 8192;
    // By default SIGXFSZ ends the process when a write passes the limit. Ignored, it lets the
    // write fail with an error that the program can report, so this has to come before the limit
    // is set.
    const auto oldHandler = std::signal(SIGXFSZ, SIG_IGN);
    QCOMPARE(setrlimit(RLIMIT_FSIZE, &small), 0);
    // Stays empty when no PrintError is thrown, and then the checks on the message fail.
    QString told;
    try {
        Reports::PrintLabels(device, dialogs, m_data, QStringLiteral("*"));
    } catch (const PrintError& e) {
        told = e.message();
    }
    // Limit and handler are put back before the checks, since a failing check returns at once and
    // would leave the limit in force for the rest of the run.
    setrlimit(RLIMIT_FSIZE, &before);
    std::signal(SIGXFSZ, oldHandler);
    QVERIFY2(told.contains(QStringLiteral("could not be written completely")), qPrintable(told));
    QVERIFY2(told.contains(QDir::toNativeSeparators(file)), qPrintable(told));
    // No part of a file is left to be taken for the whole, and the file that was there is still there.
    QCOMPARE(QDir(m_dir->path()).entryList({QStringLiteral("*labels*")}),
             fileBefore ? QStringList{"labels.pdf"} : QStringList{});
    if (fileBefore) {
        QFile old(file);
        QVERIFY(old.open(QIODevice::ReadOnly));
        QCOMPARE(old.readAll(), QByteArray("the labels of last week"));
        // With room on the disk it is replaced, and keeps its permissions.
        QVERIFY(QFile::setPermissions(file, QFile::ReadOwner | QFile::WriteOwner | QFile::ReadGroup));
        // Read back from the file rather than taken from the call above, so the comparison is with
        // what the file system really stored.
        const QFileDevice::Permissions chosen = QFile::permissions(file);
        Reports::PrintLabels(device, dialogs, m_data, QStringLiteral("*"));
        QVERIFY(readPdfWords(file).error.isEmpty());
        QCOMPARE(QFile::permissions(file), chosen);
    } else {
        // The same device is used again after its failed job, so an error must not leave it unable
        // to print.
        Reports::PrintLabels(device, dialogs, m_data, QStringLiteral("*"));
        // A new file is made as any other program makes one.
        QFile other(pdf("other"));
        // The permissions of a new file depend on the process's umask, so a plain QFile in the
        // same directory serves as the measure instead of a fixed mode. Opening it for writing
        // creates it.
        QVERIFY(other.open(QIODevice::WriteOnly));
        QCOMPARE(QFile::permissions(file), other.permissions());
    }
}

// Supplies main(), with an application object and the run over the private slots. The class is
// declared in a .cpp file, so the moc output has to be included after it.
QTEST_MAIN(TestPdfReports)
#include "tst_pdf_reports.moc"
