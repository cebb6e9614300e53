// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <functional>

#include <QByteArray>
#include <QList>
#include <QMap>
#include <QString>

#include "support/scripted_http_server.h"

// An address book of a test's own at http://127.0.0.1:<port>/book/, enough for a whole sync (the book's
// properties, the collection sync or the listing of every card, multiget, PUT and DELETE with their conditions),
// for the listings a real server gives rarely: one it cuts short, one without some ETags, a card that moves while
// a sync reads the book. It runs on the test's thread, as ScriptedHttpServer does.
class ScriptedBook {
public:
    explicit ScriptedBook(bool syncCollection);

    // The book's URL, ending in "/"; empty when the server could not listen.
    QString url() const;
    // The href of a card of the book.
    static QString href(const QString& name);
    // A card written or removed by another program.
    void put(const QString& name, const QByteArray& card);
    void remove(const QString& name);
    // A card moved to another address as it is, with its ETag (as a WebDAV MOVE may keep it).
    void move(const QString& from, const QString& to);
    QStringList names() const { return m_cards.keys(); }

    // What the listing of every card (PROPFIND depth 1) leaves out or gets wrong: only the first `listed` cards by
    // name (-1: all), the first `withoutEtag` of them without their ETag, a 507 for the book itself (cut short).
    struct Cut {
        int listed = -1;
        int withoutEtag = 0;
        bool more = false;
    };
    void setCut(Cut cut) { m_cut = cut; }
    // Runs once, right after the next listing is answered (the book changes while the sync reads it).
    void afterNextListing(std::function<void()> change) { m_afterListing = std::move(change); }

    const QList<ScriptedHttpServer::Request>& requests() const { return m_server.requests(); }

private:
    struct Card {
        QByteArray etag;
        QByteArray data;
    };
    ScriptedHttpServer::Reply answer(const ScriptedHttpServer::Request& r);
    ScriptedHttpServer::Reply listing(const ScriptedHttpServer::Request& r);
    ScriptedHttpServer::Reply multiget(const QByteArray& body) const;
    QByteArray token() const;
    void changed(const QString& name);

    bool m_syncCollection;
    QMap<QString, Card> m_cards;
    QStringList m_changes; // the name of each card changed, in turn: the token of the book is their count
    int m_etags = 0;
    Cut m_cut;
    std::function<void()> m_afterListing;
    ScriptedHttpServer m_server; // last: its answers use what is above
};
