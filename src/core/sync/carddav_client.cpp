// SPDX-License-Identifier: GPL-3.0-or-later
#include "core/sync/carddav_client.h"

#include <QEventLoop>
#include <QHash>
#include <QHostAddress>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QSet>
#include <QSslError>
#include <QTimer>
#include <QXmlStreamReader>

#include <algorithm>
#include <memory>
#include <vector>

namespace {
// Elements are matched by namespace URI and local name, so a server may pick its own prefixes (d:,
// D: or none) and still be read.
constexpr char kDav[] = "DAV:";
constexpr char kCardDav[] = "urn:ietf:params:xml:ns:carddav";
constexpr char kSslProblem[] = "zindoSslProblem"; // a reply's property: what its certificate check said
constexpr int kStopLookMs = 50;                   // how often a wait looks whether a stop was asked

bool isLoopback(const QString& host) {
    if (host.compare(QLatin1String("localhost"), Qt::CaseInsensitive) == 0)
        return true;
    const QHostAddress a(host);
    return !a.isNull() && a.isLoopback();
}

// One response of a multistatus answer.
struct DavResponse {
    QString href;
    int status = 0;     // of the response itself (a removal in the collection sync), 0 when none
    // Stays 0 when no propstat had a 2xx status, which is how multiget knows a card came without
    // its data.
    int propStatus = 0; // of the properties read
    QString etag;
    QByteArray addressData;
    QString syncToken;
    bool addressBook = false;
    bool syncReport = false;
};

// The second word of the line is the code; a line of fewer than two words, or a second word that
// is no number, gives 0, which callers read as no status.
int statusOf(const QString& line) {
    // "HTTP/1.1 404 Not Found"
    const QStringList parts = line.trimmed().split(QLatin1Char(' '));
    return parts.size() >= 2 ? parts[1].toInt() : 0;
}

struct Multistatus {
    QList<DavResponse> responses;
    QString syncToken; // of the whole answer (collection sync)
    // True once a multistatus element was met and the XML had no error up to its end; responses
    // may hold entries even when this is false.
    bool ok = false;
};

// Reads the answer in one pass. Two flags say whether the reader is within a response or a
// propstat, because href, status and sync-token mean different things by place. Elements are
// otherwise found at whatever depth they stand, such as addressbook inside resourcetype.
Multistatus parseMultistatus(const QByteArray& body) {
    Multistatus m;
    QXmlStreamReader x(body);
    DavResponse current;
    bool inResponse = false, inPropstat = false;
    int propstatStatus = 0;
    DavResponse props; // what one propstat says, kept only when its status is 2xx
    while (!x.atEnd()) {
        x.readNext();
        const auto ns = x.namespaceUri();
        const auto name = x.name();
        if (x.isStartElement()) {
            if (ns == QLatin1String(kDav) && name == QLatin1String("multistatus")) {
                m.ok = true;
            } else if (ns == QLatin1String(kDav) && name == QLatin1String("response")) {
                inResponse = true;
                current = {};
            } else if (!inResponse && ns == QLatin1String(kDav) && name == QLatin1String("sync-token")) {
                // Outside any response the token belongs to the whole listing; within a propstat
                // the same element is a property of one resource and goes to props instead.
                m.syncToken = x.readElementText().trimmed();
            } else if (inResponse && ns == QLatin1String(kDav) && name == QLatin1String("propstat")) {
                inPropstat = true;
                propstatStatus = 0;
                // Cleared for each propstat, so values of a refused one cannot slip into the next.
                props = {};
            } else if (inResponse && ns == QLatin1String(kDav) && name == QLatin1String("href") && !inPropstat) {
                // An href inside a propstat is part of a property's value, so it must not replace
                // the address of the response.
                current.href = x.readElementText().trimmed();
            } else if (inResponse && ns == QLatin1String(kDav) && name == QLatin1String("status")) {
                // A status within a propstat tells about its properties, one directly in the
                // response about the resource itself (404 for a removal, 507 for a cut listing).
                const int s = statusOf(x.readElementText());
                if (inPropstat)
                    propstatStatus = s;
                else
                    current.status = s;
            } else if (inPropstat && ns == QLatin1String(kDav) && name == QLatin1String("getetag")) {
                props.etag = x.readElementText().trimmed();
            } else if (inPropstat && ns == QLatin1String(kDav) && name == QLatin1String("sync-token")) {
                props.syncToken = x.readElementText().trimmed();
            } else if (inPropstat && ns == QLatin1String(kCardDav) && name == QLatin1String("address-data")) {
                // Not trimmed, unlike the other texts: the card is handed on as the server gave
                // it.
                props.addressData = x.readElementText().toUtf8();
            } else if (inPropstat && ns == QLatin1String(kCardDav) && name == QLatin1String("addressbook")) {
                props.addressBook = true;
            } else if (inPropstat && ns == QLatin1String(kDav) && name == QLatin1String("sync-collection")) {
                props.syncReport = true;
            }
        } else if (x.isEndElement()) {
            if (ns == QLatin1String(kDav) && name == QLatin1String("propstat")) {
                inPropstat = false;
                // The decision waits for the end tag because the status may follow the properties.
                // With getetag under 200 and address-data under 404, the ETag is kept and the
                // address data dropped; a propstat without a status counts as 0 and is dropped
                // too.
                if (propstatStatus / 100 == 2) {
                    current.propStatus = propstatStatus;
                    // Empty values never overwrite, so a second 2xx propstat adds to what the
                    // first one gave.
                    if (!props.etag.isEmpty())
                        current.etag = props.etag;
                    if (!props.syncToken.isEmpty())
                        current.syncToken = props.syncToken;
                    if (!props.addressData.isEmpty())
                        current.addressData = props.addressData;
                    current.addressBook = current.addressBook || props.addressBook;
                    current.syncReport = current.syncReport || props.syncReport;
                }
            } else if (ns == QLatin1String(kDav) && name == QLatin1String("response")) {
                inResponse = false;
                m.responses.append(current);
            }
        }
    }
    // A body cut off half-way is an XML error, so a partial list is never taken for a whole one.
    if (x.hasError())
        m.ok = false;
    return m;
}

// The multistatus of an answer from host (with at least one response where atLeastOne); an answer that does not
// read as one stops the sync.
Multistatus readMultistatus(const QByteArray& body, const QString& host, bool atLeastOne = false) {
    Multistatus m = parseMultistatus(body);
    if (!m.ok || (atLeastOne && m.responses.isEmpty()))
        throw CardDavError(CardDavError::Kind::Server,
                           QStringLiteral("The address book server %1 gave an answer Zindo cannot read.").arg(host));
    return m;
}

// Tokens and hrefs come from the server and go into XML text, so "a&b" must be sent as "a&amp;b"
// or the request would not be well formed.
QString xmlEscaped(const QString& s) {
    return s.toHtmlEscaped();
}

// A path as the server compares it: without a final "/".
QString trimmedPath(QString p) {
    // "/dav/book/" and "/dav/book" both give "/dav/book", so the book is known among the responses
    // whichever way the server writes it; "/" gives an empty string.
    while (p.endsWith(QLatin1Char('/')))
        p.chop(1);
    return p;
}
} // namespace

