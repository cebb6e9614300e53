// SPDX-License-Identifier: GPL-3.0-or-later
// The print menus of the main window, offscreen on a real data file with a recording printer: which person and
// which group each report prints (the keyword search run first), the pending edit stored before the summary, the empty
// table, a refused job told in plain words, the PDF file's name question, the printer choice window and the return
// address.
#include "core/printing/recording_device.h"
#include "support/fixed_printer_catalog.h"
#include "support/people_fixture.h"
#include "ui/main_window/desk.h"
#include "ui/printing/frm_printer.h"
#include "ui/printing/report_actions.h"

#include <QAction>
#include <QFile>
#include <QFileInfo>
#include <QListWidget>
#include <QTest>
#include <QWindow>

namespace {
QStringList textsOf(const RecordingDevice& d) {
    QStringList out;
    for (const auto& e : d.texts())
        out << e.text;
    return out;
}
} // namespace

class TestReportMenus : public QObject {
    Q_OBJECT
private slots:
    void summaryStoresThePendingEditFirst();
    void readersStoreThePendingEditFirst_data();
    void readersStoreThePendingEditFirst();
    void emptyTablePrintsNothing_data();
    void emptyTablePrintsNothing();
    void envelopeFromTheFieldsAsShown();
    void groupReportsFollowTheKeyword_data();
    void groupReportsFollowTheKeyword();
    void refusedJobIsTold();
    void pdfFileNameCancelledPrintsNothing();
    void pdfFileNameAskedAgain_data();
    void pdfFileNameAskedAgain();
    void printerChoiceWindow();
    void printerWindowClosedWithoutAChoice();
    void printerChosenWithTheKeyboard();
    void returnAddressWritesTheSettings();

private:
    // A desk with the recording printer behind every report.
    struct PrintDesk : Desk {
        std::shared_ptr<RecordingDevice> device = std::make_shared<RecordingDevice>();
        bool open() {
            if (!Desk::open())
                return false;
            w->reports().setDeviceFactory([this] { return device; });
            return true;
        }
        void trigger(const char* action) { w->findChild<QAction*>(QLatin1String(action))->trigger(); }
    };
};

void TestReportMenus::summaryStoresThePendingEditFirst() {
    PrintDesk d;
    {
        DataConnection c = d.conn();
        const qint64 john = addPerson(c, {{Col::FIRST_NAME, "John"}, {Col::LAST_NAME, "Smith"}});
        addPerson(c, {{Col::FIRST_NAME, "Ann"}, {Col::LAST_NAME, "Lee"}, {Col::REFERRED, john}});
    }
    QVERIFY(d.open());
    QCOMPARE(d.c<QLineEdit>("Text1")->text(), QStringLiteral("Ann"));
    d.click("Picture3");
    QCOMPARE(d.last(), QStringLiteral("Smith"));
    d.c<QLineEdit>("Text5")->setFocus();
    QTest::keyClicks(d.c("Text5"), "Acme");
    QTest::keyClick(d.c("Text5"), Qt::Key_P, Qt::ControlModifier);
    QVERIFY2(d.dialogs.allDone(), qPrintable(d.dialogs.report()));
    QCOMPARE(d.stored("SELECT count(*) FROM Data WHERE COMPANY = 'Acme'"), 1);
    const QStringList texts = textsOf(*d.device);
    QCOMPARE(texts.value(0), QStringLiteral(" John Smith "));
    QCOMPARE(texts.value(1), QStringLiteral("Acme"));
    QVERIFY(texts.contains(QStringLiteral("Clients referred by John")));
    QVERIFY(texts.contains(QStringLiteral("Ann Lee")));
    QCOMPARE(d.device->jobsEnded, 1);
}

void TestReportMenus::readersStoreThePendingEditFirst_data() {
    QTest::addColumn<QString>("action");
    QTest::newRow("best referrals") << "mprefs";
    QTest::newRow("labels") << "mlabs";
    QTest::newRow("telephone list") << "mprntele";
    QTest::newRow("export") << "mexport";
    QTest::newRow("search window") << "mfindme";
}

