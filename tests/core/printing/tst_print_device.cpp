// SPDX-License-Identifier: GPL-3.0-or-later
// The printer output model on the recording device: lines, print zones, the page set-up's blank line, page ends
// that begin a page only when something follows, and a job the printer refuses.
#include "core/printing/print_device.h"
#include "core/printing/prn_setup.h"
#include "core/printing/recording_device.h"
#include "support/recorded_pages.h"

#include <QTest>

// Prints short texts through a fresh RecordingDevice and compares what it recorded with entries
// built by textAt and blankAt, which carry position, font size, weight and text. The path is
// print, printLine or NewPage, then EndDoc, then recordedPage and the counters for jobs and pages.
// No test shares a device with another, so a job or position left open in one cannot reach the
// next. Functions ending in _data supply the rows that the function of the same name fetches.
class TestPrintDevice : public QObject {
    Q_OBJECT
private slots:
    void linesAdvanceByTheirFont();
    void prnSetupTwiceGivesTwoBlankLines();
    void separators_data();
    void separators();
    void lineBreaksInsideAText();
    void pagesBegunOnlyForOutput_data();
    void pagesBegunOnlyForOutput();
    void refusedJobIsAnError();
    void abandonedJobEndsNothing();
    void printedTexts_data();
    void printedTexts();
};

void TestPrintDevice::linesAdvanceByTheirFont() {
    RecordingDevice d;
    // Starting away from the left edge makes the return visible: the second text is expected at x
    // 0, and at y 1 + 0.5 = 1.5.
    d.setCurrentX(2);
    d.setCurrentY(1);
    d.print(QStringLiteral("one"));
    // The first line has already advanced by its own 0.5 cm, so the smaller font counts only from
    // here: 1.5, then 1.9, then 2.3.
    d.setFontSize(8);
    d.print(QStringLiteral("two"));
    // The print before it has already ended its line, so this call takes a whole line of its own
    // at 1.9 instead of ending the line of "two".
    d.printLine();
    d.print(QStringLiteral("three"));
    d.EndDoc();
    // Arial 10: 0.5 cm lines; Arial 8: 0.4 cm. A print line goes back to the left edge.
    QCOMPARE(recordedPage(d, 1), (QStringList{textAt(2, 1, 10, false, "one"), textAt(0, 1.5, 8, false, "two"),
                                              blankAt(0, 1.9, 8, false), textAt(0, 2.3, 8, false, "three")}));
    QCOMPARE(d.jobsEnded, 1);
}

void TestPrintDevice::prnSetupTwiceGivesTwoBlankLines() {
    RecordingDevice d;
    PrnSetup(d, kScaleCentimetres, QStringLiteral("Arial"), 12, true);
    // This call starts at y 0.5, below the first blank line. Its own blank line is 0.6 cm high in
    // the new font, which puts the text at 1.1.
    PrnSetup(d, kScaleCentimetres, QStringLiteral("Arial"), 12, true);
    d.print(QStringLiteral("x"));
    d.EndDoc();
    // The first blank line is in the font in force before (Arial 10), the second in Arial 12 bold.
    QCOMPARE(recordedPage(d, 1),
             (QStringList{blankAt(0, 0, 10, false), blankAt(0, 0.5, 12, true), textAt(0, 1.1, 12, true, "x")}));
    // EndDoc leaves the font in force, so a second job would start with it. That is why the first
    // blank line of a report depends on what was printed before.
    QCOMPARE(d.font(), (PrintFont{QStringLiteral("Arial"), 12, true}));
}

void TestPrintDevice::separators_data() {
    QTest::addColumn<QList<PrintItem>>("items");
    QTest::addColumn<QStringList>("expected");
    // Arial 10: characters of 0.25 cm, zones of 14 of them, 3.5 cm.
    QTest::newRow("semicolon joins") << QList<PrintItem>{PrintItem::joined("ab"), PrintItem{"cd"}}
                                     << QStringList{textAt(1, 0, 10, false, "ab"), textAt(1.5, 0, 10, false, "cd")};
    // "ab" runs from 1 to 1.5 cm, inside the first zone, so one comma leads to the second zone at
    // 3.5.
    QTest::newRow("comma to the next zone")
        << QList<PrintItem>{PrintItem::zones("ab", 1), PrintItem{"cd"}}
        << QStringList{textAt(1, 0, 10, false, "ab"), textAt(3.5, 0, 10, false, "cd")};
    // "Name" ends at 2 cm; the first comma goes to 3.5 and the other two to 7 and 10.5. "Company"
    // ends at 12.25, and its commas go to 14, 17.5 and 21.
    QTest::newRow("three commas skip two more zones")
        << QList<PrintItem>{PrintItem::zones("Name", 3), PrintItem::zones("Company", 3), PrintItem{"#Referrals"}}
        << QStringList{textAt(1, 0, 10, false, "Name"), textAt(10.5, 0, 10, false, "Company"),
                       textAt(21, 0, 10, false, "#Referrals")};
    // Ten characters take 2.5 cm, so the text ends at exactly 3.5. The comma must still move on to
    // 7, or the two texts would touch.
    QTest::newRow("a text that ends on a zone's edge moves to the next")
        << QList<PrintItem>{PrintItem::zones("abcdefghij", 1), PrintItem{"k"}}
        << QStringList{textAt(1, 0, 10, false, "abcdefghij"), textAt(7, 0, 10, false, "k")};
}

