// SPDX-License-Identifier: GPL-3.0-or-later
// The collection sync's listing read whole from a server that answers in pieces (a 507 for the book itself: more
// is to come), with a server of the test's own that answers as each case says.
#include "core/sync/carddav_client.h"
#include "support/scripted_http_server.h"

#include <QTest>

namespace {
using Reply = ScriptedHttpServer::Reply;
using Answers = QList<QPair<QByteArray, QByteArray>>; // the answer to each token asked with

QByteArray response(const QByteArray& href, const QByteArray& status, const QByteArray& etag = {}) {
    if (!etag.isEmpty())
        return "<d:response><d:href>" + href + "</d:href><d:propstat><d:prop><d:getetag>" + etag +
               "</d:getetag></d:prop><d:status>HTTP/1.1 " + status + "</d:status></d:propstat></d:response>";
    return "<d:response><d:href>" + href + "</d:href><d:status>HTTP/1.1 " + status + "</d:status></d:response>";
}

QByteArray multistatus(const QByteArray& responses, const QByteArray& token) {
    return "<?xml version=\"1.0\"?><d:multistatus xmlns:d=\"DAV:\">" + responses + "<d:sync-token>" + token +
           "</d:sync-token></d:multistatus>";
}

// The token a request asks with.
QByteArray tokenOf(const QByteArray& body) {
    const qsizetype from = body.indexOf("<d:sync-token>") + 14, to = body.indexOf("</d:sync-token>");
    return from >= 14 && to >= from ? body.mid(from, to - from) : QByteArray("?");
}
} // namespace

class TestCardDavListing : public QObject {
    Q_OBJECT
private slots:
    void listingInPiecesIsReadWhole_data();
    void listingInPiecesIsReadWhole();
};

void TestCardDavListing::listingInPiecesIsReadWhole_data() {
    // The answers by the token asked with; "more" in an answer is the 507 for the book.
    QTest::addColumn<Answers>("answers");
    QTest::addColumn<QStringList>("present");
    QTest::addColumn<QStringList>("removed");
    QTest::addColumn<QString>("token");
    QTest::addColumn<QByteArrayList>("asked");
    QTest::addColumn<QString>("error"); // how the listing stopped; empty when it came whole
    const QByteArray more = response("/book/", "507 Insufficient Storage");
    QTest::newRow("one piece") << Answers{{"", multistatus(response("/book/a.vcf", "200 OK", "\"1\"") +
                                                               response("/book/b.vcf", "200 OK", "\"2\""),
                                                           "t1")}}
                               << QStringList{"/book/a.vcf", "/book/b.vcf"} << QStringList{} << "t1"
                               << QByteArrayList{""} << "";
    QTest::newRow("three pieces") << Answers{{"", multistatus(response("/book/a.vcf", "200 OK", "\"1\"") + more, "t1")},
                                             {"t1",
                                              multistatus(response("/book/b.vcf", "200 OK", "\"2\"") + more, "t2")},
                                             {"t2", multistatus(response("/book/c.vcf", "200 OK", "\"3\""), "t3")}}
                                  << QStringList{"/book/a.vcf", "/book/b.vcf", "/book/c.vcf"} << QStringList{} << "t3"
                                  << QByteArrayList{"", "t1", "t2"} << "";
    // A later piece has the last word on a card.
    QTest::newRow("changed, then removed")
        << Answers{{"t0", multistatus(response("/book/a.vcf", "200 OK", "\"1\"") +
                                          response("/book/b.vcf", "404 Not Found") + more,
                                      "t1")},
                   {"t1",
                    multistatus(response("/book/a.vcf", "404 Not Found") + response("/book/b.vcf", "200 OK", "\"5\""),
                                "t2")}}
        << QStringList{"/book/b.vcf"} << QStringList{"/book/a.vcf"} << "t2" << QByteArrayList{"t0", "t1"} << "";
    // A piece that does not move the token on would be asked for forever: nothing is taken from it.
    QTest::newRow("pieces that never end")
        << Answers{{"", multistatus(response("/book/a.vcf", "200 OK", "\"1\"") + more, "t1")},
                   {"t1", multistatus(more, "t1")}}
        << QStringList{} << QStringList{} << "" << QByteArrayList{"", "t1"}
        << "The address book server 127.0.0.1 sent the list of changes in pieces "
           "that never came to an end, so Zindo did not sync with it.";
}

void TestCardDavListing::listingInPiecesIsReadWhole() {
    QFETCH(Answers, answers);
    QFETCH(QStringList, present);
    QFETCH(QStringList, removed);
    QFETCH(QString, token);
    QFETCH(QByteArrayList, asked);
    QFETCH(QString, error);
    ScriptedHttpServer server([&](const ScriptedHttpServer::Request& r) {
        for (const auto& [token, body] : answers)
            if (token == tokenOf(r.body))
                return Reply{207, body, {{"Content-Type", "application/xml"}}};
        return Reply{403, "<d:error xmlns:d=\"DAV:\"><d:valid-sync-token/></d:error>", {}};
    });
    QVERIFY(!server.baseUrl().isEmpty());
    CardDavClient client(QUrl(server.baseUrl() + "/book/"), "ann", "pw", 5000);
    CardDavClient::Listing l;
    QString stopped;
    try {
        l = client.changesSince(QString::fromLatin1(answers.first().first));
    } catch (const CardDavError& e) {
        stopped = e.words();
    }
    QCOMPARE(stopped, error);
    QStringList got;
    for (const CardDavClient::Entry& e : l.present)
        got << e.href;
    got.sort();
    QCOMPARE(got, present);
    QStringList gone = l.removed;
    gone.sort();
    QCOMPARE(gone, removed);
    QCOMPARE(l.token, token);
    QByteArrayList tokens;
    for (const ScriptedHttpServer::Request& r : server.requests())
        tokens << tokenOf(r.body);
    QCOMPARE(tokens, asked);
}

QTEST_GUILESS_MAIN(TestCardDavListing)
#include "tst_carddav_listing.moc"
