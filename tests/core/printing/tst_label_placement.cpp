// SPDX-License-Identifier: GPL-3.0-or-later
// Label sheets through the recording device: every sheet's grid from the paper's edge, the calibration offsets
// moving every label alike, the start label leaving the labels before it empty with the page breaks right, the
// placement kept per printer in the settings, and the calibration page.
#include "core/app/app_settings.h"
#include "core/app/settings_files.h"
#include "core/printing/envelope.h"
#include "core/printing/label_sheet.h"
#include "core/printing/labels.h"
#include "core/printing/recording_device.h"
#include "support/scripted_dialogs.h"

#include <QFile>
#include <QTemporaryDir>
#include <QTest>

namespace {
// Every field carries the person's number behind a prefix of its own, so a text found on a page
// leads back to the person: "C7" is the company line of person 7. "City7" begins with C as well,
// which a search for company lines has to allow for.
PersonRecord numbered(int n) {
    PersonRecord p;
    p[Col::COMPANY] = QStringLiteral("C%1").arg(n);
    p[Col::FIRST_NAME] = QStringLiteral("F%1").arg(n);
    p[Col::LAST_NAME] = QStringLiteral("L%1").arg(n);
    p[Col::ADDR] = QStringLiteral("A%1").arg(n);
    p[Col::CITY] = QStringLiteral("City%1").arg(n);
    return p;
}
} // namespace

// QTest runs each test once for every row its _data function adds, and fails a row by its name.
// All positions come from a RecordingDevice, which keeps the pages, texts and lines drawn on it,
// so no printer is needed.
class TestLabelPlacement : public QObject {
    Q_OBJECT
private slots:
    void labelsOnTheirGrid_data();
    void labelsOnTheirGrid();
    void placementKeptPerPrinter();
    void offsetsReadSafely_data();
    void offsetsReadSafely();
    void calibrationPage();
    void envelopeSizes_data();
    void envelopeSizes();
};

// Offsets are in millimetres, and startAt counts labels from 1. The rows cross the sheet's end on
// purpose: from label 17 of 30, 20 people fill 14 labels and leave 6 for a second sheet; from
// label 30, two people need two sheets.
void TestLabelPlacement::labelsOnTheirGrid_data() {
    QTest::addColumn<QString>("sheet");
    QTest::addColumn<double>("acrossMm");
    QTest::addColumn<double>("downMm");
    QTest::addColumn<int>("startAt");
    QTest::addColumn<int>("people");
    QTest::newRow("5160 a full sheet") << "Avery 5160" << 0.0 << 0.0 << 1 << 30;
    QTest::newRow("5160 from label 17: 14 on the first sheet") << "Avery 5160" << 0.0 << 0.0 << 17 << 20;
    QTest::newRow("5160 from the last label") << "Avery 5160" << 0.0 << 0.0 << 30 << 2;
    QTest::newRow("5160 moved right and up") << "Avery 5160" << 1.5 << -0.5 << 1 << 4;
    QTest::newRow("5161 two sheets, moved") << "Avery 5161" << -2.0 << 1.0 << 1 << 21;
    QTest::newRow("5163 from label 4") << "Avery 5163" << 0.0 << 0.0 << 4 << 9;
    QTest::newRow("L7160 from label 5") << "Avery L7160" << 0.0 << 0.0 << 5 << 18;
    QTest::newRow("L7163 from the last label, moved") << "Avery L7163" << 0.5 << 0.5 << 14 << 3;
}

