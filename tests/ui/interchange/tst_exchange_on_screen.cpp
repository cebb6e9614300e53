// SPDX-License-Identifier: GPL-3.0-or-later
// The exchange windows on a real X server: the mapping window, the duplicate question and the progress window
// with its Cancel, walked as a user walks them. With ZINDO_SHOTS set to a folder, each window is also saved there
// as a picture of the screen, to be looked at.
#include "../main_window/desk.h"

#include "core/db/person_statements.h"
#include "core/interchange/vcard/vcard_file.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDialog>
#include <QProgressDialog>
#include <QPushButton>
#include <QScreen>
#include <QStringEncoder>
#include <QTemporaryDir>
#include <QTimer>

namespace {
// Grabs the whole primary screen, not one window, so frames and anything else visible are in the
// picture. The result of the save is not checked: a picture that cannot be written fails no test.
void shot(const QString& name) {
    const QString folder = qEnvironmentVariable("ZINDO_SHOTS");
    if (folder.isEmpty())
        return;
    QApplication::processEvents();
    QTest::qWait(150); // the window manager has drawn its frame
    QGuiApplication::primaryScreen()->grabWindow(0).save(folder + QLatin1Char('/') + name + QStringLiteral(".png"));
}

// False when the file cannot be opened or fewer bytes were taken than given. The file closes as f
// goes out of scope, so the import finds it complete.
bool writeBytes(const QString& path, const QByteArray& bytes) {
    QFile f(path);
    return f.open(QIODevice::WriteOnly | QIODevice::Truncate) && f.write(bytes) == bytes.size();
}
} // namespace

// Both tests trigger a menu action that returns only when the import is over, so a timer started
// beforehand plays the user while the windows are up.
class TestExchangeOnScreen : public QObject {
    Q_OBJECT
private slots:
    void mappingAndDuplicate_data();
    void mappingAndDuplicate();
    void progressAndCancel();
};

void TestExchangeOnScreen::mappingAndDuplicate_data() {
    QTest::addColumn<QByteArray>("file");
    QTest::addColumn<QString>("encoding"); // as the mapping window shows it
    QTest::addColumn<QString>("picture");
    // Ann's row repeats the name of the person the test stores, and her phone number apart from
    // its punctuation; Cy's is new. The quoted note holds a comma that must not split the cell.
    const QString sheet = QStringLiteral("Title,First Name,Last Name,Company,Job Title,Business Phone,Business City,"
                                         "E-mail Address,Mobile Phone,Notes,Referred by\r\n"
                                         "Ms,Ann,Lee,Lee & Co,Owner,555 123 4567,Boston,ann@example.com,555-0100,"
                                         "\"Met at the fair, twice\",\r\n"
                                         "Mr,Cy,Bell,Bell Works,Engineer,555-0111,Zürich,cy@example.com,,,Ann Lee\r\n");
    QTest::newRow("comma-separated") << sheet.toUtf8() << "UTF-8"
                                     << "map_columns";
    // The same sheet as spreadsheet programs save "Unicode text": UTF-16 with its mark, tabs between the cells.
    QStringEncoder utf16(QStringConverter::Utf16LE, QStringConverter::Flag::WriteBom);
    // The first replace also turns the comma inside the quoted note into a tab; the second puts
    // that one back.
    QTest::newRow("Unicode text") << QByteArray(utf16(QString(sheet).replace(',', '\t').replace("fair\t", "fair,")))
                                  << "Unicode text (UTF-16)"
                                  << "map_columns_utf16";
}

