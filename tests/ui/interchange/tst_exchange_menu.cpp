// SPDX-License-Identifier: GPL-3.0-or-later
// The Data menu's exchange entries on the main window: a vCard export and its import again (an update, no
// doubles), the spreadsheet import through the mapping window and the duplicate question with "the same for all",
// the program's own files refused as a target, and what of a file did not read as expected told with its line.
#include "../main_window/desk.h"

#include "core/db/person_statements.h"
#include "ui/interchange/frm_duplicate.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDialog>
#include <QLabel>
#include <QProgressDialog>
#include <QPushButton>
#include <QStringEncoder>
#include <QTableWidget>
#include <QTemporaryDir>
#include <QTimer>

namespace {
// Answers the modal windows of the import as they come up, as a user would.
struct ModalUser {
    QTimer timer;
    QStringList seen;
    std::function<void(QDialog*)> onMap, onDuplicate;
    ModalUser() {
        timer.setInterval(10);
        QObject::connect(&timer, &QTimer::timeout, [this] {
            auto* d = qobject_cast<QDialog*>(QApplication::activeModalWidget());
            if (!d || !d->isVisible())
                return;
            seen << d->objectName();
            if (d->objectName() == QLatin1String("frmMapColumns") && onMap)
                onMap(d);
            else if (d->objectName() == QLatin1String("frmDuplicate") && onDuplicate)
                onDuplicate(d);
            else
                d->reject();
        });
        timer.start();
    }
};

void click(QDialog* d, const char* name) {
    QPushButton* b = d->findChild<QPushButton*>(QLatin1String(name));
    QVERIFY2(b, name);
    b->click();
}

bool writeBytes(const QString& path, const QByteArray& bytes) {
    QFile f(path);
    return f.open(QIODevice::WriteOnly | QIODevice::Truncate) && f.write(bytes) == bytes.size();
}
} // namespace

class TestExchangeMenu : public QObject {
    Q_OBJECT
private slots:
    void vcardOutAndInAgain();
    void spreadsheetThroughTheWindows();
    void unicodeTextThroughTheWindow();
    void sameCardThriceAskedOnce();
    void ownFilesRefused();
    void longValuesAskedBeforeTheProgress();
    void valuesShownAsTheyAre();
    void fileProblemsTold_data();
    void fileProblemsTold();
};

void TestExchangeMenu::vcardOutAndInAgain() {
    Desk d;
    {
        DataConnection c = d.conn();
        PersonStatements people(c);
        PersonRecord ann, bob;
        ann[Col::FIRST_NAME] = "Ann";
        ann[Col::LAST_NAME] = "Lee";
        const qint64 annId = people.insert(columnBit(Col::FIRST_NAME) | columnBit(Col::LAST_NAME), ann);
        bob[Col::FIRST_NAME] = "Bob";
        bob[Col::LAST_NAME] = "Ames";
        bob[Col::REFERRED] = annId;
        people.insert(columnBit(Col::FIRST_NAME) | columnBit(Col::LAST_NAME) | columnBit(Col::REFERRED), bob);
    }
    QVERIFY(d.open());
    QTemporaryDir dir;
    const QString vcf = dir.filePath("people"); // the extension is added
    d.dialogs.expectChoice("Which vCard version?", "vCard 3.0");
    d.dialogs.expectInput("Export vCard file", vcf);
    d.w->findChild<QAction*>("mvcfexport")->trigger();
    QVERIFY2(d.dialogs.allDone(), qPrintable(d.dialogs.report()));
    QFile file(vcf + ".vcf");
    QVERIFY(file.open(QIODevice::ReadOnly));
    const QByteArray bytes = file.readAll();
    QCOMPARE(bytes.count("BEGIN:VCARD"), 2);
    QVERIFY(bytes.contains("VERSION:3.0"));
    QVERIFY(bytes.contains("X-ZINDO-REFERRED-BY:urn:uuid:"));

    // In again: both known by their UIDs, updated, nobody doubled, no duplicate question.
    ModalUser user;
    d.dialogs.expectInput("Import vCard file", vcf + ".vcf");
    d.w->findChild<QAction*>("mvcfimport")->trigger();
    QVERIFY2(d.dialogs.allDone(), qPrintable(d.dialogs.report()));
    QCOMPARE(user.seen, QStringList{});
    QCOMPARE(d.dialogs.messages.last(),
             QString("0 people were added, 2 updated and 0 skipped.\r1 referrals were linked."));
    QCOMPARE(d.stored("SELECT count(*) FROM Data"), 2);
}

