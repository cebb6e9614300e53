// SPDX-License-Identifier: GPL-3.0-or-later
// A server that answers a byte at a time: every request ends at its deadline, and a stop asked from elsewhere
// ends the one under way at once.
#include "core/sync/carddav_client.h"
#include "support/scripted_http_server.h"
#include "support/trickling_server.h"

#include <QTest>
#include <QTimer>

#include <atomic>

class TestSlowServer : public QObject {
    Q_OBJECT
private slots:
    void deadlineCountsTheWholeAnswer_data();
    void deadlineCountsTheWholeAnswer();
    void silentListingIsWaitedFor_data();
    void silentListingIsWaitedFor();
    void stopEndsTheWait_data();
    void stopEndsTheWait();
};

void TestSlowServer::deadlineCountsTheWholeAnswer_data() {
    QTest::addColumn<bool>("listing");
    QTest::newRow("the book's properties") << false;
    QTest::newRow("the list of cards") << true;
}

// Never silent for long, never done: the deadline is for the whole answer, not for a silence; a listing's too,
// once its answer began.
void TestSlowServer::deadlineCountsTheWholeAnswer() {
    QFETCH(bool, listing);
    TricklingServer server;
    QVERIFY(server.listening());
    CardDavClient client(server.book(), "alice", "secret", 1000);
    try {
        if (listing)
            client.everything();
        else
            client.probe();
        QFAIL("the trickled answer was taken");
    } catch (const CardDavError& e) {
        QCOMPARE(e.kind(), CardDavError::Kind::Unreachable);
        QCOMPARE(e.words(), QStringLiteral("The address book server 127.0.0.1 cannot be reached: it did not answer in "
                                           "time."));
    }
    QCOMPARE(server.requests(), 1);
}

void TestSlowServer::silentListingIsWaitedFor_data() {
    QTest::addColumn<QByteArray>("verb"); // what the server is silent on, before it answers
    QTest::addColumn<int>("silentMs");
    QTest::addColumn<QString>("error"); // empty: answered
    const QString late = QStringLiteral("The address book server 127.0.0.1 cannot be reached: it did not answer in "
                                        "time.");
    // The deadline is 200 ms: a listing may wait for its answer to begin 15 times as long, a card's write not.
    QTest::newRow("a listing, silent for 5 deadlines") << QByteArray("PROPFIND") << 1000 << QString();
    QTest::newRow("a listing, silent for too long") << QByteArray("PROPFIND") << 6000 << late;
    QTest::newRow("a card's write, silent for 5 deadlines") << QByteArray("PUT") << 1000 << late;
}

// A server reading every card of a book it never read before stays silent long before it lists them: the listing
// waits for it, within bounds, where one card's answer does not.
void TestSlowServer::silentListingIsWaitedFor() {
    QFETCH(QByteArray, verb);
    QFETCH(int, silentMs);
    QFETCH(QString, error);
    ScriptedHttpServer server([&](const ScriptedHttpServer::Request& r) {
        ScriptedHttpServer::Reply a{207,
                                    "<?xml version=\"1.0\"?><d:multistatus xmlns:d=\"DAV:\"><d:response><d:href>"
                                    "/book/a.vcf</d:href><d:propstat><d:prop><d:getetag>\"1\"</d:getetag></d:prop>"
                                    "<d:status>HTTP/1.1 200 OK</d:status></d:propstat></d:response></d:multistatus>",
                                    {{"Content-Type", "application/xml"}}};
        if (r.verb == "PUT")
            a = {201, {}, {{"ETag", "\"2\""}}};
        if (r.verb == verb)
            a.afterMs = silentMs;
        return a;
    });
    QVERIFY(!server.baseUrl().isEmpty());
    CardDavClient client(QUrl(server.baseUrl() + "/book/"), "alice", "secret", 200);
    QString told;
    try {
        if (verb == "PUT") {
            client.put(client.hrefFor("a.vcf"), "BEGIN:VCARD\r\nVERSION:4.0\r\nFN:A\r\nEND:VCARD\r\n", {});
        } else {
            const CardDavClient::Listing l = client.everything();
            QCOMPARE(l.present.size(), 1);
        }
    } catch (const CardDavError& e) {
        told = e.words();
    }
    QCOMPARE(told, error);
}

void TestSlowServer::stopEndsTheWait_data() {
    QTest::addColumn<QString>("what");
    QTest::newRow("one request") << "probe";
    QTest::newRow("several writes at once") << "writes";
    QTest::newRow("a listing") << "listing";
}

void TestSlowServer::stopEndsTheWait() {
    QFETCH(QString, what);
    TricklingServer server;
    QVERIFY(server.listening());
    CardDavClient client(server.book(), "alice", "secret", 60000);
    std::atomic<bool> stop{false};
    client.setStop(&stop);
    QTimer::singleShot(300, [&stop] { stop = true; });
    int answered = 0;
    try {
        if (what == "writes") {
            int left = 3;
            client.writeAll(
                [&](CardDavClient::Write& w) {
                    if (left-- == 0)
                        return false;
                    w.href = client.hrefFor(QStringLiteral("c%1.vcf").arg(left));
                    w.card = "BEGIN:VCARD\r\nVERSION:4.0\r\nFN:A\r\nEND:VCARD\r\n";
                    return true;
                },
                [&](const CardDavClient::Write&, const CardDavClient::Written&) { ++answered; });
        } else if (what == "listing") {
            client.everything();
        } else {
            client.probe();
        }
        QFAIL("the wait went on to an answer");
    } catch (const CardDavError& e) {
        QCOMPARE(e.kind(), CardDavError::Kind::Stopped);
        QCOMPARE(e.words(), CardDavClient::stoppedWords());
    }
    QCOMPARE(answered, 0);
    // Once stopped, no request goes out.
    const int asked = server.requests();
    QVERIFY_THROWS_EXCEPTION(CardDavError, client.probe());
    QCOMPARE(server.requests(), asked);
}

QTEST_GUILESS_MAIN(TestSlowServer)
#include "tst_slow_server.moc"
