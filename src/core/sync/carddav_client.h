// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <atomic>
#include <functional>
#include <memory>
#include <stdexcept>

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>
#include <QUrl>

class QEventLoop;
class QNetworkAccessManager;
class QNetworkReply;
class QNetworkRequest;

// Why a request to the address book server failed, in the user's words (never with the password).
class CardDavError : public std::runtime_error {
public:
    enum class Kind {
        Address,     // the address is not one Zindo syncs with (not https, no address book there)
        Login,       // the user name or the password was refused
        Certificate, // the server's certificate is not trusted
        Unreachable, // no answer: the server is down, the name unknown, the network away
        Changed,     // the card changed on the server since it was read (a precondition failed)
        Gone,        // the sync token is no longer valid: a full listing is needed
        Stopped,     // the sync was stopped (the program ends, the data file is restored or moved)
        Server,      // any other refusal
    };
    CardDavError(Kind kind, const QString& words, int status = 0)
        : std::runtime_error(words.toStdString()), m_kind(kind), m_words(words), m_status(status) {}
    Kind kind() const { return m_kind; }
    const QString& words() const { return m_words; }
    int status() const { return m_status; }

private:
    Kind m_kind;
    QString m_words;
    int m_status;
};

// The requests of CardDAV (RFC 6352) and of the collection sync (RFC 6578) over Qt Network, each waited for (the
// writes of many cards several at once), so it belongs on a worker thread. https with the system's certificate
// check for every host; plain http only to the loopback address. The password goes in each request's
// Authorization header only. Every request has until its deadline to be answered whole (a server that trickles
// its answer is no answer), and a stop asked from another thread ends the one under way at once.
class CardDavClient {
public:
    // The book's URL (a collection, ending in "/" or given one); timeoutMs: each request's deadline (a listing's
    // answer may take kListingWaits of them to begin, and then has one to come whole). Throws
    // CardDavError (Address) for one Zindo refuses.
    CardDavClient(const QUrl& book, const QString& user, const QString& password, int timeoutMs = 60000);
    ~CardDavClient();
    CardDavClient(const CardDavClient&) = delete;
    CardDavClient& operator=(const CardDavClient&) = delete;

    // Why Zindo would not sync with this address; empty when it would.
    static QString refusedAddress(const QUrl& url);
    // Once *stop is true (set from any thread), the requests under way are stopped and every request throws
    // CardDavError (Stopped). stop outlives the client.
    void setStop(const std::atomic<bool>* stop) { m_stop = stop; }
    // The words of a stopped sync.
    static QString stoppedWords();

    struct Book {
        bool syncCollection = false; // the server offers the collection sync
    };
    // The book's properties (a PROPFIND of depth 0): also tells a wrong address or login early. Its sync token is
    // not asked for: a server may read every card to give it, and the collection sync gives it anyway.
    Book probe();

    struct Entry {
        QString href; // as the server gives it: an absolute path, percent-encoded
        QString etag;
    };
    struct Listing {
        QList<Entry> present; // cards there now (all of them, or those changed since the token)
        QStringList removed;  // hrefs removed since the token
        QString token;        // the token that stands for this listing
        bool whole = true;    // false: the server said it left cards out (a 507 for the book itself)
    };
    // The changes since a token of the collection sync (all cards for an empty token), whole: an answer the server
    // gives in pieces is asked on to its end. Throws CardDavError (Gone) for a token the server no longer knows,
    // (Server) for pieces that never end.
    Listing changesSince(const QString& token);
    // Every card with its ETag (PROPFIND depth 1), for a server without the collection sync. A card listed
    // without its ETag is listed with none (read to know it); an answer the server cut short is not whole.
    Listing everything();