// Every menu entry that reads the people from the data file reads what the window shows: the name typed and not
// yet stored is stored first, the keyword unchanged.
void TestReportMenus::readersStoreThePendingEditFirst() {
    QFETCH(QString, action);
    PrintDesk d;
    {
        DataConnection c = d.conn();
        const qint64 john = addPerson(c, {{Col::FIRST_NAME, "John"}, {Col::LAST_NAME, "Smith"}});
        addPerson(c, {{Col::FIRST_NAME, "Ann"}, {Col::LAST_NAME, "Lee"}, {Col::REFERRED, john}});
    }
    QVERIFY(d.open());
    // The keyword search has run for the box's text already, so the menu entry's own search stops at once.
    d.w->reZINDO(d.c<QLineEdit>("ZindoBox")->text());
    d.click("Picture3");
    QCOMPARE(d.last(), QStringLiteral("Smith"));
    d.c<QLineEdit>("Text1")->setFocus();
    QTest::keyClick(d.c("Text1"), Qt::Key_End);
    QTest::keyClicks(d.c("Text1"), "ny");
    const QString file = d.home.path() + QStringLiteral("/people.csv");
    if (action == QLatin1String("mexport"))
        d.dialogs.expectInput(QStringLiteral("export"), file);
    d.trigger(action.toLatin1().constData());
    QVERIFY2(d.dialogs.allDone(), qPrintable(d.dialogs.report()));
    QCOMPARE(d.stored("SELECT count(*) FROM Data WHERE FIRST_NAME = 'Johnny'"), 1);
    if (action == QLatin1String("mfindme"))
        return;
    QString read;
    if (action == QLatin1String("mexport")) {
        QFile out(file);
        QVERIFY(out.open(QIODevice::ReadOnly));
        read = QString::fromLatin1(out.readAll());
    } else {
        read = textsOf(*d.device).join('|');
    }
    QVERIFY2(read.contains(QLatin1String("Johnny")), qPrintable(read));
}

void TestReportMenus::emptyTablePrintsNothing_data() {
    QTest::addColumn<QString>("action");
    QTest::addColumn<QString>("told");
    QTest::newRow("summary") << "prninfo"
                             << "There is nobody to print a summary of";
    QTest::newRow("envelope") << "mprnenv"
                              << "There is nobody to print an envelope for";
}

void TestReportMenus::emptyTablePrintsNothing() {
    QFETCH(QString, action);
    QFETCH(QString, told);
    PrintDesk d;
    QVERIFY(d.open());
    d.trigger(action.toLatin1().constData());
    QCOMPARE(d.dialogs.messages.size(), 1);
    QVERIFY2(d.dialogs.messages.first().startsWith(told), qPrintable(d.dialogs.messages.first()));
    QVERIFY(d.device->pages.empty());
}

void TestReportMenus::envelopeFromTheFieldsAsShown() {
    PrintDesk d;
    {
        DataConnection c = d.conn();
        addPerson(c, {{Col::FIRST_NAME, "Ann"}, {Col::LAST_NAME, "Lee"}, {Col::CITY, "Paris"}});
    }
    QVERIFY(d.open());
    d.c<QLineEdit>("Text6")->setFocus();
    QTest::keyClicks(d.c("Text6"), "1 Main St");
    // The picture button and the menu entry print the same envelope, with the address typed and not yet stored.
    d.click("Picture1");
    d.trigger("mprnenv");
    QCOMPARE(d.device->jobsEnded, 2);
    const QStringList texts = textsOf(*d.device);
    QCOMPARE(texts, (QStringList{"Ann Lee", "1 Main St", "Paris,  ", "Ann Lee", "1 Main St", "Paris,  "}));
    QCOMPARE(d.device->pages.front().paper.paper, PaperSize::Envelope10);
    QCOMPARE(d.device->settings().paper, PaperSize::Letter);
    QVERIFY2(d.dialogs.allDone(), qPrintable(d.dialogs.report()));
}

