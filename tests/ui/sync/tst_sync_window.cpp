// SPDX-License-Identifier: GPL-3.0-or-later
// The address book server window over the main window, against a private CardDAV server: the Options entry opens
// it, "Sync now" syncs on the worker thread and the status tells what it did; zindo.ini keeps the address and the
// user, never the password; the conflict window's choices.
#include "support/radicale_book.h"
#include "ui/main_window/desk.h"
#include "ui/sync/frm_conflict.h"
#include "ui/sync/frm_sync.h"
#include "ui/sync/sync_runner.h"

#include "core/db/person_statements.h"
#include "core/sync/address_book_sync.h"
#include "core/sync/carddav_client.h"
#include "core/sync/sync_settings.h"
#include "support/temp_data_file.h"
#include "support/trickling_server.h"

#include <SQLiteCpp/Statement.h>

#include <QAction>
#include <QCheckBox>
#include <QLabel>
#include <QPushButton>

namespace {
// The sync window opened from the main window's Options entry, the book's address, user and password typed in;
// null when the entry or the window is not there.
frmSync* openSyncWindow(Desk& d, RadicaleBook& book) {
    auto* entry = d.w->findChild<QAction*>("msync");
    if (!entry)
        return nullptr;
    entry->trigger();
    auto* window = d.w->findChild<frmSync*>("frmSync");
    if (!window)
        return nullptr;
    QTest::keyClicks(window->findChild<QLineEdit*>("SyncUrl"), book.url());
    QTest::keyClicks(window->findChild<QLineEdit*>("SyncUser"), book.server().user());
    QTest::keyClicks(window->findChild<QLineEdit*>("SyncPassword"), book.server().password());
    return window;
}
} // namespace

class TestSyncWindow : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void syncNowFromTheWindow();
    void changeOnScreenComesWhenTheUserMovesOn();
    void arrivalsShowAtOnce();
    void passwordAskedAtStart();
    void addressRefused_data();
    void addressRefused();
    void conflictWindow_data();
    void conflictWindow();
    void conflictNamesAsTyped();
    void stopEndsASlowSync();
};

void TestSyncWindow::initTestCase() {
    // Never the desktop's own secret store from a test: the password stays in memory.
    qunsetenv("DBUS_SESSION_BUS_ADDRESS");
}

void TestSyncWindow::syncNowFromTheWindow() {
    if (const QString why = RadicaleBook::missing(); !why.isEmpty())
        QSKIP(qPrintable(why));
    RadicaleBook sb("window");
    QVERIFY2(sb.ok(), sb.error());
    PrivateRadicale& server = sb.server();
    const QString book = sb.url();
    Desk d;
    {
        DataConnection c = d.conn();
        RadicaleBook::addPeople(c, {"Lee"});
    }
    QVERIFY(d.open());
    auto* window = openSyncWindow(d, sb);
    QVERIFY(window && window->isVisible());
    auto* password = window->findChild<QLineEdit*>("SyncPassword");
    QCOMPARE(password->echoMode(), QLineEdit::Password);
    QTest::mouseClick(window->findChild<QPushButton*>("SyncNow"), Qt::LeftButton);
    auto* status = window->findChild<QLabel*>("SyncStatus");
    QTRY_VERIFY2_WITH_TIMEOUT(status->text().contains("1 sent, 0 received"), qPrintable(status->text()), 30000);
    QVERIFY2(status->text().startsWith("Last sync "), qPrintable(status->text()));
    QVERIFY2(d.hlp().contains("1 sent, 0 received"), qPrintable(d.hlp()));
    // zindo.ini has the address and the user, and no trace of the password.
    QFile ini(d.home.programFolder() + "/zindo.ini");
    QVERIFY(ini.open(QIODevice::ReadOnly));
    const QByteArray text = ini.readAll();
    QVERIFY2(text.contains("SyncUrl=" + book.toUtf8()), text.constData());
    QVERIFY2(text.contains("SyncUser=" + server.user().toUtf8()), text.constData());
    QVERIFY(!text.contains(server.password().toUtf8()));
    QVERIFY(password->text().isEmpty());
    QTest::mouseClick(window->findChild<QPushButton*>("SyncClose"), Qt::LeftButton);
    QTRY_VERIFY(!d.w->findChild<frmSync*>("frmSync"));
    QVERIFY2(d.dialogs.allDone(), qPrintable(d.dialogs.report()));
}

