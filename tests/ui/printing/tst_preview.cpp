// SPDX-License-Identifier: GPL-3.0-or-later
// Printing people can trust, through the main window's menus offscreen: the preview before printing (its pages,
// paging through, printing and saving them as shown), the label sheet window (the sheet, the calibration offsets and
// the start label, kept in the settings), the calibration page, and a report that would print nothing told before a
// printer or file is asked for.
#include "core/printing/label_sheet.h"
#include "core/printing/labels.h"
#include "core/printing/recording_device.h"
#include "core/printing/reports.h"
#include "support/pdf_words.h"
#include "support/people_fixture.h"
#include "ui/main_window/desk.h"
#include "ui/printing/frm_label_sheet.h"
#include "ui/printing/frm_preview.h"
#include "ui/printing/page_view.h"
#include "ui/printing/report_actions.h"

#include <SQLiteCpp/Transaction.h>

#include <QAction>
#include <QDoubleSpinBox>
#include <QFile>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QSpinBox>
#include <QTest>

namespace {
struct PrintDesk : Desk {
    std::shared_ptr<RecordingDevice> device = std::make_shared<RecordingDevice>();
    explicit PrintDesk(int people = 0) {
        DataConnection c = conn();
        SQLite::Transaction tx(c.db());
        for (int i = 0; i < people; ++i)
            addPerson(c, {{Col::FIRST_NAME, QStringLiteral("F%1").arg(i)},
                          {Col::LAST_NAME, QStringLiteral("L%1").arg(i, 3, 10, QLatin1Char('0'))},
                          {Col::COMPANY, QStringLiteral("C%1").arg(i)},
                          {Col::ADDR, QStringLiteral("A%1").arg(i)}});
        tx.commit();
    }
    bool open() {
        if (!Desk::open())
            return false;
        w->reports().setDeviceFactory([this] { return device; });
        return true;
    }
    QAction* action(const char* name) const { return w->findChild<QAction*>(QLatin1String(name)); }
    QString iniText() const {
        QFile ini(app.files.iniPath());
        return ini.open(QIODevice::ReadOnly) ? QString::fromUtf8(ini.readAll()) : QString();
    }
};

QStringList placed(const RecordingDevice& d) {
    QStringList out;
    for (const auto& e : d.texts())
        out << QStringLiteral("%1|%2|%3|%4").arg(e.page).arg(e.x, 0, 'f', 6).arg(e.y, 0, 'f', 6).arg(e.text);
    return out;
}
} // namespace

class TestPreview : public QObject {
    Q_OBJECT
private slots:
    void previewShowsThePagesAndPrintsThemAsShown();
    void previewPageIsDrawnOnDemand();
    void previewSavesAPdfFile();
    void envelopeFromThePreviewLeavesLetter();
    void labelSheetWindowKeepsTheChoice();
    void calibrationPageFromTheWindow();
    void nothingToPrintIsToldFirst_data();
    void nothingToPrintIsToldFirst();
};

void TestPreview::previewShowsThePagesAndPrintsThemAsShown() {
    PrintDesk d(61);
    QVERIFY(d.open());
    QAction* preview = d.action("mpreview");
    QVERIFY(preview && preview->isCheckable() && !preview->isChecked());
    preview->trigger();
    QVERIFY(d.iniText().contains("PreviewBeforePrinting=1\r\n"));

    d.action("mlabs")->trigger();
    QVERIFY2(d.dialogs.allDone(), qPrintable(d.dialogs.report()));
    QCOMPARE(d.dialogs.messages, QStringList{"Load Avery 5160 labels in printer"});
    QCOMPARE(d.device->jobsEnded, 0); // shown, not printed
    frmPreview* shown = d.w->reports().previewWindow();
    QVERIFY(shown && shown->isVisible());
    QCOMPARE(shown->objectName(), QStringLiteral("frmPreview"));
    QCOMPARE(shown->pageCount(), 3);
    QCOMPARE(shown->findChild<QLabel*>("PreviewPosition")->text(), QStringLiteral("Page 1 of 3"));
    QVERIFY(!shown->findChild<QPushButton*>("PreviewPrevious")->isEnabled());
    QTest::mouseClick(shown->findChild<QPushButton*>("PreviewNext"), Qt::LeftButton);
    QTest::keyClick(shown, Qt::Key_PageDown);
    QCOMPARE(shown->findChild<QLabel*>("PreviewPosition")->text(), QStringLiteral("Page 3 of 3"));
    QVERIFY(!shown->findChild<QPushButton*>("PreviewNext")->isEnabled());

    QTest::mouseClick(shown->findChild<QPushButton*>("PreviewPrint"), Qt::LeftButton);
    QCOMPARE(d.device->jobsEnded, 1);
    QCOMPARE(d.device->pageCount(), 3);
    // The very pages the report prints without the preview, text for text and place for place.
    RecordingDevice direct;
    ScriptedDialogs quiet;
    Reports::PrintLabels(direct, quiet, d.app.dataFile(), QStringLiteral("*"));
    QCOMPARE(placed(*d.device), placed(direct));
    QCOMPARE(placed(direct).size(), 4 * 61);
}