void TestLabelPlacement::labelsOnTheirGrid() {
    QFETCH(QString, sheet);
    QFETCH(double, acrossMm);
    QFETCH(double, downMm);
    QFETCH(int, startAt);
    QFETCH(int, people);
    LabelPlacement placement;
    placement.sheet = labelSheetNamed(sheet);
    // Stops here if the lookup answers with another sheet; the grid would otherwise be checked
    // against the wrong measures and could still agree with itself.
    QCOMPARE(placement.sheet.name, sheet);
    // The placement holds centimetres, the table millimetres: 1.5 becomes 0.15.
    placement.offsetAcross = acrossMm / 10;
    placement.offsetDown = downMm / 10;
    placement.startAt = startAt;
    RecordingDevice d;
    d.marginsCm = QPointF(0.42, 0.9); // a printer with margins of its own: positions are from the paper's edge
    {
        LabelSheets sheets(d, placement);
        for (int n = 0; n < people; ++n)
            sheets.add(numbered(n));
        sheets.finish();
    }
    const LabelSheet& s = placement.sheet;
    const int perSheet = s.labelsPerSheet();
    // The labels left empty take up room too, and the division rounds up: from label 17 with 20
    // people on a sheet of 30, (16 + 20 + 29) / 30 gives 2 pages.
    QCOMPARE(d.pageCount(), (startAt - 1 + people + perSheet - 1) / perSheet);
    for (const RecordingDevice::Page& page : d.pages)
        QCOMPARE(page.paper.paper, s.paper);
    // The printer is left on Letter for the reports that follow.
    QCOMPARE(d.settings().paper, PaperSize::Letter);
    // Counts the company lines checked. Without it the loop would pass when nothing was drawn at
    // all.
    int found = 0;
    for (const RecordingDevice::Entry& e : d.texts()) {
        // The company line, the label's first.
        if (!e.text.startsWith('C') || e.text.startsWith(QLatin1String("City")))
            continue;
        const int n = e.text.mid(1).toInt();
        // Slots count from 0 over all sheets, empty labels included. Starting at label 17 of 30,
        // person 13 has slot 29, the last label of page 1, and person 14 has slot 30, the first
        // label of page 2.
        const int slot = startAt - 1 + n;
        // Labels run left to right, then down, so the remainder by columns is the column and the
        // quotient is the row.
        const int c = (slot % perSheet) % s.columns, r = (slot % perSheet) / s.columns;
        QCOMPARE(e.page, slot / perSheet + 1);
        // The device measures from its margins and the sheet from the paper's edge, so the margins
        // set above are taken off again.
        const double x = s.left + c * s.pitchAcross + LabelSheets::kTextLeft + acrossMm / 10 - 0.42;
        const double y = s.top + r * s.pitchDown + LabelSheets::kTextTop + downMm / 10 - 0.9;
        QVERIFY2(
            qAbs(e.x - x) < 1e-9 && qAbs(e.y - y) < 1e-9,
            qPrintable(QStringLiteral("%1 at (%2, %3), not (%4, %5)").arg(e.text).arg(e.x).arg(e.y).arg(x).arg(y)));
        ++found;
    }
    QCOMPARE(found, people);
}

// The sheet is kept once for all printers, the offsets under each printer's name. The empty name
// is a printer like the others here, with offsets of its own that must not mix with those of
// Office.
void TestLabelPlacement::placementKeptPerPrinter() {
    QTemporaryDir folder;
    ScriptedDialogs dialogs;
    SettingsFiles files(folder.path(), dialogs);
    AppSettings s;
    s.ReturnName = QStringLiteral("Ann Lee");
    s.DataFolder = folder.path();
    LabelPlacement office;
    office.sheet = labelSheetNamed(QStringLiteral("Avery 5163"));
    office.offsetAcross = 0.15;
    office.offsetDown = -0.05;
    keepLabelPlacement(s, QStringLiteral("Office"), office);
    LabelPlacement pdf = office;
    pdf.offsetAcross = 0;
    pdf.offsetDown = 0.1;
    keepLabelPlacement(s, QString(), pdf);
    QVERIFY(files.SaveSettings(s));

    // Read into fresh settings, so that whatever is found below has come from the file.
    AppSettings back;
    QVERIFY(files.LoadSettings(back));
    QCOMPARE(back.ReturnName, QStringLiteral("Ann Lee"));
    QCOMPARE(back.DataFolder, folder.path());
    const LabelPlacement o = labelPlacementFor(back, QStringLiteral("Office"));
    QCOMPARE(o.sheet.name, QStringLiteral("Avery 5163"));
    QCOMPARE(o.offsetAcross, 0.15);
    QCOMPARE(o.offsetDown, -0.05);
    const LabelPlacement p = labelPlacementFor(back, QString());
    QCOMPARE(p.offsetAcross, 0.0);
    QCOMPARE(p.offsetDown, 0.1);
    // Another printer has the sheet and no offset of its own.
    const LabelPlacement other = labelPlacementFor(back, QStringLiteral("Upstairs"));
    QCOMPARE(other.sheet.name, QStringLiteral("Avery 5163"));
    QCOMPARE(other.offsetAcross, 0.0);
    QCOMPARE(other.offsetDown, 0.0);
    // The six settings lines stay the six lines they are, first; what is new follows them.
    QFile ini(files.iniPath());
    QVERIFY(ini.open(QIODevice::ReadOnly));
    const QList<QByteArray> lines = ini.readAll().split('\n');
    QCOMPARE(lines.value(0), QByteArray("Ann Lee\r"));
    QCOMPARE(lines.value(2), folder.path().toUtf8() + '\r');
    // The file holds millimetres where the placement holds centimetres, so 0.15 and -0.05 are
    // written as 1.5 and -0.5. The \r stays because the text was split at \n alone. The order of
    // the added lines is left open.
    QVERIFY(lines.mid(6).contains("LabelOffset[Office]=1.5 -0.5\r"));
    QVERIFY(lines.mid(6).contains("LabelSheet=Avery 5163\r"));
}

