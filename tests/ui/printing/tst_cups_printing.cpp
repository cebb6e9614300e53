// SPDX-License-Identifier: GPL-3.0-or-later
// Printing through the real print service: a CUPS server of the test's own with three PDF queues. The printer
// choice lists them in the order the system lists them, the system's default is the current printer at start,
// the telephone list printed on a chosen queue comes out as a PDF whose text reads back, and a queue that
// refuses jobs, a stopped one and a print service that is gone are told in plain words. Skipped, with the
// reason, where cupsd cannot start (not root, not installed).
#include "core/printing/current_printer.h"
#include "support/label_grid.h"
#include "support/pdf_words.h"
#include "support/people_fixture.h"
#include "support/private_cups.h"
#include "ui/main_window/desk.h"
#include "ui/printing/frm_printer.h"
#include "ui/printing/report_actions.h"
#include "ui/printing/system_printer_catalog.h"

#include <QAction>
#include <QDir>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QListWidget>
#include <QPageLayout>
#include <QPrinter>
#include <QPrinterInfo>
#include <QRegularExpression>
#include <QTest>

namespace {
const QStringList kQueues{"Zulu-Office", "Alpha-Lab", "Mike-Desk"};
} // namespace

class TestCupsPrinting : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void queuesInTheSystemsOrder();
    void telephoneListThroughAQueue();
    void envelopeThroughAQueue();
    void labelsThroughAQueue();
    void troubleIsTold_data();
    void troubleIsTold();
    void serviceGoneIsTold();

private:
    // A main window on three people, with the system's printers, the given queue chosen in frmPrinter.
    bool openDesk(Desk& d, const QString& queue);
    // Waits until the queue has no job left; false after 30 s.
    bool jobsDone();

    std::unique_ptr<PrivateCups> m_cups;
    SystemPrinterCatalog m_system;
};

void TestCupsPrinting::initTestCase() {
    m_cups = std::make_unique<PrivateCups>();
    const QString why = m_cups->start();
    if (!why.isEmpty())
        QSKIP(qPrintable(QStringLiteral("no private CUPS server: ") + why));
    for (const QString& q : kQueues)
        QVERIFY2(m_cups->addPdfQueue(q).isEmpty(), qPrintable(m_cups->addPdfQueue(q)));
    QVERIFY(m_cups->run(QStringLiteral("lpadmin"), {QStringLiteral("-d"), QStringLiteral("Mike-Desk")}));
}

bool TestCupsPrinting::openDesk(Desk& d, const QString& queue) {
    {
        DataConnection c = d.conn();
        addPerson(
            c, {{Col::FIRST_NAME, "Ann"}, {Col::LAST_NAME, "Lee"}, {Col::COMPANY, "Acme"}, {Col::PHONE, "555-1234"}});
        addPerson(c, {{Col::FIRST_NAME, "Bob"}, {Col::LAST_NAME, "Ray"}, {Col::HOME_PHONE, "555-9876"}});
        addPerson(c, {{Col::FIRST_NAME, "Cy"}, {Col::LAST_NAME, "Day"}});
    }
    d.app.printerCatalog = &m_system;
    d.app.printer = CurrentPrinter::atStart(m_system);
    if (!d.open())
        return false;
    d.w->findChild<QAction*>(QStringLiteral("mchdef"))->trigger();
    QListWidget* list = d.w->reports().printerWindow()->List1();
    const QList<QListWidgetItem*> found = list->findItems(queue, Qt::MatchExactly);
    if (found.size() != 1)
        return false;
    QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, list->visualItemRect(found.first()).center());
    return d.app.printer.name == queue && d.w->isEnabled();
}

bool TestCupsPrinting::jobsDone() {
    QElapsedTimer t;
    t.start();
    while (t.elapsed() < 30000) {
        QString jobs;
        if (m_cups->run(QStringLiteral("lpstat"), {QStringLiteral("-o")}, &jobs) && jobs.trimmed().isEmpty())
            return true;
        QTest::qWait(50);
    }
    return false;
}