void TestExchangeMenu::spreadsheetThroughTheWindows() {
    Desk d;
    {
        DataConnection c = d.conn();
        PersonStatements people(c);
        PersonRecord ann;
        ann[Col::FIRST_NAME] = "Ann";
        ann[Col::LAST_NAME] = "Lee";
        ann[Col::E_MAIL] = "ann@example.com";
        people.insert(columnBit(Col::FIRST_NAME) | columnBit(Col::LAST_NAME) | columnBit(Col::E_MAIL), ann);
    }
    QVERIFY(d.open());
    QTemporaryDir dir;
    const QString csv = dir.filePath("sheet.csv");
    // Semicolons, and a column whose header says nothing: the user maps it to the referrer's name.
    QVERIFY(writeBytes(csv, "Given Name;Family Name;E-mail Address;Who sent them\r\n"
                            "Ann;Lee;ANN@example.com;\r\n"
                            "Cy;Bell;cy@example.com;Ann Lee\r\n"));
    ModalUser user;
    QStringList guessedCaptions;
    user.onMap = [&](QDialog* w) {
        QVERIFY(w->findChild<QTableWidget*>("MapTable"));
        QCOMPARE(w->findChild<QComboBox*>("MapSeparator")->currentText(), QString("Semicolon"));
        QCOMPARE(w->findChild<QComboBox*>("MapEncoding")->currentText(), QString("UTF-8"));
        for (int i = 0; i < 4; ++i)
            guessedCaptions << w->findChild<QComboBox*>(QString("MapColumn_%1").arg(i))->currentText();
        w->findChild<QComboBox*>("MapColumn_3")->setCurrentText("Referred by (name)");
        click(w, "MapOK");
    };
    user.onDuplicate = [&](QDialog* w) {
        w->findChild<QCheckBox*>("DupSameForAll")->setChecked(true);
        click(w, "DupUpdate");
    };
    d.dialogs.expectInput("Import from a spreadsheet", csv);
    d.w->findChild<QAction*>("mcsvimport")->trigger();
    QVERIFY2(d.dialogs.allDone(), qPrintable(d.dialogs.report()));
    QCOMPARE(guessedCaptions, (QStringList{"First name", "Last name", "E-mail", "leave out"}));
    QCOMPARE(user.seen, (QStringList{"frmMapColumns", "frmDuplicate"}));
    QCOMPARE(d.dialogs.messages.last(),
             QString("1 people were added, 1 updated and 0 skipped.\r1 referrals were linked."));
    QCOMPARE(d.stored("SELECT count(*) FROM Data"), 2);
    QCOMPARE(d.stored("SELECT count(*) FROM Data p JOIN Data r ON r.ID = p.REFERRED WHERE p.LAST_NAME = 'Bell' AND "
                      "r.LAST_NAME = 'Lee'"),
             1);
}

