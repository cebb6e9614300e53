// SPDX-License-Identifier: GPL-3.0-or-later
// The current printer at start and its choice by slot: the installed printers in the system's order, then
// "PDF file"; the beep, the error of a slot whose printer has gone, and the current printer kept.
#include "core/app/app_settings.h"
#include "core/printing/current_printer.h"
#include "core/printing/printer_choice.h"
#include "support/fixed_printer_catalog.h"
#include "support/scripted_dialogs.h"

#include <QTest>

// Checks how a printer is picked from a fixed catalog, with scripted dialogs that count beeps and
// collect messages. LoadPrinterNames copies the catalog's names into AppSettings, numbered from 1,
// and listCLICK turns a slot of that list into the current printer. The list has to be loaded
// before a slot is clicked, and the catalog may change between the two steps. An empty printer
// name stands for the PDF file, whose slot is the one after the last printer.
class TestPrinterChoice : public QObject {
    Q_OBJECT
private slots:
    void currentAtStart_data();
    void currentAtStart();
    void listsPrintersThenPdfFile();
    void choose_data();
    void choose();
    void printerGoneSinceListed();
    void listedAgainAfterChange();
    void moreThanTenPrinters();
};

void TestPrinterChoice::currentAtStart_data() {
    QTest::addColumn<QStringList>("installed");
    QTest::addColumn<QString>("systemDefault");
    QTest::addColumn<QString>("current"); // empty: a PDF file
    QTest::newRow("the system's default") << QStringList{"A", "B"} << "B"
                                          << "B";
    QTest::newRow("no printer installed") << QStringList{} << ""
                                          << "";
    QTest::newRow("printers but no default") << QStringList{"A"} << ""
                                             << "";
    // A default counts only if it is among the installed names; otherwise the start falls back to
    // the PDF file, as it does with no default.
    QTest::newRow("a default that is not installed") << QStringList{"A"} << "Gone"
                                                     << "";
}

void TestPrinterChoice::currentAtStart() {
    QFETCH(QStringList, installed);
    QFETCH(QString, systemDefault);
    QFETCH(QString, current);
    const FixedPrinterCatalog catalog(installed, systemDefault);
    const CurrentPrinter p = CurrentPrinter::atStart(catalog);
    QCOMPARE(p.name, current);
    QCOMPARE(p.isPdfFile(), current.isEmpty());
}

void TestPrinterChoice::listsPrintersThenPdfFile() {
    AppSettings s;
    ScriptedDialogs dialogs;
    CurrentPrinter current;
    const FixedPrinterCatalog catalog({"A", "B", "C"});
    PrinterChoice choice(s, catalog, current, dialogs);
    choice.LoadPrinterNames();
    QCOMPARE(s.PrinterCount, 3);
    // The names are kept from key 1, so that a slot number can be used as the key without a shift.
    QCOMPARE(s.PrinterNames.value(1), QStringLiteral("A"));
    QCOMPARE(s.PrinterNames.value(3), QStringLiteral("C"));
    QCOMPARE(choice.entries(), (QStringList{"A", "B", "C", "PDF file"}));

    const FixedPrinterCatalog none;
    // It shares the settings with the first choice, so its load has to replace the count of 3 left
    // there by 0.
    PrinterChoice empty(s, none, current, dialogs);
    empty.LoadPrinterNames();
    QCOMPARE(s.PrinterCount, 0);
    QCOMPARE(empty.entries(), QStringList{"PDF file"});
}

void TestPrinterChoice::choose_data() {
    QTest::addColumn<QStringList>("installed");
    QTest::addColumn<int>("slot");
    QTest::addColumn<QString>("current"); // after the choice; "=" for unchanged
    QTest::addColumn<QString>("error");
    QTest::newRow("B of A, B, C") << QStringList{"A", "B", "C"} << 2 << "B"
                                  << "";
    // Three printers take slots 1 to 3, so the PDF file is slot 4. With no printer, as in the next
    // row, it is slot 1.
    QTest::newRow("PDF file after the printers") << QStringList{"A", "B", "C"} << 4 << ""
                                                 << "";
    QTest::newRow("PDF file with no printer") << QStringList{} << 1 << ""
                                              << "";
    // Both slots carry the same name, and the name is what the current printer keeps, so slot 2
    // gives "Dup" as slot 1 would.
    QTest::newRow("same name twice: the first") << QStringList{"Dup", "Dup"} << 2 << "Dup"
                                                << "";
    // With one printer the valid slots are 1 and 2; the message carries the slot number as it was
    // clicked.
    QTest::newRow("slot 10 beyond the list") << QStringList{"A"} << 10 << "="
                                             << "PRINTER SELECTION ERROR:10";
    QTest::newRow("slot 0") << QStringList{"A"} << 0 << "="
                            << "PRINTER SELECTION ERROR:0";
}