void TestSyncWindow::changeOnScreenComesWhenTheUserMovesOn() {
    if (const QString why = RadicaleBook::missing(); !why.isEmpty())
        QSKIP(qPrintable(why));
    RadicaleBook sb("moves");
    QVERIFY2(sb.ok(), sb.error());
    Desk d;
    {
        DataConnection c = d.conn();
        RadicaleBook::addPeople(c, {"Lee", "Moe"});
    }
    QVERIFY(d.open());
    QCOMPARE(d.last(), QStringLiteral("Lee"));
    auto* window = openSyncWindow(d, sb);
    QVERIFY(window);
    auto* status = window->findChild<QLabel*>("SyncStatus");
    QTest::mouseClick(window->findChild<QPushButton*>("SyncNow"), Qt::LeftButton);
    QTRY_VERIFY2_WITH_TIMEOUT(status->text().contains("2 sent"), qPrintable(status->text()), 30000);
    // Another desk changes Lee, who is on screen here.
    TempDataFile other;
    const SyncAccount account = sb.account();
    QVERIFY(AddressBookSync(other.conn(), account, nullptr).run().ok());
    {
        PersonRecord r;
        r[Col::PHONE] = QStringLiteral("555-0909");
        SQLite::Statement q(other.conn().db(), "SELECT ID FROM Data WHERE LAST_NAME = 'Lee'");
        QVERIFY(q.executeStep());
        QVERIFY(PersonStatements(other.conn()).update(q.getColumn(0).getInt64(), columnBit(Col::PHONE), r));
    }
    QVERIFY(AddressBookSync(other.conn(), account, nullptr).run().ok());
    QTest::mouseClick(window->findChild<QPushButton*>("SyncNow"), Qt::LeftButton);
    QTRY_VERIFY2_WITH_TIMEOUT(status->text().contains("waits for the next sync"), qPrintable(status->text()), 30000);
    QCOMPARE(d.stored("SELECT count(*) FROM Data WHERE PHONE = '555-0909'"), 0);
    // The user moves on: the change arrives without waiting for the next round.
    d.click("Picture3");
    QCOMPARE(d.last(), QStringLiteral("Moe"));
    QTRY_VERIFY_WITH_TIMEOUT(d.stored("SELECT count(*) FROM Data WHERE PHONE = '555-0909'") == 1, 30000);
    QVERIFY2(d.dialogs.allDone(), qPrintable(d.dialogs.report()));
}

// People another desk added show in the list of all people as soon as the sync took them in, counted, with the
// person on screen left where the user is.
void TestSyncWindow::arrivalsShowAtOnce() {
    if (const QString why = RadicaleBook::missing(); !why.isEmpty())
        QSKIP(qPrintable(why));
    RadicaleBook sb("arrivals");
    QVERIFY2(sb.ok(), sb.error());
    Desk d;
    {
        DataConnection c = d.conn();
        RadicaleBook::addPeople(c, {"Lee", "Moe"});
    }
    QVERIFY(d.open());
    auto* window = openSyncWindow(d, sb);
    QVERIFY(window);
    auto* status = window->findChild<QLabel*>("SyncStatus");
    QTest::mouseClick(window->findChild<QPushButton*>("SyncNow"), Qt::LeftButton);
    QTRY_VERIFY2_WITH_TIMEOUT(status->text().contains("2 sent"), qPrintable(status->text()), 30000);
    TempDataFile other;
    const SyncAccount account = sb.account();
    QVERIFY(AddressBookSync(other.conn(), account, nullptr).run().ok());
    {
        PersonRecord r;
        r[Col::LAST_NAME] = QStringLiteral("Nox");
        PersonStatements(other.conn()).insert(columnBit(Col::LAST_NAME), r);
    }
    QVERIFY(AddressBookSync(other.conn(), account, nullptr).run().ok());
    QCOMPARE(d.last(), QStringLiteral("Lee"));
    QTest::mouseClick(window->findChild<QPushButton*>("SyncNow"), Qt::LeftButton);
    QTRY_VERIFY2_WITH_TIMEOUT(status->text().contains("1 received"), qPrintable(status->text()), 30000);
    QCOMPARE(d.last(), QStringLiteral("Lee"));
    const QString position = d.w->findChild<QLabel*>("RecLook")->text();
    QVERIFY2(position.contains("3"), qPrintable(position));
    d.click("Picture3");
    d.click("Picture3");
    QCOMPARE(d.last(), QStringLiteral("Nox"));
    QVERIFY2(d.dialogs.allDone(), qPrintable(d.dialogs.report()));
}

void TestSyncWindow::addressRefused_data() {
    QTest::addColumn<QString>("url");
    QTest::addColumn<QString>("told");
    QTest::newRow("plain http to another host") << "http://dav.example.com/book/"
                                                << "Zindo syncs over https only";
    QTest::newRow("password in the address") << "https://me:secret@dav.example.com/book/"
                                             << "Type the user name and the password in their own boxes";
}