// A sheet saved as "Unicode text" (UTF-16 with its mark, tabs, CR LF): the window guesses it and shows it as
// written, a change of the encoding shows the file read otherwise, and the people come in as they were, without
// the empty row a spreadsheet program writes.
void TestExchangeMenu::unicodeTextThroughTheWindow() {
    Desk d;
    QVERIFY(d.open());
    QTemporaryDir dir;
    const QString sheet = dir.filePath("sheet.txt");
    QStringEncoder utf16(QStringConverter::Utf16LE, QStringConverter::Flag::WriteBom);
    QVERIFY(writeBytes(sheet, utf16(QString::fromUtf8("First Name\tLast Name\tE-mail Address\r\n"
                                                      "Jürgen\tMüller\tj@example.com\r\n\t\t\r\nZoë\tŁucja\t\r\n"))));
    ModalUser user;
    QStringList shown;
    user.onMap = [&](QDialog* w) {
        auto* encoding = w->findChild<QComboBox*>("MapEncoding");
        auto* table = w->findChild<QTableWidget*>("MapTable");
        shown << encoding->currentText() << w->findChild<QComboBox*>("MapSeparator")->currentText()
              << table->item(1, 0)->text() << w->findChild<QComboBox*>("MapColumn_1")->currentText();
        encoding->setCurrentText("Windows (code page 1252)");
        shown << table->horizontalHeaderItem(0)->text();
        encoding->setCurrentText("Unicode text (UTF-16)");
        shown << table->item(3, 1)->text(); // below the empty row
        click(w, "MapOK");
    };
    d.dialogs.expectInput("Import from a spreadsheet", sheet);
    d.w->findChild<QAction*>("mcsvimport")->trigger();
    QVERIFY2(d.dialogs.allDone(), qPrintable(d.dialogs.report()));
    // Read a byte at a time, the mark of the file is two letters of its first name.
    QCOMPARE(shown, (QStringList{"Unicode text (UTF-16)", "Tab", QString::fromUtf8("Jürgen"), "Last name",
                                 QString::fromUtf8("ÿþFirst Name"), QString::fromUtf8("Łucja")}));
    QCOMPARE(d.dialogs.messages.last(), QString("2 people were added, 0 updated and 0 skipped."));
    QCOMPARE(d.stored("SELECT count(*) FROM Data"), 2);
    QCOMPARE(d.stored("SELECT count(*) FROM Data WHERE FIRST_NAME = 'Jürgen' AND LAST_NAME = 'Müller' AND "
                      "E_MAIL = 'j@example.com'"),
             1);
}

// A vCard file that holds one person three times: the second is asked about as the first's double, and "the same
// for all" answers for the third.
void TestExchangeMenu::sameCardThriceAskedOnce() {
    Desk d;
    QVERIFY(d.open());
    QTemporaryDir dir;
    const QString vcf = dir.filePath("cards.vcf");
    QByteArray cards;
    for (const char* city : {"Austin", "Boston", "Chicago"})
        cards += QByteArray("BEGIN:VCARD\r\nVERSION:3.0\r\nN:Lee;Ann;;;\r\nFN:Ann Lee\r\nADR;TYPE=WORK:;;;") + city +
                 ";;;\r\nTEL;TYPE=WORK:(555) 123-4567\r\nEND:VCARD\r\n";
    QVERIFY(writeBytes(vcf, cards));
    ModalUser user;
    user.onDuplicate = [&](QDialog* w) {
        w->findChild<QCheckBox*>("DupSameForAll")->setChecked(true);
        click(w, "DupKeepBoth");
    };
    d.dialogs.expectInput("Import vCard file", vcf);
    d.w->findChild<QAction*>("mvcfimport")->trigger();
    QVERIFY2(d.dialogs.allDone(), qPrintable(d.dialogs.report()));
    QCOMPARE(user.seen, QStringList{"frmDuplicate"});
    QCOMPARE(d.dialogs.messages.last(), QString("3 people were added, 0 updated and 0 skipped."));
    QCOMPARE(d.stored("SELECT count(*) FROM Data WHERE LAST_NAME = 'Lee'"), 3);
}

void TestExchangeMenu::fileProblemsTold_data() {
    QTest::addColumn<bool>("vcard");
    QTest::addColumn<QByteArray>("file");
    QTest::addColumn<QString>("told");
    QTest::newRow("a card inside a card")
        << true
        << QByteArray("BEGIN:VCARD\r\nVERSION:2.1\r\nN:Lee;Ann\r\nAGENT:\r\nBEGIN:VCARD\r\nN:Agent;Bob\r\nEND:VCARD\r\n"
                      "END:VCARD\r\n")
        << "2 people were added, 0 updated and 0 skipped.\rNot all of the file read as expected: line 5: a card "
           "begins inside the card of line 1; it is read as a card of its own.";
    QTest::newRow("a quote never closed")
        << false << QByteArray("First Name,Last Name\r\n\"Ann,Lee\r\nBob,Ames\r\n")
        << "2 people were added, 0 updated and 0 skipped.\rNot all of the file read as expected: line 2: the value "
           "\"Ann begins with a quote that is never closed, which was read as a character of it.";
}