void TestCupsPrinting::queuesInTheSystemsOrder() {
    QString listed;
    QVERIFY(m_cups->run(QStringLiteral("lpstat"), {QStringLiteral("-e")}, &listed));
    const QStringList systemOrder = listed.split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    QCOMPARE(systemOrder.size(), 3);
    QVERIFY2(systemOrder != kQueues, "the queues were added in the order the system lists them");

    Desk d;
    d.app.printerCatalog = &m_system;
    d.app.printer = CurrentPrinter::atStart(m_system);
    // The system's default printer is the current printer at start.
    QCOMPARE(d.app.printer.name, QStringLiteral("Mike-Desk"));
    QVERIFY(d.open());
    d.w->findChild<QAction*>(QStringLiteral("mchdef"))->trigger();
    QListWidget* list = d.w->reports().printerWindow()->List1();
    QStringList shown;
    for (int i = 0; i < list->count(); ++i)
        shown << list->item(i)->text();
    QCOMPARE(shown, systemOrder + QStringList{"PDF file"});
    QCOMPARE(d.app.settings.PrinterCount, 3);
}

void TestCupsPrinting::telephoneListThroughAQueue() {
    Desk d;
    QVERIFY(openDesk(d, QStringLiteral("Alpha-Lab")));
    QCOMPARE(d.dialogs.beeps, 1);
    d.w->findChild<QAction*>(QStringLiteral("mprntele"))->trigger();
    QVERIFY2(d.dialogs.messages.isEmpty(), qPrintable(d.dialogs.messages.join(" / ")));
    QVERIFY2(jobsDone(), qPrintable(m_cups->log()));
    const QString out = m_cups->outputFile(QStringLiteral("Alpha-Lab"));
    QVERIFY2(QFileInfo(out).size() > 0, qPrintable(m_cups->log()));
    const PdfText text = readPdfWords(out);
    QVERIFY2(text.error.isEmpty(), qPrintable(text.error));
    QCOMPARE(text.pages.size(), 1);
    // The words where the list puts them, in person order, relative to the heading's "Name:" (the printer's own margins
    // may differ from a PDF file's).
    const PdfWord* name = text.find(1, QStringLiteral("Name:"));
    QVERIFY2(name, qPrintable(text.pageText(1)));
    for (const auto& [word, x, y] : {std::tuple{"Organization", 4.0, 0.5},
                                     {"Work", 10.0, 0.5},
                                     {"Home", 13.0, 0.5},
                                     {"Cy", 0.5, 1.0},
                                     {"Ann", 0.5, 1.5},
                                     {"Acme", 4.0, 1.5},
                                     {"555-1234", 10.0, 1.5},
                                     {"Bob", 0.5, 2.0},
                                     {"555-9876", 13.0, 2.0}}) {
        const PdfWord* w = text.find(1, QLatin1String(word));
        QVERIFY2(w, word);
        QVERIFY2(std::abs(w->left - name->left - (x - 0.5)) < 0.1,
                 qPrintable(QStringLiteral("%1 at %2").arg(word).arg(w->left - name->left)));
        QVERIFY2(std::abs(w->top - name->top - (y - 0.5)) < 0.1,
                 qPrintable(QStringLiteral("%1 at %2 down").arg(word).arg(w->top - name->top)));
    }
    // The job was handed over and its file of ours removed.
    QVERIFY(QDir::temp().entryList({QStringLiteral("zindo-job-*")}).isEmpty());
}

void TestCupsPrinting::envelopeThroughAQueue() {
    Desk d;
    QVERIFY(openDesk(d, QStringLiteral("Zulu-Office")));
    // The envelope goes to the printer on No. 10 envelope paper, the next report on US Letter again.
    for (const auto& [action, widthPt, heightPt, word] :
         {std::tuple{"mprnenv", 297, 684, "Day"}, {"mprntele", 612, 792, "Organization"}}) {
        d.w->findChild<QAction*>(QLatin1String(action))->trigger();
        QVERIFY2(d.dialogs.messages.isEmpty(), qPrintable(d.dialogs.messages.join(" / ")));
        QVERIFY2(jobsDone(), qPrintable(m_cups->log()));
        const PdfText text = readPdfWords(m_cups->outputFile(QStringLiteral("Zulu-Office")));
        QVERIFY2(text.error.isEmpty(), qPrintable(text.error));
        QCOMPARE(text.pages.size(), 1);
        const PdfPage& page = text.pages.first();
        QVERIFY2(std::abs(std::min(page.widthPt, page.heightPt) - widthPt) < 1 &&
                     std::abs(std::max(page.widthPt, page.heightPt) - heightPt) < 1,
                 qPrintable(QStringLiteral("%1: %2 x %3 points").arg(action).arg(page.widthPt).arg(page.heightPt)));
        QVERIFY2(text.find(1, QLatin1String(word)), qPrintable(text.pageText(1)));
    }
}