void TestExchangeOnScreen::mappingAndDuplicate() {
    QFETCH(QByteArray, file);
    QFETCH(QString, encoding);
    QFETCH(QString, picture);
    Desk d;
    {
        // The block ends this connection before the main window opens.
        DataConnection c = d.conn();
        PersonStatements people(c);
        PersonRecord ann;
        ann[Col::FIRST_NAME] = "Ann";
        ann[Col::LAST_NAME] = "Lee";
        // Differs from the sheet's Boston, and no prefix is stored, so the last count can tell an
        // updated Ann from an untouched one.
        ann[Col::CITY] = "Austin";
        ann[Col::PHONE] = "(555) 123-4567";
        people.insert(
            columnBit(Col::FIRST_NAME) | columnBit(Col::LAST_NAME) | columnBit(Col::CITY) | columnBit(Col::PHONE), ann);
    }
    QVERIFY(d.open());
    QTemporaryDir dir;
    const QString csv = dir.filePath("contacts.csv");
    QVERIFY(writeBytes(csv, file));
    QStringList seen;
    QTimer user;
    user.setInterval(50);
    connect(&user, &QTimer::timeout, [&] {
        auto* w = qobject_cast<QDialog*>(QApplication::activeModalWidget());
        // Each window is handled once, by object name, even if a later tick still finds it open.
        if (!w || !w->isVisible() || seen.contains(w->objectName()))
            return;
        seen << w->objectName();
        // The waits below process events, so a running timer could enter this handler again
        // halfway through.
        user.stop();
        QVERIFY(w->isActiveWindow() || QTest::qWaitForWindowActive(w));
        if (w->objectName() == QLatin1String("frmMapColumns")) {
            QVERIFY(w->findChild<QComboBox*>("MapColumn_0")->isVisible());
            QCOMPARE(w->findChild<QComboBox*>("MapEncoding")->currentText(), encoding);
            shot(picture);
            w->findChild<QPushButton*>("MapOK")->click();
        } else if (w->objectName() == QLatin1String("frmDuplicate")) {
            shot("duplicate");
            w->findChild<QCheckBox*>("DupSameForAll")->setChecked(true);
            w->findChild<QPushButton*>("DupUpdate")->click();
        }
        // Runs after the click has returned, so the timer is ready for the next window.
        user.start();
    });
    user.start();
    // Queued before the trigger, because the file name is asked for while the action runs.
    d.dialogs.expectInput("Import from a spreadsheet", csv);
    d.w->findChild<QAction*>("mcsvimport")->trigger();
    QVERIFY2(d.dialogs.allDone(), qPrintable(d.dialogs.report()));
    QCOMPARE(seen, (QStringList{"frmMapColumns", "frmDuplicate"}));
    // The stored Ann plus Cy; an Ann added a second time would make 3.
    QCOMPARE(d.stored("SELECT count(*) FROM Data"), 2);
    QCOMPARE(d.stored("SELECT count(*) FROM Data WHERE CITY = 'Boston' AND PREFIX = 'Ms'"), 1);
    // Each data row gets its own picture name, so the second does not overwrite the first.
    shot(picture == QLatin1String("map_columns") ? QStringLiteral("main_after_import") : picture + "_main");
}

void TestExchangeOnScreen::progressAndCancel() {
    Desk d;
    QVERIFY(d.open());
    // 32,767 cards to import: long enough for the progress window to come up.
    QTemporaryDir dir;
    QByteArray cards;
    // The number goes into both N and FN, so no two cards share a name: card 7 is Pat Person7.
    for (int i = 0; i < 32767; ++i)
        cards += QStringLiteral("BEGIN:VCARD\r\nVERSION:4.0\r\nN:Person%1;Pat;;;\r\nFN:Pat Person%1\r\nEND:VCARD\r\n")
                     .arg(i)
                     .toUtf8();
    QVERIFY(writeBytes(dir.filePath("many.vcf"), cards));
    bool cancelled = false;
    QTimer user;
    user.setInterval(5);
    connect(&user, &QTimer::timeout, [&] {
        auto* p = d.w->findChild<QProgressDialog*>("frmExchangeProgress");
        if (!p || !p->isVisible() || cancelled)
            return;
        // Set before the picture is taken, since taking it processes events and this timer is
        // still running.
        cancelled = true;
        shot("progress");
        p->findChild<QPushButton*>()->click();
    });
    user.start();
    d.dialogs.expectInput("Import vCard file", dir.filePath("many.vcf"));
    d.w->findChild<QAction*>("mvcfimport")->trigger();
    QVERIFY2(d.dialogs.allDone(), qPrintable(d.dialogs.report()));
    // Fails if the import ended without the progress window ever being seen.
    QVERIFY(cancelled);
    QCOMPARE(d.dialogs.messages.last(), QString("The import was cancelled: nothing was imported."));
    // The table started empty, so even one card left behind by the cancelled import would show
    // here.
    QCOMPARE(d.stored("SELECT count(*) FROM Data"), 0);
}

QTEST_MAIN(TestExchangeOnScreen)
#include "tst_exchange_on_screen.moc"
