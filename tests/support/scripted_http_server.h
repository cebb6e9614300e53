// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <functional>

#include <QByteArray>
#include <QHash>
#include <QList>
#include <QPair>
#include <QString>
#include <QTcpServer>

// An HTTP server of a test's own on 127.0.0.1 that answers each request as the test says, for answers a real
// server gives rarely (a listing in pieces, say). It runs on the test's thread: a client that waits in an event
// loop of its own is answered meanwhile. Requests on one connection are answered in turn.
class ScriptedHttpServer : public QObject {
public:
    struct Request {
        QByteArray verb;
        QByteArray path;
        QList<QPair<QByteArray, QByteArray>> headers;
        QByteArray body;
    };
    struct Reply {
        int status = 200;
        QByteArray body;
        QList<QPair<QByteArray, QByteArray>> headers;
    };
    explicit ScriptedHttpServer(std::function<Reply(const Request&)> answer);

    // The address of the server, "http://127.0.0.1:<port>"; empty when it could not listen.
    QString baseUrl() const;
    // The requests in the order they came.
    const QList<Request>& requests() const { return m_requests; }

private:
    void read(QTcpSocket* socket);

    std::function<Reply(const Request&)> m_answer;
    QList<Request> m_requests;
    QHash<QTcpSocket*, QByteArray> m_pending; // what came on each connection and was not answered yet
    QTcpServer m_server;                      // last: its connections end before what they use
};
