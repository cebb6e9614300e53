// SPDX-License-Identifier: GPL-3.0-or-later
// The writes of many cards against a server of the test's own that refuses a body too large for it, answering
// before it read the body and closing the connection: the large card is told refused, the others are written.
#include "core/sync/carddav_client.h"
#include "support/scripted_http_server.h"

#include <QTest>

namespace {
using Reply = ScriptedHttpServer::Reply;
} // namespace

class TestCardDavWrites : public QObject {
    Q_OBJECT
private slots:
    void tooLargeCardIsRefusedAlone_data();
    void tooLargeCardIsRefusedAlone();
};

void TestCardDavWrites::tooLargeCardIsRefusedAlone_data() {
    QTest::addColumn<int>("large"); // the size of the second card's body
    QTest::addColumn<int>("limit"); // the largest body the server reads
    // A body this small reaches the server whole before its answer: the 413 is read as it comes.
    QTest::newRow("small enough to be sent whole") << 3000 << 2000;
    // The server answers while the client still sends: the connection closes under the rest of the body.
    QTest::newRow("closed under the body") << 2000000 << 100000;
}

void TestCardDavWrites::tooLargeCardIsRefusedAlone() {
    QFETCH(int, large);
    QFETCH(int, limit);
    ScriptedHttpServer server([](const ScriptedHttpServer::Request& r) {
        if (r.verb == "PROPFIND")
            return Reply{207,
                         "<?xml version=\"1.0\"?><d:multistatus xmlns:d=\"DAV:\" xmlns:c=\"urn:ietf:params:xml:ns:"
                         "carddav\"><d:response><d:href>/book/</d:href><d:propstat><d:prop><d:resourcetype>"
                         "<d:collection/><c:addressbook/></d:resourcetype></d:prop><d:status>HTTP/1.1 200 OK"
                         "</d:status></d:propstat></d:response></d:multistatus>",
                         {{"Content-Type", "application/xml"}}};
        return Reply{201, {}, {{"ETag", "\"" + r.path + "\""}}};
    });
    server.refuseBodiesOver(limit, 413);
    QVERIFY(!server.baseUrl().isEmpty());
    CardDavClient client(QUrl(server.baseUrl() + "/book/"), "ann", "pw", 10000);
    const QList<QByteArray> cards{"BEGIN:VCARD\r\nFN:A\r\nEND:VCARD\r\n",
                                  "BEGIN:VCARD\r\nNOTE:" + QByteArray(large, 'n') + "\r\nEND:VCARD\r\n",
                                  "BEGIN:VCARD\r\nFN:C\r\nEND:VCARD\r\n"};
    int next = 0;
    QStringList answers;
    QString error;
    try {
        client.writeAll(
            [&](CardDavClient::Write& w) {
                if (next >= cards.size())
                    return false;
                w.href = client.hrefFor(QStringLiteral("%1.vcf").arg(next));
                w.card = cards[next];
                w.tag = next++;
                return true;
            },
            [&](const CardDavClient::Write& w, const CardDavClient::Written& done) {
                answers << QStringLiteral("%1: %2 %3").arg(w.tag).arg(done.refused).arg(done.etag);
            });
    } catch (const CardDavError& e) {
        error = e.words();
    }
    QCOMPARE(error, QString());
    answers.sort();
    QCOMPARE(answers, (QStringList{"0: 0 \"/book/0.vcf\"", "1: 413 ", "2: 0 \"/book/2.vcf\""}));
}

QTEST_GUILESS_MAIN(TestCardDavWrites)
#include "tst_carddav_writes.moc"