void TestPrinterChoice::choose() {
    QFETCH(QStringList, installed);
    QFETCH(int, slot);
    QFETCH(QString, current);
    QFETCH(QString, error);
    AppSettings s;
    ScriptedDialogs dialogs;
    CurrentPrinter printer;
    // A name that is in no row's list, so an unchanged printer can be told from a chosen one.
    printer.name = QStringLiteral("Before");
    const FixedPrinterCatalog catalog(installed);
    PrinterChoice choice(s, catalog, printer, dialogs);
    choice.LoadPrinterNames();
    choice.listCLICK(slot);
    // The mark "=" is needed because an empty text already means the PDF file.
    QCOMPARE(printer.name, current == "=" ? QStringLiteral("Before") : current);
    // Success gives one beep and no message, failure one message and no beep.
    QCOMPARE(dialogs.beeps, error.isEmpty() ? 1 : 0);
    QCOMPARE(dialogs.messages, error.isEmpty() ? QStringList{} : QStringList{error});
    if (!error.isEmpty())
        QCOMPARE(dialogs.messageTitles, QStringList{"Zindo"});
}

void TestPrinterChoice::printerGoneSinceListed() {
    AppSettings s;
    ScriptedDialogs dialogs;
    CurrentPrinter printer;
    printer.name = QStringLiteral("A");
    FixedPrinterCatalog catalog({"A", "B", "C"});
    PrinterChoice choice(s, catalog, printer, dialogs);
    choice.LoadPrinterNames();
    // The loaded list still has B in slot 2, while the catalog now has C in second place. The
    // click must fail on the missing name and not pick C by its position.
    catalog.names = {"A", "C"};
    choice.listCLICK(2);
    QCOMPARE(dialogs.messages, QStringList{"PRINTER SELECTION ERROR:2"});
    // A failed choice leaves the printer that was current before the click.
    QCOMPARE(printer.name, QStringLiteral("A"));
    QCOMPARE(dialogs.beeps, 0);
}

void TestPrinterChoice::listedAgainAfterChange() {
    AppSettings s;
    ScriptedDialogs dialogs;
    CurrentPrinter printer;
    FixedPrinterCatalog catalog({"A"});
    PrinterChoice choice(s, catalog, printer, dialogs);
    choice.LoadPrinterNames();
    catalog.names = {"A", "New"};
    // The second load replaces the first list. Slot 2 was the PDF file until now and becomes
    // "New", so a slot number holds only for the list last loaded.
    choice.LoadPrinterNames();
    QCOMPARE(choice.entries(), (QStringList{"A", "New", "PDF file"}));
    choice.listCLICK(2);
    QCOMPARE(printer.name, QStringLiteral("New"));
}

void TestPrinterChoice::moreThanTenPrinters() {
    QStringList many;
    // Padding to two digits gives P01 to P12, so the last name is "P12".
    for (int i = 1; i <= 12; ++i)
        many << QStringLiteral("P%1").arg(i, 2, 10, QLatin1Char('0'));
    AppSettings s;
    ScriptedDialogs dialogs;
    CurrentPrinter printer;
    const FixedPrinterCatalog catalog(many);
    PrinterChoice choice(s, catalog, printer, dialogs);
    choice.LoadPrinterNames();
    // The order and the numbering from 1 go on past ten.
    QCOMPARE(s.PrinterCount, 12);
    choice.listCLICK(12);
    QCOMPARE(printer.name, QStringLiteral("P12"));
    // One past the twelve printers is the PDF file, as with a short list.
    choice.listCLICK(13);
    QVERIFY(printer.isPdfFile());
}

QTEST_GUILESS_MAIN(TestPrinterChoice)
#include "tst_printer_choice.moc"
