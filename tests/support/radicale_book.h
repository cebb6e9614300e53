// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "core/sync/address_book_sync.h"
#include "support/private_radicale.h"

#include <QByteArray>
#include <QString>
#include <QStringList>

class DataConnection;

// An address book of the test's own on a private CardDAV server (Radicale), made at once, for the tests of the
// sync: the server, the book's address and the account a sync uses. A fixture cannot fail a test from inside
// itself, so it tells: skip where missing() says why (outside CI only), then check ok(), e.g.
// QVERIFY2(book.ok(), book.error()).
class RadicaleBook {
public:
    explicit RadicaleBook(const QString& name);

    static QString missing() { return PrivateRadicale::missing(); }
    bool ok() const { return m_error.isEmpty(); }
    const char* error() const { return m_error.constData(); }

    const QString& url() const { return m_url; }
    SyncAccount account() const { return {QUrl(m_url), m_server.user(), m_server.password()}; }
    PrivateRadicale& server() { return m_server; }

    // Adds a person of each of these last names (no other field) to the data file.
    static void addPeople(DataConnection& conn, const QStringList& lastNames);

private:
    PrivateRadicale m_server;
    QString m_url;
    QByteArray m_error;
};