// Returns an empty string when the address may be used, otherwise the sentence for the user. The
// address is quoted without its user info, so a password typed into it is not shown back.
QString CardDavClient::refusedAddress(const QUrl& url) {
    if (!url.isValid() || url.host().isEmpty())
        return QStringLiteral("\"%1\" is not the address of an address book (it begins with https://).")
            .arg(url.toString(QUrl::RemoveUserInfo));
    if (!url.password().isEmpty() || !url.userName().isEmpty())
        return QStringLiteral("Type the user name and the password in their own boxes, not in the address.");
    const QString scheme = url.scheme().toLower();
    if (scheme == QLatin1String("https"))
        return {};
    // Plain http is let through for this machine alone, where the password does not cross a
    // network.
    if (scheme == QLatin1String("http") && isLoopback(url.host()))
        return {};
    if (scheme == QLatin1String("http"))
        return QStringLiteral("Zindo syncs over https only, so the password and the people never cross the network "
                              "in the clear: begin the address with https://.");
    return QStringLiteral("\"%1\" is not the address of an address book (it begins with https://).")
        .arg(url.toString(QUrl::RemoveUserInfo));
}

// Throws before any request is made when the address is refused, so a client that exists has an
// https book, or an http one on this machine.
CardDavClient::CardDavClient(const QUrl& book, const QString& user, const QString& password, int timeoutMs)
    : m_book(book), m_timeoutMs(timeoutMs), m_net(std::make_unique<QNetworkAccessManager>()) {
    if (const QString why = refusedAddress(book); !why.isEmpty())
        throw CardDavError(CardDavError::Kind::Address, why);
    // Relative names resolve against the last "/": without it, "a.vcf" against /dav/book would
    // give /dav/a.vcf instead of /dav/book/a.vcf.
    if (!m_book.path().endsWith(QLatin1Char('/')))
        m_book.setPath(m_book.path() + QLatin1Char('/'));
    m_authorization = "Basic " + (user + QLatin1Char(':') + password).toUtf8().toBase64();
    // Every request carries the password in its Authorization header, so a redirect is followed
    // only to the same scheme, host and port.
    m_net->setRedirectPolicy(QNetworkRequest::SameOriginRedirectPolicy);
}