void TestPreview::previewPageIsDrawnOnDemand() {
    LabelPlacement placement;
    RecordedJob job;
    // One label, by hand: its company at the first label's text position.
    RecordedJob::Page page{{}, QSizeF(21.59, 27.94), {}};
    page.ops.push_back({RecordedJob::Op::Text,
                        QPointF(placement.labelLeft(0) + LabelSheets::kTextLeft, placement.labelTop(0) + 0.065),
                        {},
                        QStringLiteral("WWWWWWWW"),
                        PrintFont{QStringLiteral("Arial"), 8, false}});
    page.ops.push_back({RecordedJob::Op::Line, QPointF(10, 20), QPointF(15, 20), {}, {}});
    job.pages.push_back(page);
    const double pxPerCm = 40;
    const QImage image = PageView::render(job.pages[0], pxPerCm);
    QCOMPARE(image.size(), QSize(864, 1118));
    const auto darkIn = [&](QRectF cm) {
        int dark = 0;
        const QRect px((cm.topLeft() * pxPerCm).toPoint(), (cm.bottomRight() * pxPerCm).toPoint());
        for (int y = px.top(); y <= px.bottom(); ++y)
            for (int x = px.left(); x <= px.right(); ++x)
                dark += qGray(image.pixel(x, y)) < 128;
        return dark;
    };
    // The text inside the first label's first line, the line where it was drawn, the rest of the paper white.
    const QRectF firstLine(placement.labelLeft(0), placement.labelTop(0), 2.6, 0.4);
    QVERIFY(darkIn(firstLine) > 50);
    QVERIFY(darkIn(QRectF(11, 19.9, 3, 0.2)) > 50);
    QCOMPARE(darkIn(QRectF(placement.labelLeft(1), placement.labelTop(1), 6, 2)), 0);
}

void TestPreview::previewSavesAPdfFile() {
    PrintDesk d(4);
    QVERIFY(d.open());
    d.action("mpreview")->trigger();
    d.action("prninfo")->trigger();
    frmPreview* shown = d.w->reports().previewWindow();
    QVERIFY(shown);
    QVERIFY(shown->pageCount() >= 1);
    const QString file = d.home.path() + "/summary.pdf";
    d.dialogs.expectInput(QStringLiteral("PDF file"), file);
    QTest::mouseClick(shown->findChild<QPushButton*>("PreviewSavePdf"), Qt::LeftButton);
    QVERIFY2(d.dialogs.allDone(), qPrintable(d.dialogs.report()));
    QCOMPARE(d.device->jobsEnded, 0); // not on the printer
    const PdfText text = readPdfWords(file);
    QVERIFY2(text.error.isEmpty(), qPrintable(text.error));
    QVERIFY(text.find(1, "C0"));
    // Closing the preview leaves the main window as it was.
    QTest::mouseClick(shown->findChild<QPushButton*>("PreviewClose"), Qt::LeftButton);
    QTRY_VERIFY(!d.w->reports().previewWindow());
}

// Printed from the preview, an envelope leaves the printer on Letter portrait, as printed straight it does: the
// telephone list after it sets no paper of its own.
void TestPreview::envelopeFromThePreviewLeavesLetter() {
    PrintDesk d(2);
    QVERIFY(d.open());
    d.action("mpreview")->trigger();
    d.action("mprnenv")->trigger();
    frmPreview* shown = d.w->reports().previewWindow();
    QVERIFY(shown);
    QTest::mouseClick(shown->findChild<QPushButton*>("PreviewPrint"), Qt::LeftButton);
    QCOMPARE(d.device->jobsEnded, 1);
    QCOMPARE(d.device->pages.back().paper.paper, PaperSize::Envelope10);
    QCOMPARE(d.app.printer.settings.paper, PaperSize::Letter);
    QCOMPARE(d.app.printer.settings.orientation, Orientation::Portrait);
}

