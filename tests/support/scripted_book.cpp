// SPDX-License-Identifier: GPL-3.0-or-later
#include "support/scripted_book.h"

#include <QRegularExpression>
#include <QSet>
#include <QUrl>

#include <utility>

namespace {
using Reply = ScriptedHttpServer::Reply;
constexpr char kBook[] = "/book/";

// HTTP header names ignore case. A missing header and an empty one both give an empty result.
QByteArray header(const ScriptedHttpServer::Request& r, const char* name) {
    for (const auto& [n, value] : r.headers)
        if (n.compare(name, Qt::CaseInsensitive) == 0)
            return value;
    return {};
}

// Declares the prefixes d and c that the fragments from response() and gone() use. The token is
// added for collection syncs only; a PROPFIND answer has none.
QByteArray multistatus(const QByteArray& responses, const QByteArray& token = {}) {
    QByteArray out = "<?xml version=\"1.0\"?><d:multistatus xmlns:d=\"DAV:\" "
                     "xmlns:c=\"urn:ietf:params:xml:ns:carddav\">" +
                     responses;
    if (!token.isEmpty())
        out += "<d:sync-token>" + token + "</d:sync-token>";
    return out + "</d:multistatus>";
}

// props goes in as XML, so a caller with free text must escape it first, as multiget() does with
// the card.
QByteArray response(const QString& href, const QByteArray& props) {
    return "<d:response><d:href>" + href.toUtf8() + "</d:href><d:propstat><d:prop>" + props +
           "</d:prop><d:status>HTTP/1.1 200 OK</d:status></d:propstat></d:response>";
}

// The status stands directly in the response, without properties: the form for a member that is
// gone, and for the 507 on the book itself.
QByteArray gone(const QString& href, const QByteArray& status = "404 Not Found") {
    return "<d:response><d:href>" + href.toUtf8() + "</d:href><d:status>HTTP/1.1 " + status +
           "</d:status></d:response>";
}

Reply xml(const QByteArray& body) {
    return {207, body, {{"Content-Type", "application/xml; charset=utf-8"}}};
}
} // namespace

// The handler keeps this object's address, so the book must stay where it is while the server can
// call it.
ScriptedBook::ScriptedBook(bool syncCollection)
    : m_syncCollection(syncCollection), m_server([this](const ScriptedHttpServer::Request& r) { return answer(r); }) {}

// An empty base stays empty instead of becoming a bare "/book/", so a test can tell that there is
// no server address.
QString ScriptedBook::url() const {
    const QString base = m_server.baseUrl();
    return base.isEmpty() ? base : base + QLatin1String(kBook);
}

QString ScriptedBook::href(const QString& name) {
    return QLatin1String(kBook) + name;
}

// The counter goes up at each put, so even the same card stored again gets a new etag; the first
// is "e1", with the quotes as part of it.
void ScriptedBook::put(const QString& name, const QByteArray& card) {
    m_cards[name] = {"\"e" + QByteArray::number(++m_etags) + '"', card};
    changed(name);
}

void ScriptedBook::remove(const QString& name) {
    m_cards.remove(name);
    changed(name);
}

// The card keeps its etag under the new name. Both names are noted, so a sync reports the old one
// as gone and the new one as present.
void ScriptedBook::move(const QString& from, const QString& to) {
    m_cards[to] = m_cards.take(from);
    changed(from);
    changed(to);
}

// Names are only added, never merged, because the length of this list is the sync token.
void ScriptedBook::changed(const QString& name) {
    m_changes << name;
}

// After three changes the token is "t3"; listing() reads the number back as the place to go on
// from.
QByteArray ScriptedBook::token() const {
    return "t" + QByteArray::number(m_changes.size());
}