CardDavClient::~CardDavClient() = default;

// Gives a path without scheme or host. For a book at /dav/book/ the name "a b.vcf" becomes
// /dav/book/a%20b.vcf, and a "/" in the name becomes %2F, so the card stays directly inside the
// book.
QString CardDavClient::hrefFor(const QString& name) const {
    return QString::fromUtf8(m_book.toEncoded(QUrl::RemoveScheme | QUrl::RemoveAuthority | QUrl::RemoveQuery |
                                              QUrl::RemoveFragment)) +
           QString::fromUtf8(QUrl::toPercentEncoding(name));
}

// An empty href means the book itself. Others may be a full URL or a path; both are resolved
// against the book, and all requests are built here, so the check of the address below covers each
// of them.
QNetworkRequest CardDavClient::request(const QString& href) const {
    // fromEncoded, because hrefs are already percent-encoded and must not be encoded a second
    // time.
    const QUrl url = href.isEmpty() ? m_book : m_book.resolved(QUrl::fromEncoded(href.toUtf8()));
    // A card the server names on another scheme, host or port is never asked for with the password.
    if (url.scheme() != m_book.scheme() || url.host() != m_book.host() || url.port() != m_book.port())
        throw CardDavError(CardDavError::Kind::Server,
                           QStringLiteral("The address book server %1 named a card at another address (%2).")
                               .arg(m_book.host(), url.toString(QUrl::RemoveUserInfo | QUrl::RemoveQuery)));
    QNetworkRequest r(url);
    r.setRawHeader("Authorization", m_authorization);
    // ETags and tokens must tell the server's present state, so no cached answer will do.
    r.setAttribute(QNetworkRequest::CacheLoadControlAttribute, QNetworkRequest::AlwaysNetwork);
    return r;
}

QString CardDavClient::stoppedWords() {
    return QStringLiteral("The sync was stopped before it ended; the next sync finishes it.");
}

void CardDavClient::throwStopped() {
    throw CardDavError(CardDavError::Kind::Stopped, stoppedWords());
}

// Runs the loop until the caller's own connection quits it or a stop is asked. It throws on a stop
// and knows nothing of the replies, so the caller must abort those still under way.
void CardDavClient::waitIn(QEventLoop& loop) {
    QTimer look;
    look.setInterval(kStopLookMs);
    // The stop is a plain flag set from another thread and cannot wake the loop, so it is looked
    // at every 50 ms.
    QObject::connect(&look, &QTimer::timeout, &loop, [this, &loop] {
        if (stopAsked())
            loop.quit();
    });
    look.start();
    // User input is held back while waiting, so no click or key is handled in this inner loop.
    loop.exec(QEventLoop::ExcludeUserInputEvents);
    // Looked at once more after the loop ends for any reason: a stop that arrives together with an
    // answer wins over the answer.
    if (stopAsked())
        throwStopped();
}

