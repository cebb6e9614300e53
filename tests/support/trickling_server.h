// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QList>
#include <QTcpServer>
#include <QUrl>

class QTcpSocket;
class QTimer;

// A server on 127.0.0.1 that takes every request and answers it with a status line promising a long body, then
// one byte of it every stepMs: never silent, never done. After giveUpMs it closes the connection, so a client
// that waits for the whole answer ends the test at last instead of hanging it. Lives on the thread that makes it.
class TricklingServer {
public:
    explicit TricklingServer(int stepMs = 100, int giveUpMs = 15000);
    ~TricklingServer();
    TricklingServer(const TricklingServer&) = delete;
    TricklingServer& operator=(const TricklingServer&) = delete;

    bool listening() const { return m_server.isListening(); }
    // An address book there (any path).
    QUrl book() const;
    int requests() const { return m_requests; }

private:
    void serve(QTcpSocket* socket);

    QTcpServer m_server;
    int m_stepMs;
    int m_giveUpMs;
    int m_requests = 0;
};