    struct Card {
        QString href;
        QString etag;
        QByteArray data; // the vCard
    };
    // The cards at these hrefs (addressbook-multiget); a card gone meanwhile is left out.
    QList<Card> multiget(const QStringList& hrefs);
    // Writes a card: a new one only where none is (If-None-Match: *) when etag is empty, else only over that
    // version (If-Match). Returns the new ETag (empty when the server gives none). Throws CardDavError (Changed)
    // when the condition fails.
    QString put(const QString& href, const QByteArray& card, const QString& etag);
    // Removes a card only when it is still that version; a card already gone is no error.
    void remove(const QString& href, const QString& etag);

    // One write of writeAll(): a card put (as put() does) or removed (as remove() does).
    struct Write {
        QString href;
        QByteArray card; // the vCard put; empty for a removal
        QString etag;    // the version written over or removed; empty for a new card
        bool remove = false;
        int tag = 0; // the caller's own
    };
    struct Written {
        QString etag;         // the new ETag of a card put (empty when the server gives none)
        bool changed = false; // not written: the card changed on the server since it was read
        int refused = 0;      // not written: the status with which the server refused this card (and only it)
    };
    // Many writes, up to parallel at once on the connections Qt Network keeps to the server, so the server is
    // never idle waiting for the next one (two are enough for that: a server that does one write at a time, as
    // most lock their store, only spends more on more at once): next(w) gives each (false when none is left);
    // answered(w, written) runs for each as its answer comes, in that order. A card the server refuses (a request
    // it finds wrong, too large, of a kind it does not take) is answered as refused, and the others go on; so is a
    // large card whose connection the server closed before its answer could be read, when the server answers a
    // request of the book's after it (a body too large for it: refused with 413, its answer lost). Any
    // other failure (the login, the address, the server itself) throws CardDavError, once the writes
    // still under way are stopped (a write stopped half-way may or may not have reached the server: the next
    // sync meets the card by its UID).
    void writeAll(const std::function<bool(Write&)>& next,
                  const std::function<void(const Write&, const Written&)>& answered, int parallel = 2);

    // The href of a new card named name in the book.
    QString hrefFor(const QString& name) const;
    const QUrl& book() const { return m_book; }

private:
    struct Answer {
        int status = 0;
        QByteArray body;
        QByteArray etag;
    };
    // One answer to a collection sync; more: the server said more is to come (a 507 for the book itself).
    struct Piece {
        Listing listing;
        bool more = false;
    };
    static constexpr int kMaxPieces = 10000;
    Piece changesPiece(const QString& token);
    using Headers = QList<QPair<QByteArray, QByteArray>>;
    // How long a request may wait for the first word of its answer. A listing (or a read of many cards) may make
    // the server read every card of the book first, in silence, which takes long for a large book it never read
    // before: it may wait kListingWaits deadlines. Once the answer begins, it has one deadline to come whole.
    enum class Wait { Answer, Listing };
    static constexpr int kListingWaits = 15;
    Answer send(const QByteArray& verb, const QString& href, const QByteArray& body, const Headers& headers,
                Wait wait = Wait::Answer);
    // A request on its way, and its answer once finished (the reply then deleted); the errors every request
    // shares (certificate, no answer, login) thrown.
    QNetworkReply* start(const QByteArray& verb, const QString& href, const QByteArray& body, const Headers& headers,
                         Wait wait = Wait::Answer);
    Answer finish(QNetworkReply* reply);
    // Runs loop until it is quit, or a stop is asked (then throws Stopped).
    void waitIn(QEventLoop& loop);
    [[noreturn]] static void throwStopped();
    bool stopAsked() const { return m_stop && m_stop->load(); }
    QNetworkRequest request(const QString& href) const;
    [[noreturn]] void fail(const Answer& a, const QString& what) const;
    // What the answer to a write says; a refusal other than a changed card throws.
    Written written(const Write& w, const Answer& a) const;

    QUrl m_book;
    QByteArray m_authorization;
    int m_timeoutMs;
    const std::atomic<bool>* m_stop = nullptr;
    std::unique_ptr<QNetworkAccessManager> m_net;
};