// Sends and returns at once. The caller owns the reply from here: it goes to finish() once
// finished, or is aborted and released with deleteLater().
QNetworkReply* CardDavClient::start(const QByteArray& verb, const QString& href, const QByteArray& body,
                                    const Headers& headers, Wait wait) {
    if (stopAsked())
        throwStopped();
    QNetworkRequest r = request(href);
    for (const auto& [name, value] : headers)
        r.setRawHeader(name, value);
    // A server may need long to gather a listing before its first byte, so that first wait is
    // kListingWaits times the usual one.
    const int firstWordMs = wait == Wait::Listing ? m_timeoutMs * kListingWaits : m_timeoutMs;
    r.setTransferTimeout(firstWordMs);
    QNetworkReply* reply = m_net->sendCustomRequest(r, verb, body);
    // The whole answer by the deadline, however the server spaces its bytes (the transfer timeout only counts
    // silence); a listing's counted from the answer's beginning, its status line and headers.
    auto* deadline = new QTimer(reply);
    deadline->setSingleShot(true);
    // The timer is a child of the reply and the reply is the connection's context, so neither can
    // act on the other once the reply is gone.
    QObject::connect(deadline, &QTimer::timeout, reply, [reply] {
        if (!reply->isFinished())
            reply->abort();
    });
    deadline->start(firstWordMs);
    if (wait == Wait::Listing) {
        // Shared because the lambda outlives this function. The signal can come more than once,
        // and restarting the timer each time would let a slow server push its deadline on without
        // end.
        auto begun = std::make_shared<bool>(false);
        QObject::connect(reply, &QNetworkReply::metaDataChanged, deadline, [deadline, begun, ms = m_timeoutMs] {
            if (!*begun) {
                *begun = true;
                // Restarting drops what was left of the long first wait: from here the body has
                // the ordinary time.
                deadline->start(ms);
            }
        });
    }
    // Never ignored: kept to be told.
    QObject::connect(reply, &QNetworkReply::sslErrors, reply, [reply](const QList<QSslError>& errors) {
        // Only noted here: as ignoreSslErrors() is not called, the connection fails, and finish()
        // reads the property to tell the user why.
        if (!errors.isEmpty())
            reply->setProperty(kSslProblem, errors.first().errorString());
    });
    return reply;
}

// Takes over a finished reply. What means the same for every request (certificate, no answer, a
// refused login) throws here; any other status goes back to the caller, who knows what was asked.
CardDavClient::Answer CardDavClient::finish(QNetworkReply* reply) {
    // Released on every way out, the throws included.
    std::unique_ptr<QNetworkReply, void (*)(QNetworkReply*)> done(reply, [](QNetworkReply* r) { r->deleteLater(); });
    Answer a;
    // 0 when the server sent no HTTP status at all.
    a.status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
    a.body = reply->isOpen() ? reply->readAll() : QByteArray(); // closed once stopped
    a.etag = reply->rawHeader("ETag");
    const QNetworkReply::NetworkError error = reply->error();
    const QString errorText = reply->errorString();
    const QString sslProblem = reply->property(kSslProblem).toString();
    const QString host = m_book.host();
    // Comes before the test for status 0: a failed handshake has no status either and would be
    // told as a server that cannot be reached.
    if (!sslProblem.isEmpty() || error == QNetworkReply::SslHandshakeFailedError) {
        const QString why = sslProblem.isEmpty() ? errorText : sslProblem;
        throw CardDavError(CardDavError::Kind::Certificate,
                           QStringLiteral("The certificate of %1 could not be trusted (%2), so Zindo did not sync "
                                          "with it.")
                               .arg(host, why));
    }
    // Stopped at its deadline, perhaps half-way through an answer: no answer.
    if (error == QNetworkReply::OperationCanceledError || error == QNetworkReply::TimeoutError)
        a.status = 0;
    if (a.status == 0) {
        QString why;
        switch (error) {
        case QNetworkReply::ConnectionRefusedError:
            why = QStringLiteral("nothing answers there");
            break;
        case QNetworkReply::HostNotFoundError:
            why = QStringLiteral("there is no such server name");
            break;
        // Both the deadline's abort() and the transfer timeout end up here, so they share the same
        // words. A stop by the user does not: waitIn() throws before finish() is called.
        case QNetworkReply::TimeoutError:
        case QNetworkReply::OperationCanceledError:
            why = QStringLiteral("it did not answer in time");
            break;
        case QNetworkReply::RemoteHostClosedError:
            why = QStringLiteral("it closed the connection");
            break;
        default:
            why = errorText;
        }
        throw CardDavError(CardDavError::Kind::Unreachable,
                           QStringLiteral("The address book server %1 cannot be reached: %2.").arg(host, why));
    }
    if (a.status == 401)
        throw CardDavError(
            CardDavError::Kind::Login,
            QStringLiteral("The address book server %1 did not accept the user name or the password.").arg(host), 401);
    return a;
}