// What of a file did not read as expected is told with its line at the end of the import, and nobody is lost.
void TestExchangeMenu::fileProblemsTold() {
    QFETCH(bool, vcard);
    QFETCH(QByteArray, file);
    QFETCH(QString, told);
    Desk d;
    QVERIFY(d.open());
    QTemporaryDir dir;
    const QString name = dir.filePath(vcard ? "cards.vcf" : "sheet.csv");
    QVERIFY(writeBytes(name, file));
    ModalUser user;
    user.onMap = [&](QDialog* w) { click(w, "MapOK"); };
    d.dialogs.expectInput(vcard ? "Import vCard file" : "Import from a spreadsheet", name);
    d.w->findChild<QAction*>(vcard ? "mvcfimport" : "mcsvimport")->trigger();
    QVERIFY2(d.dialogs.allDone(), qPrintable(d.dialogs.report()));
    QCOMPARE(d.dialogs.messages.last(), told);
    QCOMPARE(d.stored("SELECT count(*) FROM Data"), 2);
}

void TestExchangeMenu::ownFilesRefused() {
    Desk d;
    QVERIFY(d.open());
    d.dialogs.expectInput("Export for a spreadsheet", d.app.dataFile());
    d.dialogs.expectInputCancelled("Export for a spreadsheet");
    const QByteArray before = [&] {
        QFile f(d.app.dataFile());
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }();
    d.w->findChild<QAction*>("mcsvexport")->trigger();
    QVERIFY2(d.dialogs.allDone(), qPrintable(d.dialogs.report()));
    QVERIFY(!d.dialogs.messages.isEmpty());
    QFile f(d.app.dataFile());
    QVERIFY(f.open(QIODevice::ReadOnly));
    QCOMPARE(f.readAll(), before);
}

// The question about values too long comes up before the progress window, which would cover it.
void TestExchangeMenu::longValuesAskedBeforeTheProgress() {
    Desk d;
    QVERIFY(d.open());
    QTemporaryDir dir;
    const QString csv = dir.filePath("sheet.csv");
    QVERIFY(writeBytes(csv, "First Name,Last Name,ZIP\r\nAnn,Lee,1234567890123456\r\n"));
    ModalUser user;
    user.onMap = [&](QDialog* w) { click(w, "MapOK"); };
    bool progressThen = true;
    d.dialogs.onYesNo = [&](const QString&) {
        progressThen = d.w->findChild<QProgressDialog*>("frmExchangeProgress") != nullptr;
    };
    d.dialogs.expectInput("Import from a spreadsheet", csv);
    d.dialogs.expectYesNo("Cut them at the limit?", true);
    d.w->findChild<QAction*>("mcsvimport")->trigger();
    QVERIFY2(d.dialogs.allDone(), qPrintable(d.dialogs.report()));
    QVERIFY(!progressThen);
    QCOMPARE(d.stored("SELECT count(*) FROM Data WHERE LAST_NAME = 'Lee' AND length(ZIP) = 10"), 1);
}

// The duplicate question shows a file's values as they are: markup in a value is text, never rendered.
void TestExchangeMenu::valuesShownAsTheyAre() {
    ExchangePerson incoming;
    incoming.set(Col::LAST_NAME, QStringLiteral("<b>Lee</b>"));
    incoming.set(Col::FIRST_NAME, QStringLiteral("<img src=\"/etc/passwd\">"));
    PersonRecord existing;
    existing[Col::LAST_NAME] = QStringLiteral("Lee");
    frmDuplicate question(incoming, existing);
    int shown = 0;
    for (const QLabel* l : question.findChildren<QLabel*>())
        if (l->text().contains(QLatin1Char('<'))) {
            QCOMPARE(l->textFormat(), Qt::PlainText);
            ++shown;
        }
    QCOMPARE(shown, 3); // the two values, and the name in the question
}

QTEST_MAIN(TestExchangeMenu)
#include "tst_exchange_menu.moc"
