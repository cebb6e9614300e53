// SPDX-License-Identifier: GPL-3.0-or-later
// A server that answers a byte at a time: every request ends at its deadline, and a stop asked from elsewhere
// ends the one under way at once.
#include "core/sync/carddav_client.h"
#include "support/trickling_server.h"

#include <QTest>
#include <QTimer>

#include <atomic>

class TestSlowServer : public QObject {
    Q_OBJECT
private slots:
    void deadlineCountsTheWholeAnswer();
    void stopEndsTheWait_data();
    void stopEndsTheWait();
};

// Never silent for long, never done: the deadline is for the whole answer, not for a silence.
void TestSlowServer::deadlineCountsTheWholeAnswer() {
    TricklingServer server;
    QVERIFY(server.listening());
    CardDavClient client(server.book(), "alice", "secret", 1000);
    try {
        client.probe();
        QFAIL("the trickled answer was taken");
    } catch (const CardDavError& e) {
        QCOMPARE(e.kind(), CardDavError::Kind::Unreachable);
        QCOMPARE(e.words(), QStringLiteral("The address book server 127.0.0.1 cannot be reached: it did not answer in "
                                           "time."));
    }
    QCOMPARE(server.requests(), 1);
}

void TestSlowServer::stopEndsTheWait_data() {
    QTest::addColumn<bool>("writes");
    QTest::newRow("one request") << false;
    QTest::newRow("several writes at once") << true;
}

void TestSlowServer::stopEndsTheWait() {
    QFETCH(bool, writes);
    TricklingServer server;
    QVERIFY(server.listening());
    CardDavClient client(server.book(), "alice", "secret", 60000);
    std::atomic<bool> stop{false};
    client.setStop(&stop);
    QTimer::singleShot(300, [&stop] { stop = true; });
    int answered = 0;
    try {
        if (writes) {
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
