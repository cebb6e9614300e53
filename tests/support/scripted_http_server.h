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
        int afterMs = 0; // how long the server stays silent before it answers
    };
    explicit ScriptedHttpServer(std::function<Reply(const Request&)> answer);

    // The address of the server, "http://127.0.0.1:<port>"; empty when it could not listen.
    QString baseUrl() const;
    // The requests in the order they came.
    const QList<Request>& requests() const { return m_requests; }
    // A request whose body is larger than limit gets this status as soon as its headers came, and its connection
    // is closed without reading the body, as a server with a limit on bodies may do (its body is not kept).
    void refuseBodiesOver(qsizetype limit, int status) {
        m_bodyLimit = limit;
        m_limitStatus = status;
    }

private:
    void read(QTcpSocket* socket);

    std::function<Reply(const Request&)> m_answer;
    QList<Request> m_requests;
    QHash<QTcpSocket*, QByteArray> m_pending; // what came on each connection and was not answered yet
    qsizetype m_bodyLimit = -1;               // none
    int m_limitStatus = 413;
    QTcpServer m_server; // last: its connections end before what they use
};