CardDavClient::Answer CardDavClient::send(const QByteArray& verb, const QString& href, const QByteArray& body,
                                          const Headers& headers, Wait wait) {
    QNetworkReply* reply = start(verb, href, body, headers, wait);
    // A reply that is already finished will not signal again, and waiting for it would last until
    // a stop.
    if (!reply->isFinished()) {
        QEventLoop loop;
        QObject::connect(reply, &QNetworkReply::finished, &loop, &QEventLoop::quit);
        try {
            waitIn(loop);
        } catch (...) {
            // The loop is declared outside the try, so it still exists when abort() makes the
            // reply signal its end.
            reply->abort();
            reply->deleteLater();
            throw;
        }
    }
    return finish(reply);
}

// Throws in every case; written() relies on this, having no return after its call. "what"
// completes the sentence for the user.
void CardDavClient::fail(const Answer& a, const QString& what) const {
    const QString host = m_book.host();
    // Told apart by its kind, since the card has a newer version on the server and the write was
    // not done.
    if (a.status == 412)
        throw CardDavError(CardDavError::Kind::Changed, QStringLiteral("%1 changed on the server meanwhile.").arg(what),
                           412);
    if (a.status == 403)
        throw CardDavError(CardDavError::Kind::Server,
                           QStringLiteral("The address book server %1 refused %2: the user may not use this address "
                                          "book.")
                               .arg(host, what),
                           403);
    if (a.status == 404)
        throw CardDavError(CardDavError::Kind::Address,
                           QStringLiteral("There is no address book at %1.").arg(m_book.toString(QUrl::RemoveUserInfo)),
                           404);
    throw CardDavError(
        CardDavError::Kind::Server,
        QStringLiteral("The address book server %1 refused %2 (status %3).").arg(host, what).arg(a.status), a.status);
}

// Depth 0 asks about the book alone. Coming back without a throw means that the server answers,
// takes the login and has an address book here; writeAll() uses it as such a test too.
CardDavClient::Book CardDavClient::probe() {
    const QByteArray body = "<?xml version=\"1.0\" encoding=\"utf-8\"?><d:propfind xmlns:d=\"DAV:\"><d:prop>"
                            "<d:resourcetype/><d:supported-report-set/></d:prop></d:propfind>";
    const Answer a = send("PROPFIND", {}, body, {{"Depth", "0"}, {"Content-Type", "application/xml; charset=utf-8"}});
    if (a.status != 207)
        fail(a, QStringLiteral("to show the address book"));
    const Multistatus m = readMultistatus(a.body, m_book.host(), true);
    const DavResponse& r = m.responses.first();
    if (!r.addressBook)
        throw CardDavError(CardDavError::Kind::Address,
                           QStringLiteral("%1 is not an address book.").arg(m_book.toString(QUrl::RemoveUserInfo)));
    Book b;
    // Whether the server names the sync-collection report, the one changesSince() asks for.
    b.syncCollection = r.syncReport;
    return b;
}