// The value is in millimetres as in the file, the results in centimetres. One unusable number
// drops the pair: "abc 1" gives 0 for both. A number that is readable but too large is held
// instead: 500 mm would be 50 cm and becomes 2. 1e308 still fits a double and is held, while 1e309
// does not and counts as unreadable.
void TestLabelPlacement::offsetsReadSafely_data() {
    QTest::addColumn<QString>("value");
    QTest::addColumn<double>("across");
    QTest::addColumn<double>("down");
    QTest::newRow("as written") << "1.5 -0.5" << 0.15 << -0.05;
    QTest::newRow("not numbers") << "abc 1" << 0.0 << 0.0;
    QTest::newRow("one number") << "2" << 0.0 << 0.0;
    QTest::newRow("beyond the neighbour label: held at 2 cm") << "500 -500" << 2.0 << -2.0;
    QTest::newRow("not finite") << "nan inf" << 0.0 << 0.0;
    QTest::newRow("huge: held at 2 cm") << "1e308 -1e308" << 2.0 << -2.0;
    QTest::newRow("overflowing") << "1e309 1" << 0.0 << 0.0;
    QTest::newRow("negative zero") << "-0 -0.0" << 0.0 << 0.0;
    QTest::newRow("hexadecimal") << "0x10 0x1p3" << 0.0 << 0.0;
    QTest::newRow("commas as decimal marks") << "1,5 -0,5" << 0.0 << 0.0;
    QTest::newRow("extra spaces") << "  1.5    -0.5  " << 0.15 << -0.05;
}

void TestLabelPlacement::offsetsReadSafely() {
    QFETCH(QString, value);
    QFETCH(double, across);
    AppSettings s;
    s.More.insert(QStringLiteral("LabelOffset[Office]"), value);
    const LabelPlacement p = labelPlacementFor(s, QStringLiteral("Office"));
    QCOMPARE(p.offsetAcross, across);
    // QTEST fetches the expected value from the "down" column itself, which is why only "across"
    // is fetched above.
    QTEST(p.offsetDown, "down");
    // No sheet was put in these settings, so this is the default one.
    QCOMPARE(p.sheet.name, QStringLiteral("Avery 5160"));
}