// Routes a request in a fixed order: the book's own properties, listings, multiget, then single
// cards with their preconditions. What fits none of these gets 405.
ScriptedHttpServer::Reply ScriptedBook::answer(const ScriptedHttpServer::Request& r) {
    // Cards are stored under decoded names, so the path is decoded before the lookup.
    const QString path = QUrl::fromPercentEncoding(r.path);
    // sizeof counts the closing null, hence the 1 less: six characters are cut from "/book/a.vcf".
    // Another path gives an empty name, which never counts as an existing card.
    const QString name = path.startsWith(QLatin1String(kBook)) ? path.mid(int(sizeof(kBook)) - 1) : QString();
    if (r.verb == "PROPFIND" && header(r, "Depth") == "0") {
        // A client that reads this learns whether it may ask for changes or has to compare full
        // listings.
        QByteArray reports = m_syncCollection ? "<d:supported-report><d:report><d:sync-collection/></d:report>"
                                                "</d:supported-report>"
                                              : QByteArray();
        return xml(multistatus(
            response(QLatin1String(kBook), "<d:resourcetype><d:collection/><c:addressbook/></d:resourcetype>"
                                           "<d:supported-report-set>" +
                                               reports + "</d:supported-report-set>")));
    }
    if (r.verb == "PROPFIND" || (r.verb == "REPORT" && r.body.contains("sync-collection"))) {
        // The answer is built before the hook runs, so whatever the hook changes is missing from
        // it: the case of a book altered between listing and fetching.
        Reply listed = listing(r);
        // The hook is taken out before it is called, so it runs once and may set another for the
        // next listing.
        if (m_afterListing)
            std::exchange(m_afterListing, {})();
        return listed;
    }
    if (r.verb == "REPORT" && r.body.contains("addressbook-multiget"))
        return multiget(r.body);
    const auto card = m_cards.constFind(name);
    const QByteArray ifMatch = header(r, "If-Match");
    const bool exists = !name.isEmpty() && card != m_cards.constEnd();
    // Checked before either verb acts: a card that is gone or has another etag gives 412, and
    // nothing is changed.
    if (!ifMatch.isEmpty() && (!exists || card->etag != ifMatch))
        return {412, {}, {}};
    if (r.verb == "PUT") {
        // "*" means create only, so a card already there is not overwritten.
        if (header(r, "If-None-Match") == "*" && exists)
            return {412, {}, {}};
        put(name, r.body);
        // Looked up again after put(), which has just given the card a new etag.
        return {201, {}, {{"ETag", m_cards[name].etag}}};
    }
    if (r.verb == "DELETE") {
        if (!exists)
            return {404, {}, {}};
        remove(name);
        return {204, {}, {}};
    }
    return {405, {}, {}};
}

ScriptedHttpServer::Reply ScriptedBook::listing(const ScriptedHttpServer::Request& r) {
    QByteArray body;
    if (r.verb == "PROPFIND") {
        body = response(QLatin1String(kBook), "<d:resourcetype><d:collection/><c:addressbook/></d:resourcetype>");
        int i = 0;
        // m_cut shortens the answer, with a negative listed for no limit. With listed 2 and
        // withoutEtag 1, three cards give the first without an etag, the second with one, and the
        // third not at all.
        for (auto it = m_cards.cbegin(); it != m_cards.cend() && (m_cut.listed < 0 || i < m_cut.listed); ++it, ++i)
            body += response(href(it.key()), i < m_cut.withoutEtag ? QByteArray("<d:resourcetype/>")
                                                                   : "<d:getetag>" + it->etag + "</d:getetag>");
        // A 507 on the book's own address tells the client that the listing is not complete.
        if (m_cut.more)
            body += gone(QLatin1String(kBook), "507 Insufficient Storage");
        return xml(multistatus(body));
    }
    // The collection sync: every card for no token, else the cards changed since the token's count of changes.
    const QRegularExpression asked(QStringLiteral("<d:sync-token>([^<]*)</d:sync-token>"));
    const QString since = asked.match(QString::fromUtf8(r.body)).captured(1);
    // "t3" continues from change 3. Text without the t, or without a number after it, is unknown.
    bool known = since.isEmpty() || since.startsWith(QLatin1Char('t'));
    const int from = since.isEmpty() || !known ? 0 : since.mid(1).toInt(&known);
    // A count beyond the changes made cannot come from this book. The valid-sync-token error tells
    // the client to start over without a token.
    if (!known || from > m_changes.size())
        return {403, "<d:error xmlns:d=\"DAV:\"><d:valid-sync-token/></d:error>", {}};
    QSet<QString> named;
    // With changes a, b, a the token "t1" gives b, a. Without a token the stored cards are listed,
    // so removed ones are not mentioned.
    const QStringList names = since.isEmpty() ? m_cards.keys() : m_changes.mid(from);
    for (const QString& n : names) {
        // A card changed several times is reported once, with its present state.
        if (named.contains(n))
            continue;
        named.insert(n);
        // A changed name no longer stored was removed or moved away, and is reported as gone.
        const auto card = m_cards.constFind(n);
        body +=
            card != m_cards.constEnd() ? response(href(n), "<d:getetag>" + card->etag + "</d:getetag>") : gone(href(n));
    }
    return xml(multistatus(body, token()));
}

// Answers each address asked for, in the order of the request. The card is escaped because it
// stands inside XML, where a "<" or "&" of its own would break the answer.
ScriptedHttpServer::Reply ScriptedBook::multiget(const QByteArray& body) const {
    QByteArray out;
    const QRegularExpression hrefs(QStringLiteral("<d:href>([^<]*)</d:href>"));
    for (const QRegularExpressionMatch& m : hrefs.globalMatch(QString::fromUtf8(body))) {
        const QString h = m.captured(1);
        const QString n = h.startsWith(QLatin1String(kBook)) ? h.mid(int(sizeof(kBook)) - 1) : QString();
        const auto card = m_cards.constFind(n);
        // A missing card gets its own 404 entry and the others are still delivered, as when one
        // vanishes after the listing.
        if (n.isEmpty() || card == m_cards.constEnd())
            out += gone(h);
        else
            out += response(h, "<d:getetag>" + card->etag + "</d:getetag><c:address-data>" +
                                   QString::fromUtf8(card->data).toHtmlEscaped().toUtf8() + "</c:address-data>");
    }
    return xml(multistatus(out));
}