void TestReportMenus::groupReportsFollowTheKeyword_data() {
    QTest::addColumn<QString>("action");
    QTest::addColumn<QString>("keyword");
    QTest::addColumn<int>("printed");
    QTest::newRow("labels, acme") << "mlabs"
                                  << "acme" << 2;
    QTest::newRow("labels, everybody") << "mlabs"
                                       << "<all>" << 3;
    QTest::newRow("telephone list, acme") << "mprntele"
                                          << "acme" << 2;
    QTest::newRow("telephone list, empty box") << "mprntele"
                                               << "" << 3;
}

void TestReportMenus::groupReportsFollowTheKeyword() {
    QFETCH(QString, action);
    QFETCH(QString, keyword);
    QFETCH(int, printed);
    PrintDesk d;
    {
        DataConnection c = d.conn();
        addPerson(c, {{Col::FIRST_NAME, "Ann"}, {Col::LAST_NAME, "Lee"}, {Col::COMPANY, "Acme"}});
        addPerson(c, {{Col::FIRST_NAME, "Bob"}, {Col::LAST_NAME, "Ray"}, {Col::NOTES, "met at ACME"}});
        addPerson(c, {{Col::FIRST_NAME, "Cy"}, {Col::LAST_NAME, "Day"}});
    }
    QVERIFY(d.open());
    d.c<QLineEdit>("ZindoBox")->setText(keyword);
    d.trigger(action.toLatin1().constData());
    int names = 0;
    for (const auto& e : d.device->texts())
        names += QStringList{"Ann Lee", "Bob Ray", "Cy Day"}.contains(e.text);
    QCOMPARE(names, printed);
    QCOMPARE(d.device->jobsEnded, 1);
    // The menu ran the keyword search: the window pages through the group the report printed.
    QCOMPARE(d.w->state().SearchPattern, printed == 3 ? QStringLiteral("*") : QLatin1Char('*') + keyword + '*');
    QCOMPARE(d.w->state().GroupCount, printed);
}

void TestReportMenus::refusedJobIsTold() {
    PrintDesk d;
    {
        DataConnection c = d.conn();
        addPerson(c, {{Col::FIRST_NAME, "Ann"}, {Col::LAST_NAME, "Lee"}});
    }
    QVERIFY(d.open());
    d.device->refuseWith = QStringLiteral("Nothing was printed: the printer Office did not take the job.");
    d.trigger("mprefs");
    QCOMPARE(d.dialogs.messages, QStringList{"Nothing was printed: the printer Office did not take the job."});
    QCOMPARE(d.device->jobsEnded, 0);
    QVERIFY(!d.device->jobOpen());
}

void TestReportMenus::pdfFileNameCancelledPrintsNothing() {
    Desk d;
    {
        DataConnection c = d.conn();
        addPerson(c, {{Col::FIRST_NAME, "Ann"}, {Col::LAST_NAME, "Lee"}});
    }
    QVERIFY(d.open());
    d.app.printer = CurrentPrinter{}; // a PDF file
    d.dialogs.expectInput(QStringLiteral("PDF file"), QString());
    d.w->findChild<QAction*>(QStringLiteral("mprefs"))->trigger();
    QVERIFY2(d.dialogs.allDone(), qPrintable(d.dialogs.report()));
    QVERIFY(d.dialogs.messages.isEmpty());

    const QString file = d.home.path() + QStringLiteral("/best");
    d.dialogs.expectInput(QStringLiteral("PDF file"), file);
    d.w->findChild<QAction*>(QStringLiteral("mprefs"))->trigger();
    QVERIFY2(d.dialogs.allDone(), qPrintable(d.dialogs.report()));
    QVERIFY(d.dialogs.messages.isEmpty());
    // The name is given the .pdf its file is.
    QFile pdf(file + QStringLiteral(".pdf"));
    QVERIFY(pdf.open(QIODevice::ReadOnly));
    QVERIFY(pdf.read(5) == "%PDF-");

    // A file that cannot be written is told, never taken for printed; the last name is offered again.
    const QString nowhere = d.home.path() + QStringLiteral("/no such folder/best.pdf");
    d.dialogs.expectInput(QStringLiteral("PDF file"), nowhere);
    d.w->findChild<QAction*>(QStringLiteral("mprefs"))->trigger();
    QVERIFY2(d.dialogs.allDone(), qPrintable(d.dialogs.report()));
    QCOMPARE(d.dialogs.messages.size(), 1);
    QVERIFY2(d.dialogs.messages.first().contains(QStringLiteral("could not be written")),
             qPrintable(d.dialogs.messages.first()));
    QVERIFY(d.dialogs.shown.filter(QStringLiteral("input|")).last().endsWith(file + QStringLiteral(".pdf")));
}