void TestPrintDevice::separators() {
    QFETCH(QList<PrintItem>, items);
    QFETCH(QStringList, expected);
    RecordingDevice d;
    // An offset of 1 cm shows that zones are counted from the left edge and not from where the
    // line starts.
    d.setCurrentX(1);
    d.print(items);
    // The last item has no separator after it and so ends the line. This text proves it by landing
    // at x 0, one line down.
    d.print(QStringLiteral("next"));
    d.EndDoc();
    expected << textAt(0, 0.5, 10, false, "next");
    QCOMPARE(recordedPage(d, 1), expected);
}

void TestPrintDevice::lineBreaksInsideAText() {
    RecordingDevice d;
    d.setCurrentX(3);
    // A carriage return with its line feed is one break, as is a line feed alone. Taken as two, it
    // would push "second" from 0.5 down to 1.
    d.print(QStringLiteral("first\r\nsecond\nthird"));
    d.print(QStringLiteral("after"));
    d.EndDoc();
    QCOMPARE(recordedPage(d, 1), (QStringList{textAt(3, 0, 10, false, "first"), textAt(0, 0.5, 10, false, "second"),
                                              textAt(0, 1, 10, false, "third"), textAt(0, 1.5, 10, false, "after")}));
}

void TestPrintDevice::pagesBegunOnlyForOutput_data() {
    QTest::addColumn<bool>("outputAfterBreak");
    QTest::addColumn<bool>("blankLineAfterBreak");
    QTest::addColumn<int>("pages");
    QTest::newRow("page end, then the job ends") << false << false << 1;
    QTest::newRow("page end, then a text") << true << false << 2;
    QTest::newRow("page end, then a blank line") << false << true << 2;
}

void TestPrintDevice::pagesBegunOnlyForOutput() {
    QFETCH(bool, outputAfterBreak);
    QFETCH(bool, blankLineAfterBreak);
    QFETCH(int, pages);
    RecordingDevice d;
    d.setCurrentX(5);
    d.print(QStringLiteral("page one"));
    d.NewPage();
    // The position goes back to the top left at once, although the new page is not begun until
    // something is printed.
    QCOMPARE(d.CurrentX(), 0.0);
    QCOMPARE(d.CurrentY(), 0.0);
    if (outputAfterBreak)
        d.print(QStringLiteral("page two"));
    if (blankLineAfterBreak)
        d.printLine();
    d.EndDoc();
    // Counted after EndDoc, because a page end that is still pending must be dropped there and not
    // turned into an empty sheet.
    QCOMPARE(d.pageCount(), pages);
    if (outputAfterBreak)
        QCOMPARE(recordedPage(d, 2), QStringList{textAt(0, 0, 10, false, "page two")});
}

void TestPrintDevice::refusedJobIsAnError() {
    RecordingDevice d;
    d.print(QStringLiteral("x"));
    // Set once the job is open, so the refusal is met by EndDoc and not by the print before it.
    d.refuseWith = QStringLiteral("The printer is stopped.");
    QVERIFY_THROWS_EXCEPTION(PrintError, d.EndDoc());
    // The refusal must also close the job; otherwise the next print would be added to the refused
    // one.
    QVERIFY(!d.jobOpen());
    QCOMPARE(d.jobsEnded, 0);
    // The next output begins a new job.
    d.print(QStringLiteral("y"));
    // refuseWith is not cleared by the test, so a refusal is expected to hold for one EndDoc only.
    d.EndDoc();
    QCOMPARE(d.jobsEnded, 1);
    // The refused job keeps number 1, so the new one is 2.
    QCOMPARE(d.pages.back().job, 2);
}

void TestPrintDevice::abandonedJobEndsNothing() {
    RecordingDevice d;
    {
        // The scope ends without EndDoc, so leaving the block has to abandon the open job.
        JobScope job(d);
        d.print(QStringLiteral("half a report"));
    }
    QVERIFY(!d.jobOpen());
    QCOMPARE(d.jobsAbandoned, 1);
    QCOMPARE(d.jobsEnded, 0);
    {
        // Here EndDoc comes first, and leaving the scope must then do nothing: the count of
        // abandoned jobs stays at 1.
        JobScope job(d);
        d.print(QStringLiteral("a whole report"));
        d.EndDoc();
    }
    QCOMPARE(d.jobsAbandoned, 1);
    QCOMPARE(d.jobsEnded, 1);
}

void TestPrintDevice::printedTexts_data() {
    QTest::addColumn<QString>("result");
    QTest::addColumn<QString>("expected");
    // A number that is not negative has a blank where the minus sign would stand, and a blank
    // follows the number in either case.
    QTest::newRow("number 12") << PrintText::number(12) << " 12 ";
    QTest::newRow("number 0") << PrintText::number(0) << " 0 ";
    QTest::newRow("negative number") << PrintText::number(-3) << "-3 ";
    QTest::newRow("rtrim keeps the left") << PrintText::rtrim("  Ann  ") << "  Ann";
    QTest::newRow("ltrim keeps the right") << PrintText::ltrim("  Lee  ") << "Lee  ";
    QTest::newRow("trim") << PrintText::trim("  Ann Lee  ") << "Ann Lee";
    // Trimming with QString::trimmed would fail this row, as it removes tabs too.
    QTest::newRow("trim removes blanks only") << PrintText::trim("\tAnn ") << "\tAnn";
    QTest::newRow("trim of blanks only") << PrintText::trim("   ") << "";
}

void TestPrintDevice::printedTexts() {
    QFETCH(QString, result);
    QFETCH(QString, expected);
    QCOMPARE(result, expected);
}

// Runs on a QCoreApplication, so the tests need no display.
QTEST_GUILESS_MAIN(TestPrintDevice)
#include "tst_print_device.moc"