// The queue's driver leaves half an inch at the top of US Letter, where a PDF file leaves a quarter: the labels
// land on the sheet's grid all the same, each block inside its own label.
void TestCupsPrinting::labelsThroughAQueue() {
    QPrinter native(QPrinterInfo::printerInfo(QStringLiteral("Zulu-Office")), QPrinter::HighResolution);
    native.setPageSize(QPageSize(QPageSize::Letter));
    QCOMPARE(qRound(native.pageLayout().margins(QPageLayout::Point).top()), 36);
    Desk d;
    {
        DataConnection c = d.conn();
        for (int i = 0; i < 31; ++i)
            addPerson(c, {{Col::FIRST_NAME, QStringLiteral("F%1").arg(i)},
                          {Col::LAST_NAME, QStringLiteral("L%1").arg(i, 3, 10, QLatin1Char('0'))},
                          {Col::COMPANY, QStringLiteral("C%1").arg(i)},
                          {Col::ADDR, QStringLiteral("%1 Long Meadow Street").arg(i)},
                          {Col::CITY, QStringLiteral("City%1").arg(i)},
                          {Col::STATE, QStringLiteral("ST")},
                          {Col::ZIP, QStringLiteral("Z%1").arg(i)}});
    }
    QVERIFY(openDesk(d, QStringLiteral("Zulu-Office")));
    d.w->findChild<QAction*>(QStringLiteral("mlabs"))->trigger();
    QCOMPARE(d.dialogs.messages, QStringList{"Load Avery 5160 labels in printer"});
    QVERIFY2(jobsDone(), qPrintable(m_cups->log()));
    const PdfText text = readPdfWords(m_cups->outputFile(QStringLiteral("Zulu-Office")));
    QVERIFY2(text.error.isEmpty(), qPrintable(text.error));
    QCOMPARE(text.pages.size(), 2);
    QVERIFY2(LabelGrid::wordOutsideTheCells(text).isEmpty(), qPrintable(LabelGrid::wordOutsideTheCells(text)));
    // Person n comes after "Day" (Cy Day) in person order: its first and last lines are on label n + 1.
    static const QRegularExpression numbered(QStringLiteral("^(C|City|Z)(\\d+),?$"));
    int checked = 0;
    for (const PdfWord& w : text.words)
        if (const QRegularExpressionMatch m = numbered.match(w.text); m.hasMatch()) {
            QCOMPARE(LabelGrid::cellOf(w), (m.captured(2).toInt() + 1) % 30);
            ++checked;
        }
    QCOMPARE(checked, 3 * 31);
}

void TestCupsPrinting::troubleIsTold_data() {
    QTest::addColumn<QString>("stop");
    QTest::addColumn<QString>("start");
    QTest::addColumn<QString>("told");
    QTest::newRow("queue refuses jobs") << "cupsreject"
                                        << "cupsaccept"
                                        << "Nothing was printed: the printer Mike-Desk did not take the job";
    QTest::newRow("printer stopped") << "cupsdisable"
                                     << "cupsenable"
                                     << "The printer Mike-Desk is stopped";
}

void TestCupsPrinting::troubleIsTold() {
    QFETCH(QString, stop);
    QFETCH(QString, start);
    QFETCH(QString, told);
    Desk d;
    QVERIFY(openDesk(d, QStringLiteral("Mike-Desk")));
    QVERIFY(m_cups->run(stop, {QStringLiteral("Mike-Desk")}));
    d.w->findChild<QAction*>(QStringLiteral("mprntele"))->trigger();
    m_cups->run(QStringLiteral("cancel"), {QStringLiteral("-a"), QStringLiteral("Mike-Desk")});
    QVERIFY(m_cups->run(start, {QStringLiteral("Mike-Desk")}));
    QCOMPARE(d.dialogs.messages.size(), 1);
    QVERIFY2(d.dialogs.messages.first().startsWith(told), qPrintable(d.dialogs.messages.first()));
}

void TestCupsPrinting::serviceGoneIsTold() {
    Desk d;
    QVERIFY(openDesk(d, QStringLiteral("Zulu-Office")));
    m_cups->stop();
    d.w->findChild<QAction*>(QStringLiteral("mprntele"))->trigger();
    QCOMPARE(d.dialogs.messages.size(), 1);
    QVERIFY2(d.dialogs.messages.first().startsWith(QStringLiteral("Nothing was printed")),
             qPrintable(d.dialogs.messages.first()));
}

QTEST_MAIN(TestCupsPrinting)
#include "tst_cups_printing.moc"