// Gives what changed since the token, with the token for the next time. An empty token asks for
// everything, as the standard sets for a first sync.
CardDavClient::Listing CardDavClient::changesSince(const QString& token) {
    // A server may answer in pieces: a 507 for the book itself says more is to come, asked for with the token of
    // the piece (RFC 6578, 3.6). Only the pieces together are the listing; a later piece says the last word on a
    // card.
    QHash<QString, qsizetype> presentAt;
    QSet<QString> removed;
    Listing l;
    QString asked = token;
    for (int piece = 0;; ++piece) {
        const Piece p = changesPiece(asked);
        for (const Entry& e : p.listing.present) {
            // A card removed in an earlier piece and present in this one is present.
            removed.remove(e.href);
            if (const auto at = presentAt.constFind(e.href); at != presentAt.constEnd()) {
                // Replaced in its place, so the newest ETag counts and the card is listed once.
                l.present[*at] = e;
            } else {
                presentAt.insert(e.href, l.present.size());
                l.present.append(e);
            }
        }
        for (const QString& href : p.listing.removed) {
            if (const auto at = presentAt.constFind(href); at != presentAt.constEnd()) {
                // Blanked rather than erased, since erasing would shift the positions kept in
                // presentAt. If piece 1 lists a.vcf and piece 2 removes it, its entry is emptied
                // here and swept out at the end, and a.vcf stands in removed.
                l.present[*at].href.clear();
                presentAt.erase(at);
            }
            removed.insert(href);
        }
        // The last piece's token stands for the whole listing; an earlier one would bring the
        // later pieces again.
        l.token = p.listing.token;
        if (!p.more)
            break;
        // A piece that does not move the token on, or no end in sight: the listing never comes whole.
        if (p.listing.token.isEmpty() || p.listing.token == asked || piece >= kMaxPieces)
            throw CardDavError(CardDavError::Kind::Server,
                               QStringLiteral("The address book server %1 sent the list of changes in pieces that "
                                              "never came to an end, so Zindo did not sync with it.")
                                   .arg(m_book.host()));
        asked = p.listing.token;
    }
    l.present.removeIf([](const Entry& e) { return e.href.isEmpty(); });
    l.removed = QStringList(removed.cbegin(), removed.cend());
    return l;
}

CardDavClient::Piece CardDavClient::changesPiece(const QString& token) {
    const QByteArray body = "<?xml version=\"1.0\" encoding=\"utf-8\"?><d:sync-collection xmlns:d=\"DAV:\">"
                            "<d:sync-token>" +
                            xmlEscaped(token).toUtf8() +
                            "</d:sync-token><d:sync-level>1</d:sync-level><d:prop><d:getetag/></d:prop>"
                            "</d:sync-collection>";
    const Answer a = send("REPORT", {}, body, {{"Content-Type", "application/xml; charset=utf-8"}}, Wait::Listing);
    // Must come before the general refusal, which would tell this 403 as missing rights.
    // Kind::Gone says instead that the token is no longer of use.
    if ((a.status == 403 || a.status == 409) && a.body.contains("valid-sync-token"))
        throw CardDavError(CardDavError::Kind::Gone, QStringLiteral("The server no longer knows the last sync."),
                           a.status);
    if (a.status != 207)
        fail(a, QStringLiteral("the list of changes"));
    const Multistatus m = readMultistatus(a.body, m_book.host());
    Piece p;
    p.listing.token = m.syncToken;
    const QString self = trimmedPath(request({}).url().path());
    for (const DavResponse& r : m.responses) {
        // Decoded paths are compared, so an href given as a full URL or with other
        // percent-encoding still matches the book.
        if (trimmedPath(QUrl::fromEncoded(r.href.toUtf8()).path()) == self) {
            p.more = p.more || r.status == 507;
            continue;
        }
        // A changed card usually has its status in the propstat and 0 here, so anything but 404
        // counts as present.
        if (r.status == 404)
            p.listing.removed << r.href;
        else
            p.listing.present.append({r.href, r.etag});
    }
    return p;
}

// Lists the book's members with their ETags by a plain PROPFIND. It gives no token and no
// removals: a removed card shows only by its absence.
CardDavClient::Listing CardDavClient::everything() {
    const QByteArray body = "<?xml version=\"1.0\" encoding=\"utf-8\"?><d:propfind xmlns:d=\"DAV:\"><d:prop>"
                            "<d:getetag/><d:resourcetype/></d:prop></d:propfind>";
    const Answer a =
        send("PROPFIND", {}, body, {{"Depth", "1"}, {"Content-Type", "application/xml; charset=utf-8"}}, Wait::Listing);
    if (a.status != 207)
        fail(a, QStringLiteral("the list of cards"));
    const Multistatus m = readMultistatus(a.body, m_book.host());
    Listing l;
    const QString self = trimmedPath(request({}).url().path());
    for (const DavResponse& r : m.responses) {
        // A 507 for the book means the list was cut short; whole then turns false, and a card's
        // absence proves nothing.
        if (trimmedPath(QUrl::fromEncoded(r.href.toUtf8()).path()) == self)
            l.whole = l.whole && r.status != 507;
        else if (r.status / 100 == 2 || r.status == 0)
            l.present.append({r.href, r.etag});
    }
    return l;
}

