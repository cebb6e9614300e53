// SPDX-License-Identifier: GPL-3.0-or-later
// The question before a data file is first synced with a book that holds cards, asked of the window's thread
// through the program's message boxes; a no keeps the syncs of the program's own away from that file for the run,
// until the user asks for a sync again. Against a private CardDAV server.
#include "core/db/person_statements.h"
#include "core/sync/address_book_sync.h"
#include "support/private_radicale.h"
#include "support/scripted_dialogs.h"
#include "support/temp_data_file.h"
#include "ui/sync/frm_sync.h"
#include "ui/sync/sync_runner.h"

#include <QCoreApplication>
#include <QSignalSpy>
#include <QTest>
#include <QThread>
#include <QWidget>

namespace {
void add(DataConnection& conn, const QString& first, const QString& last) {
    PersonRecord r;
    r[Col::FIRST_NAME] = first;
    r[Col::LAST_NAME] = last;
    PersonStatements(conn).insert(columnBit(Col::FIRST_NAME) | columnBit(Col::LAST_NAME), r);
}
} // namespace

class TestSyncQuestion : public QObject {
    Q_OBJECT
private slots:
    void refusedFileIsLeftAloneUntilSyncNow();
};

void TestSyncQuestion::refusedFileIsLeftAloneUntilSyncNow() {
    if (const QString why = PrivateRadicale::missing(); !why.isEmpty())
        QSKIP(qPrintable(why));
    PrivateRadicale server;
    QVERIFY2(server.start().isEmpty(), "the server did not start");
    QString error;
    const QString book = server.makeBook("asked", &error);
    QVERIFY2(!book.isEmpty(), qPrintable(error));
    const SyncAccount account{QUrl(book), server.user(), server.password()};
    TempDataFile first, second;
    QVERIFY2(first.ok() && second.ok(), "no data files");
    add(first.conn(), "Ann", "Lee");
    add(first.conn(), "Bob", "Moe");
    QVERIFY(AddressBookSync(first.conn(), account, nullptr).run().ok());
    add(second.conn(), "Cy", "Nox");

    QWidget window;
    ScriptedDialogs dialogs;
    QStringList threads;
    dialogs.onYesNo = [&](const QString&) {
        threads << (QThread::currentThread() == QCoreApplication::instance()->thread() ? "window" : "worker");
    };
    SyncRunner runner([&] { return second.path(); }, {}, &window, &dialogs);
    runner.setAccount(account);
    QSignalSpy finished(&runner, &SyncRunner::finished);
    auto syncs = [&](bool byUser) {
        const qsizetype before = finished.size();
        if (!(byUser ? runner.syncNow() : runner.syncAutomatically()))
            return false;
        return QTest::qWaitFor([&] { return finished.size() > before; }, 30000);
    };

    dialogs.expectYesNo(book + " yet.", false);
    QVERIFY(syncs(true));
    QVERIFY(runner.last().declined);
    QVERIFY2(frmSync::statusOf(runner.last()).contains("kept apart from the address book until you choose Sync now"),
             qPrintable(frmSync::statusOf(runner.last())));
    QCOMPARE(second.people(), 1);
    // The syncs at start and every few minutes leave it alone, in this window and in the next of the run.
    QVERIFY(!syncs(false));
    SyncRunner next([&] { return second.path(); }, {}, &window, &dialogs);
    next.setAccount(account);
    QVERIFY(!next.syncAutomatically());
    // Another data file is not refused for it.
    SyncRunner other([&] { return first.path(); }, {}, &window, &dialogs);
    other.setAccount(account);
    QVERIFY(other.syncAutomatically());
    other.wait();
    QVERIFY2(other.last().ok() && !other.last().declined, qPrintable(other.last().error));

    // Sync now asks again; after a yes the file is the book's, and nothing asks again.
    dialogs.expectYesNo("has not been synced", true);
    QVERIFY(syncs(true));
    QCOMPARE(runner.last().summary(), QStringLiteral("1 sent, 2 received"));
    QVERIFY(syncs(false));
    QCOMPARE(runner.last().summary(), QStringLiteral("0 sent, 0 received"));
    QCOMPARE(threads, (QStringList{"window", "window"}));
    QVERIFY2(dialogs.allDone(), qPrintable(dialogs.report()));
}

QTEST_MAIN(TestSyncQuestion)
#include "tst_sync_question.moc"