void TestReportMenus::pdfFileNameAskedAgain_data() {
    QTest::addColumn<QString>("typed"); // the second answer, after best.pdf was written once
    QTest::addColumn<int>("replace");   // the answer to "replace it?": -1 not asked, 0 No, 1 Yes
    QTest::addColumn<bool>("written");  // best.pdf written anew
    QTest::newRow("a name without .pdf, replace: yes") << "best" << 1 << true;
    QTest::newRow("a name without .pdf, replace: no") << "best" << 0 << false;
    QTest::newRow("a name of a new file") << "other" << -1 << false;
}

void TestReportMenus::pdfFileNameAskedAgain() {
    QFETCH(QString, typed);
    QFETCH(int, replace);
    QFETCH(bool, written);
    Desk d;
    {
        DataConnection c = d.conn();
        addPerson(c, {{Col::FIRST_NAME, "Ann"}, {Col::LAST_NAME, "Lee"}});
    }
    QVERIFY(d.open());
    d.app.printer = CurrentPrinter{}; // a PDF file
    const QString best = d.home.path() + QStringLiteral("/best.pdf");
    d.dialogs.expectInput(QStringLiteral("PDF file"), best);
    d.w->findChild<QAction*>(QStringLiteral("mprefs"))->trigger();
    // A name that could not be written is not offered again: the one written last is.
    d.dialogs.expectInput(QStringLiteral("PDF file"), d.home.path() + QStringLiteral("/no such folder/x.pdf"));
    d.w->findChild<QAction*>(QStringLiteral("mprefs"))->trigger();
    QCOMPARE(d.dialogs.messages.size(), 1);
    QFile::resize(best, 1);

    d.dialogs.expectInput(QStringLiteral("PDF file"), d.home.path() + QLatin1Char('/') + typed);
    if (replace >= 0)
        d.dialogs.expectYesNo(QStringLiteral("best.pdf"), replace == 1);
    d.w->findChild<QAction*>(QStringLiteral("mprefs"))->trigger();
    QVERIFY2(d.dialogs.allDone(), qPrintable(d.dialogs.report()));
    QCOMPARE(d.dialogs.messages.size(), 1);
    QVERIFY(d.dialogs.shown.filter(QStringLiteral("input|")).last().endsWith(best));
    // A file the user chose to keep is kept whole.
    QCOMPARE(QFileInfo(best).size() > 1, written);
}

void TestReportMenus::printerChoiceWindow() {
    PrintDesk d;
    FixedPrinterCatalog catalog({"Alpha", "Beta"}, "Alpha");
    d.app.printerCatalog = &catalog;
    d.app.printer = CurrentPrinter::atStart(catalog);
    QVERIFY(d.open());
    d.trigger("mchdef");
    frmPrinter* p = d.w->reports().printerWindow();
    QVERIFY(p && p->isVisible());
    QVERIFY(!d.w->isEnabled());
    QCOMPARE(p->windowTitle(), QStringLiteral("Select Zindo Printer"));
    // A window of the main window's, kept with it; and enabled while the main window is not.
    QCOMPARE(p->windowHandle()->transientParent(), d.w->windowHandle());
    QVERIFY(p->isEnabled());
    QListWidget* list = p->List1();
    QCOMPARE(list->count(), 3);
    QCOMPARE(list->item(2)->text(), QStringLiteral("PDF file"));
    // The list taking the focus chooses nothing.
    list->setFocus();
    QVERIFY(p->isVisible());
    QCOMPARE(d.app.printer.name, QStringLiteral("Alpha"));
    // Back from another window, it lists the printers installed now.
    catalog.names = {"Alpha", "Beta", "Delta"};
    QWidget elsewhere;
    elsewhere.show();
    elsewhere.activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(&elsewhere));
    p->activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(p));
    QCOMPARE(list->count(), 4);
    QCOMPARE(list->item(2)->text(), QStringLiteral("Delta"));
    catalog.names = {"Alpha", "Beta"};
    elsewhere.activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(&elsewhere));
    p->activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(p));
    QCOMPARE(list->count(), 3);

    QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, list->visualItemRect(list->item(1)).center());
    QCOMPARE(d.app.printer.name, QStringLiteral("Beta"));
    QCOMPARE(d.dialogs.beeps, 1);
    QVERIFY(!p->isVisible());
    QVERIFY(d.w->isEnabled());

    // Opened again, it lists the printers installed now.
    catalog.names = {"Alpha", "Beta", "Gamma"};
    d.trigger("mchdef");
    QCOMPARE(list->count(), 4);
    QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, list->visualItemRect(list->item(3)).center());
    QVERIFY(d.app.printer.isPdfFile());
    QVERIFY(d.w->isEnabled());
}

