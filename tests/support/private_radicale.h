// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QProcess>
#include <QString>
#include <QTemporaryDir>

// A CardDAV server of a test's own: Radicale on 127.0.0.1 with a port of its own, its storage and its password
// file in a temporary folder, one user (user() / password()). start() says why it could not start; stop() ends
// it (the destructor too), so a test can also see how the program takes a server that is down. Its storage is
// not synced to the disk at every write unless asked (setFsync): nothing here outlives the test, and the disk is
// shared with other work, whose load would otherwise decide the times measured.
class PrivateRadicale {
public:
    PrivateRadicale();
    ~PrivateRadicale();
    PrivateRadicale(const PrivateRadicale&) = delete;
    PrivateRadicale& operator=(const PrivateRadicale&) = delete;

    // Where Radicale is not installed: the reason, else empty. A test skips on it outside CI only.
    static QString missing();

    // Empty when the server answers; otherwise why not. With tls, over https with a self-signed certificate
    // made for it, which no client trusts.
    QString start(bool tls = false);
    // Whether the server syncs each write to the disk, as a real one does; before start().
    void setFsync(bool on) { m_fsync = on; }
    qint64 processId() const { return m_server.processId(); }
    // The largest request body the server takes from the next start() on (it answers 413 to a larger one).
    void setMaxContentLength(qint64 bytes) { m_maxContentLength = bytes; }
    void stop();
    bool running() const { return m_server.state() == QProcess::Running; }

    // Makes an address book collection of the user's (MKCOL with the CardDAV resource type) and gives its URL,
    // ending in "/"; empty (and why in *error) when the server refused.
    QString makeBook(const QString& name, QString* error = nullptr);
    // The folder of a book's cards in the server's storage (one .vcf file a card), where a test may write cards
    // as the server keeps them.
    QString bookFolder(const QString& name) const;

    QString user() const { return QStringLiteral("alice"); }
    QString password() const { return QStringLiteral("correct horse 7"); }
    quint16 port() const { return m_port; }
    QString baseUrl() const;
    QString log() const;

private:
    QTemporaryDir m_dir;
    QProcess m_server;
    quint16 m_port = 0;
    bool m_tls = false;
    bool m_fsync = false;
    qint64 m_maxContentLength = 500000000;
};