// The address and the user in zindo.ini, no password in a secret store: a start opens the window with the password
// asked for, the keys in its box.
void TestSyncWindow::passwordAskedAtStart() {
    Desk d;
    SyncSettings::set(d.app.settings, QStringLiteral("http://127.0.0.1:9/book/"), QStringLiteral("ann"));
    QVERIFY(d.open());
    QTRY_VERIFY(d.w->findChild<frmSync*>("frmSync"));
    auto* window = d.w->findChild<frmSync*>("frmSync");
    const QString status = window->findChild<QLabel*>("SyncStatus")->text();
    QVERIFY2(status.startsWith("Type the password"), qPrintable(status));
    QCOMPARE(window->focusWidget(), window->findChild<QLineEdit*>("SyncPassword"));
    QVERIFY2(d.dialogs.allDone(), qPrintable(d.dialogs.report()));
}

void TestSyncWindow::addressRefused() {
    QFETCH(QString, url);
    QFETCH(QString, told);
    Desk d;
    QVERIFY(d.open());
    d.w->findChild<QAction*>("msync")->trigger();
    auto* window = d.w->findChild<frmSync*>("frmSync");
    QVERIFY(window);
    QTest::keyClicks(window->findChild<QLineEdit*>("SyncUrl"), url);
    QTest::mouseClick(window->findChild<QPushButton*>("SyncNow"), Qt::LeftButton);
    const QString status = window->findChild<QLabel*>("SyncStatus")->text();
    QVERIFY2(status.startsWith(told), qPrintable(status));
    QVERIFY(!status.contains("secret"));
    QFile ini(d.home.programFolder() + "/zindo.ini");
    QVERIFY(!ini.open(QIODevice::ReadOnly) || !ini.readAll().contains("secret"));
}

void TestSyncWindow::conflictWindow_data() {
    QTest::addColumn<QString>("button");
    QTest::addColumn<bool>("all");
    QTest::addColumn<int>("choice");
    QTest::newRow("keep mine") << "ConflictMine" << false << int(ConflictDecider::Choice::Mine);
    QTest::newRow("keep theirs for all") << "ConflictTheirs" << true << int(ConflictDecider::Choice::Theirs);
}

void TestSyncWindow::conflictWindow() {
    QFETCH(QString, button);
    QFETCH(bool, all);
    QFETCH(int, choice);
    frmConflict w("Ann Lee", {{int(Col::PHONE), "555-0202", "555-0303"}, {SyncFields::kReferrer, "Bob Moe", "Cy Nox"}});
    w.show();
    QStringList texts;
    for (QLabel* l : w.findChildren<QLabel*>())
        texts << l->text();
    for (const char* shown : {"Business phone:", "555-0202", "555-0303", "Referred by:", "Bob Moe", "Cy Nox"})
        QVERIFY2(texts.contains(shown), shown);
    if (all)
        w.findChild<QCheckBox*>("ConflictSameForAll")->setChecked(true);
    QTest::mouseClick(w.findChild<QPushButton*>(button), Qt::LeftButton);
    QCOMPARE(w.result(), int(QDialog::Accepted));
    QCOMPARE(int(w.answer().choice), choice);
    QCOMPARE(w.answer().sameForAll, all);
}

// A name with an ampersand or what looks like markup is shown as typed, in every label of the window.
void TestSyncWindow::conflictNamesAsTyped() {
    const QString name = QStringLiteral("Rodr\u00edguez & Hijos <b>Ltd</b>");
    frmConflict w(name, {{int(Col::COMPANY), name, "Other & Co"}});
    w.show();
    int named = 0;
    for (QLabel* l : w.findChildren<QLabel*>()) {
        if (!l->text().contains(QStringLiteral("Hijos")))
            continue;
        ++named;
        QVERIFY2(l->text().contains(name), qPrintable(l->text()));
        QCOMPARE(l->textFormat(), Qt::PlainText);
    }
    QCOMPARE(named, 2); // the question and the value on this side
}

// A sync held by a server that trickles its answer is stopped (as the window's end stops it: the program ends,
// the data file is restored or moved) without waiting for the server.
void TestSyncWindow::stopEndsASlowSync() {
    TricklingServer server;
    QVERIFY(server.listening());
    TempDataFile file;
    QVERIFY(file.ok());
    SyncRunner runner([&file] { return file.path(); }, {}, nullptr);
    runner.setAccount({server.book(), "alice", "secret"});
    QVERIFY(runner.syncNow());
    QTRY_COMPARE(server.requests(), 1);
    runner.stop();
    runner.wait();
    QVERIFY(!runner.running());
    QCOMPARE(runner.last().error, CardDavClient::stoppedWords());
}

QTEST_MAIN(TestSyncWindow)
#include "tst_sync_window.moc"