// Fetches the cards in batches: 1200 hrefs make requests of 500, 500 and 200, and an empty list
// makes none. Cards come in the server's order, and those it has no data for are left out, so
// match them by href and not by position.
QList<CardDavClient::Card> CardDavClient::multiget(const QStringList& hrefs) {
    QList<Card> cards;
    constexpr int kBatch = 500;
    for (int from = 0; from < hrefs.size(); from += kBatch) {
        QByteArray body = "<?xml version=\"1.0\" encoding=\"utf-8\"?><c:addressbook-multiget xmlns:d=\"DAV:\" "
                          "xmlns:c=\"urn:ietf:params:xml:ns:carddav\"><d:prop><d:getetag/><c:address-data/>"
                          "</d:prop>";
        for (int i = from; i < std::min<int>(from + kBatch, hrefs.size()); ++i)
            body += "<d:href>" + xmlEscaped(hrefs[i]).toUtf8() + "</d:href>";
        body += "</c:addressbook-multiget>";
        const Answer a = send("REPORT", {}, body, {{"Depth", "1"}, {"Content-Type", "application/xml; charset=utf-8"}},
                              Wait::Listing);
        if (a.status != 207)
            fail(a, QStringLiteral("the cards"));
        const Multistatus m = readMultistatus(a.body, m_book.host());
        for (const DavResponse& r : m.responses)
            if (r.propStatus / 100 == 2 && !r.addressData.isEmpty())
                cards.append({r.href, r.etag, r.addressData});
    }
    return cards;
}

namespace {
// The condition lets the server refuse a write over a version not seen here: If-Match with the
// ETag known, If-None-Match "*" for a card that must not exist yet. A removal without an ETag goes
// without a condition.
QList<QPair<QByteArray, QByteArray>> writeHeaders(const CardDavClient::Write& w) {
    QList<QPair<QByteArray, QByteArray>> headers;
    if (!w.remove)
        headers.emplaceBack("Content-Type", "text/vcard; charset=utf-8");
    if (!w.etag.isEmpty())
        headers.emplaceBack("If-Match", w.etag.toUtf8());
    else if (!w.remove)
        headers.emplaceBack("If-None-Match", "*");
    return headers;
}
} // namespace

// Sorts an answer into taken, changed meanwhile (412) or refused for this card alone, which let
// the other writes go on; all else throws and ends them.
CardDavClient::Written CardDavClient::written(const Write& w, const Answer& a) const {
    // A removal answered with 404 counts as done, as the card is already gone.
    if (w.remove ? (a.status / 100 == 2 || a.status == 404) : a.status / 100 == 2)
        return {QString::fromUtf8(a.etag), false};
    if (a.status == 412)
        return {{}, true, 0};
    // The request was wrong for this card alone (not the login, the user's rights or the address).
    if (a.status / 100 == 4 && a.status != 401 && a.status != 403 && a.status != 404)
        return {{}, false, a.status};
    // Reached by 403, by 404 for a card being put, and by server errors such as 500: the next card
    // would likely meet the same.
    fail(a, w.remove ? QStringLiteral("the removal of a card") : QStringLiteral("a card"));
}

namespace {
// A body this small is sent whole before any answer could come, so a refusal of it is always read.
constexpr qsizetype kLargeBody = 16 * 1024;

// A server that refuses a body too large for it may answer at once and close the connection without reading the
// rest, as its limit lets it: the client, still sending, meets the closed connection and loses the answer.
bool closedWhileSending(QNetworkReply* reply, const CardDavClient::Write& w) {
    // A status means an answer was read, and finish() can judge it. Without one, a 20 KB card may
    // be such a case, while a 10 KB card, under the limit of 16384 bytes, is treated as an
    // ordinary network error.
    if (w.remove || w.card.size() < kLargeBody || reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt())
        return false;
    const QNetworkReply::NetworkError e = reply->error();
    return e == QNetworkReply::RemoteHostClosedError || e == QNetworkReply::UnknownNetworkError;
}
} // namespace