void TestReportMenus::printerWindowClosedWithoutAChoice() {
    PrintDesk d;
    FixedPrinterCatalog catalog({"Alpha", "Beta"}, "Alpha");
    d.app.printerCatalog = &catalog;
    d.app.printer = CurrentPrinter::atStart(catalog);
    QVERIFY(d.open());
    d.trigger("mchdef");
    frmPrinter* p = d.w->reports().printerWindow();
    QVERIFY(!d.w->isEnabled());
    // Closed by the window manager (Alt+F4): the main window comes back, the printer stays as it was.
    QVERIFY(p->close());
    QVERIFY(!p->isVisible());
    QVERIFY(d.w->isEnabled());
    QCOMPARE(d.app.printer.name, QStringLiteral("Alpha"));
    QCOMPARE(d.dialogs.beeps, 0);
}

void TestReportMenus::printerChosenWithTheKeyboard() {
    PrintDesk d;
    FixedPrinterCatalog catalog; // no printer: "PDF file" is the one entry
    d.app.printerCatalog = &catalog;
    d.app.printer = CurrentPrinter::atStart(catalog);
    QVERIFY(d.open());
    d.trigger("mchdef");
    frmPrinter* p = d.w->reports().printerWindow();
    QListWidget* list = p->List1();
    list->setFocus();
    list->setCurrentRow(0, QItemSelectionModel::NoUpdate);
    // Enter on the entry with the focus chooses it, also where no arrow key can change the selection.
    QTest::keyClick(list, Qt::Key_Return);
    QVERIFY(!p->isVisible());
    QVERIFY(d.w->isEnabled());
    QVERIFY(d.app.printer.isPdfFile());
    QCOMPARE(d.dialogs.beeps, 1);
}

void TestReportMenus::returnAddressWritesTheSettings() {
    PrintDesk d;
    QVERIFY(d.open());
    d.dialogs.expectInput(QStringLiteral("name"), QStringLiteral("Me Myself"));
    d.dialogs.expectInput(QStringLiteral("first line"), QStringLiteral("2 Home Rd"));
    d.dialogs.expectInput(QStringLiteral("second line"), QString());
    d.dialogs.expectInput(QStringLiteral("third line"), QStringLiteral("Hometown"));
    d.trigger("mchaddr");
    QVERIFY2(d.dialogs.allDone(), qPrintable(d.dialogs.report()));
    QFile ini(d.home.programFolder() + QStringLiteral("/zindo.ini"));
    QVERIFY(ini.open(QIODevice::ReadOnly));
    const QList<QByteArray> lines = ini.readAll().split('\n');
    QCOMPARE(lines.value(0), QByteArray("Me Myself\r"));
    QCOMPARE(lines.value(3), QByteArray("2 Home Rd\r"));
    QCOMPARE(lines.value(4), QByteArray("\r"));
    QCOMPARE(lines.value(5), QByteArray("Hometown\r"));
}

QTEST_MAIN(TestReportMenus)
#include "tst_report_menus.moc"