void TestPreview::labelSheetWindowKeepsTheChoice() {
    PrintDesk d(5);
    QVERIFY(d.open());
    d.action("mlabelsheet")->trigger();
    auto* window = d.w->findChild<frmLabelSheet*>("frmLabelSheet");
    QVERIFY(window && window->isVisible());
    auto* list = window->findChild<QListWidget*>("SheetList");
    QCOMPARE(list->count(), int(labelSheets().size()));
    QVERIFY(list->currentItem()->text().startsWith("Avery 5160"));
    list->setCurrentRow(1); // Avery 5161
    window->findChild<QDoubleSpinBox*>("OffsetAcross")->setValue(1.5);
    window->findChild<QDoubleSpinBox*>("OffsetDown")->setValue(-0.5);
    auto* start = window->findChild<QSpinBox*>("StartAtLabel");
    QCOMPARE(start->maximum(), 20);
    start->setValue(3);
    QTest::mouseClick(window->findChild<QPushButton*>("SheetOK"), Qt::LeftButton);
    QVERIFY(d.iniText().contains("LabelSheet=Avery 5161\r\n"));

    d.action("mlabs")->trigger();
    QVERIFY2(d.dialogs.allDone(), qPrintable(d.dialogs.report()));
    QCOMPARE(d.dialogs.messages, QStringList{"Load Avery 5161 labels in printer"});
    const LabelSheet& s = labelSheetNamed("Avery 5161");
    const auto texts = d.device->texts();
    // Labels 1 and 2 left empty: the first person on label 3 (the second row's first), moved 1.5 mm right and
    // 0.5 mm up.
    QCOMPARE(texts.at(0).text, QStringLiteral("C0"));
    QCOMPARE(texts.at(0).x, s.left + LabelSheets::kTextLeft + 0.15 - d.device->marginsCm.x());
    QCOMPARE(texts.at(0).y, s.top + s.pitchDown + LabelSheets::kTextTop - 0.05 - d.device->marginsCm.y());
    // A partly used sheet is used once: the next job starts at label 1, still moved.
    d.device->entries.clear();
    d.action("mlabs")->trigger();
    QCOMPARE(d.device->texts().at(0).y, s.top + LabelSheets::kTextTop - 0.05 - d.device->marginsCm.y());
}

void TestPreview::calibrationPageFromTheWindow() {
    PrintDesk d(1);
    QVERIFY(d.open());
    d.action("mlabelsheet")->trigger();
    auto* window = d.w->findChild<frmLabelSheet*>("frmLabelSheet");
    QVERIFY(window);
    window->findChild<QDoubleSpinBox*>("OffsetDown")->setValue(2);
    QTest::mouseClick(window->findChild<QPushButton*>("PrintCalibration"), Qt::LeftButton);
    QCOMPARE(d.device->jobsEnded, 1);
    QCOMPARE(int(d.device->lines().size()), 30 * 12);
    // Cancel keeps nothing: the offset tried is not kept.
    QTest::mouseClick(window->findChild<QPushButton*>("SheetCancel"), Qt::LeftButton);
    QVERIFY(!d.iniText().contains("LabelOffset"));
}

void TestPreview::nothingToPrintIsToldFirst_data() {
    QTest::addColumn<QString>("action");
    QTest::newRow("labels") << "mlabs";
    QTest::newRow("telephone list") << "mprntele";
}

// A keyword nobody has: no question for a PDF file and no job, only the message.
void TestPreview::nothingToPrintIsToldFirst() {
    QFETCH(QString, action);
    PrintDesk d(3);
    QVERIFY(d.open());
    d.app.printer = CurrentPrinter{}; // a PDF file: a file name would be asked for first
    d.w->reports().setDeviceFactory({});
    d.c<QLineEdit>("ZindoBox")->setText(QStringLiteral("zzqx"));
    d.w->findChild<QAction*>(action)->trigger();
    QVERIFY2(d.dialogs.allDone(), qPrintable(d.dialogs.report()));
    QCOMPARE(d.dialogs.messages, QStringList{"There is nothing to print: nobody is in the group shown."});
}

QTEST_MAIN(TestPreview)
#include "tst_preview.moc"