// Writes one card and returns its new ETag, empty when the server sends none. An empty etag
// argument means the card must be new.
QString CardDavClient::put(const QString& href, const QByteArray& card, const QString& etag) {
    const Write w{href, card, etag, false, 0};
    const Answer a = send("PUT", href, card, writeHeaders(w));
    const Written done = written(w, a);
    // With a single card there is nothing to go on with, so both outcomes become errors here,
    // where writeAll() hands them to its callback.
    if (done.changed || done.refused)
        fail(a, QStringLiteral("a card"));
    return done.etag;
}

void CardDavClient::remove(const QString& href, const QString& etag) {
    const Write w{href, {}, etag, true, 0};
    const Answer a = send("DELETE", href, {}, writeHeaders(w));
    const Written done = written(w, a);
    if (done.changed || done.refused)
        fail(a, QStringLiteral("the removal of a card"));
}

// Keeps up to "parallel" writes under way, all on the calling thread. next fills in a write or
// returns false at the end; answered is called once for each write with an outcome. When an error
// is thrown, the writes still under way get no call, though the server may have done some of them.
void CardDavClient::writeAll(const std::function<bool(Write&)>& next,
                             const std::function<void(const Write&, const Written&)>& answered, int parallel) {
    struct Flying {
        QNetworkReply* reply;
        Write write;
    };
    // Declared before stop, which refers to it and so must be destroyed first.
    std::vector<Flying> flying;
    // On the way out by an error, the writes still under way are stopped.
    struct Stop {
        std::vector<Flying>& list;
        ~Stop() {
            for (Flying& f : list) {
                f.reply->abort();
                f.reply->deleteLater();
            }
        }
    } stop{flying};
    // Declared after stop and so destroyed before it: the aborts there can no longer signal to
    // this loop.
    QEventLoop loop;
    bool more = true;
    for (;;) {
        // 0 or a negative number counts as 1; otherwise nothing would be sent and the function
        // would return as if done.
        while (more && static_cast<int>(flying.size()) < std::max(parallel, 1)) {
            Write w;
            // The assignment is meant: once next has returned false it is not asked again.
            if (!(more = next(w)))
                break;
            QNetworkReply* reply = start(w.remove ? "DELETE" : "PUT", w.href, w.card, writeHeaders(w));
            QObject::connect(reply, &QNetworkReply::finished, &loop, &QEventLoop::quit);
            flying.push_back({reply, std::move(w)});
        }
        // Empty after the filling above means that next has no more and every answer was handled.
        if (flying.empty())
            return;
        const auto ready = [&] {
            // Asks the replies themselves instead of counting signals: one that finishes while the
            // loop is not running, as during probe(), is still found.
            return std::find_if(flying.begin(), flying.end(), [](const Flying& f) { return f.reply->isFinished(); });
        };
        auto done = ready();
        if (done == flying.end()) {
            waitIn(loop); // a stop throws: the Stop above ends the writes under way
            done = ready();
        }
        // Each answer in the order it came; a loop woken with none ready (it cannot be) just waits again.
        while (done != flying.end()) {
            // Taken out of the list before anything can throw, because finish() releases the reply
            // and Stop must not touch it again.
            Flying f = std::move(*done);
            flying.erase(done);
            if (closedWhileSending(f.reply, f.write)) {
                f.reply->deleteLater();
                // A server that still answers closed the connection on this card alone: too large for it.
                probe(); // throws when it does not answer
                // Reported as status 413 although no answer was read, so the card counts as
                // refused by itself and the other writes go on.
                answered(f.write, {{}, false, 413});
            } else {
                answered(f.write, written(f.write, finish(f.reply)));
            }
            // Searched anew, since erase() made the iterator invalid and more replies may have
            // finished meanwhile.
            done = ready();
        }
    }
}