// Each label's outline and a cross at each of its corners, moved by the offsets; the first label says what it is.
void TestLabelPlacement::calibrationPage() {
    LabelPlacement placement;
    placement.sheet = labelSheetNamed(QStringLiteral("Avery L7160"));
    placement.offsetAcross = 0.1;
    placement.offsetDown = -0.2;
    RecordingDevice d;
    printCalibration(d, placement);
    QCOMPARE(d.jobsEnded, 1);
    QCOMPARE(d.pageCount(), 1);
    QCOMPARE(d.pages.back().paper.paper, PaperSize::A4);
    QCOMPARE(d.settings().paper, PaperSize::Letter);
    const auto lines = d.lines();
    // The sheet has 3 by 7 labels, and each takes 12 lines: 4 sides and 2 arms for each of its 4
    // corners.
    QCOMPARE(int(lines.size()), 21 * 12);
    // The last label's bottom-right corner: its cross, both arms through the corner.
    const double cornerX = 0.721 + 2 * 6.604 + 6.35 + 0.1 - 0.635;
    // Six pitches lead down to the seventh row, the label's height to its lower edge, and the
    // offset of -0.2 moves it up.
    const double cornerY = 1.515 + 6 * 3.81 + 3.81 - 0.2 - 0.635;
    int arms = 0;
    for (const auto& l : lines) {
        // An arm has its middle on the corner and is 0.6 cm long. The label's own sides also end
        // at this corner, but their middles lie elsewhere, so they are not counted.
        const bool across = qAbs(l.y - cornerY) < 1e-9 && qAbs(l.y2 - cornerY) < 1e-9 &&
                            qAbs((l.x + l.x2) / 2 - cornerX) < 1e-9 && qAbs(l.x2 - l.x - 0.6) < 1e-9;
        const bool down = qAbs(l.x - cornerX) < 1e-9 && qAbs(l.x2 - cornerX) < 1e-9 &&
                          qAbs((l.y + l.y2) / 2 - cornerY) < 1e-9 && qAbs(l.y2 - l.y - 0.6) < 1e-9;
        arms += across || down;
    }
    // One arm across and one down. No other label shares the sheet's last corner, so a neighbour's
    // cross cannot add to the count.
    QCOMPARE(arms, 2);
    QStringList texts;
    for (const auto& t : d.texts())
        texts << t.text;
    QVERIFY(texts.contains("Avery L7160 calibration page"));
    QVERIFY(texts.contains("Offset across 1.0 mm, down -2.0 mm"));
}

// The paper travels through the table as an int and is compared as one. A name that is not known
// must give the same envelope as no name.
void TestLabelPlacement::envelopeSizes_data() {
    QTest::addColumn<QString>("chosen"); // as kept in the settings; empty: nothing kept
    QTest::addColumn<int>("paper");
    QTest::addColumn<QPointF>("recipient");
    QTest::newRow("nothing chosen: No. 10") << "" << int(PaperSize::Envelope10) << QPointF(10, 4.5);
    QTest::newRow("DL") << "DL (110 x 220 mm)" << int(PaperSize::EnvelopeDL) << QPointF(9, 4.5);
    QTest::newRow("C5") << "C5 (162 x 229 mm)" << int(PaperSize::EnvelopeC5) << QPointF(10, 7);
    QTest::newRow("a name it does not know: No. 10") << "B4" << int(PaperSize::Envelope10) << QPointF(10, 4.5);
}

// The envelope chosen: its paper, landscape, the recipient's block where it belongs, Letter portrait afterwards.
void TestLabelPlacement::envelopeSizes() {
    QFETCH(QString, chosen);
    QFETCH(int, paper);
    QFETCH(QPointF, recipient);
    AppSettings s;
    // With nothing chosen the key stays out altogether, so that row tests a missing setting and
    // not an empty one.
    if (!chosen.isEmpty())
        s.More.insert(QStringLiteral("Envelope"), chosen);
    PersonRecord p = numbered(1);
    RecordingDevice d;
    printEnvelope(d, p, s);
    QCOMPARE(d.pageCount(), 1);
    QCOMPARE(int(d.pages.back().paper.paper), paper);
    QCOMPARE(d.pages.back().paper.orientation, Orientation::Landscape);
    const auto texts = d.texts();
    QCOMPARE(texts.front().text, QStringLiteral("F1 L1"));
    QCOMPARE(QPointF(texts.front().x, texts.front().y), recipient);
    // All the lines share the recipient's left edge, so nothing is drawn at another one; no return
    // name was set here.
    for (const auto& t : texts)
        QCOMPARE(t.x, recipient.x());
    QCOMPARE(d.settings().paper, PaperSize::Letter);
    // Kept as chosen; the default keeps nothing.
    AppSettings kept;
    keepEnvelope(kept, envelopeFor(s).name);
    QCOMPARE(envelopeFor(kept).name, envelopeFor(s).name);
    // The key is there only for an envelope other than the default. "B4" has already fallen back
    // to No. 10, so keeping its name leaves no key either.
    QCOMPARE(kept.More.contains(QStringLiteral("Envelope")), paper != int(PaperSize::Envelope10));
}

QTEST_MAIN(TestLabelPlacement)
#include "tst_label_placement.moc"
