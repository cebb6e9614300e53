// SPDX-License-Identifier: GPL-3.0-or-later
#include "support/trickling_server.h"

#include <QTcpSocket>
#include <QTimer>

// Keeps a client waiting on an answer that does not complete: each connection gets its headers on
// the first bytes received, then a space per tick of its own timer, until a single shot closes it.
// Both timers are tied to the socket and end with it.
TricklingServer::TricklingServer(int stepMs, int giveUpMs) : m_stepMs(stepMs), m_giveUpMs(giveUpMs) {
    QObject::connect(&m_server, &QTcpServer::newConnection, &m_server, [this] {
        while (QTcpSocket* s = m_server.nextPendingConnection())
            serve(s);
    });
    m_server.listen(QHostAddress::LocalHost);
}

TricklingServer::~TricklingServer() = default;

QUrl TricklingServer::book() const {
    return QUrl(QStringLiteral("http://127.0.0.1:%1/alice/book/").arg(m_server.serverPort()));
}

void TricklingServer::serve(QTcpSocket* socket) {
    socket->setParent(&m_server);
    auto* step = new QTimer(socket);
    QObject::connect(socket, &QTcpSocket::readyRead, socket, [this, socket, step] {
        // A running timer marks a connection already answered, so a request that comes in pieces
        // counts once.
        const bool first = !step->isActive();
        socket->readAll();
        if (!first)
            return;
        ++m_requests;
        // By default about 15000 / 100 = 150 of these 100000 bytes are sent.
        socket->write("HTTP/1.1 207 Multi-Status\r\nContent-Type: application/xml\r\nContent-Length: 100000\r\n\r\n");
        step->start(m_stepMs);
        QTimer::singleShot(m_giveUpMs, socket, [socket] { socket->disconnectFromHost(); });
    });
    QObject::connect(step, &QTimer::timeout, socket, [socket] { socket->write(" "); });
    QObject::connect(socket, &QTcpSocket::disconnected, socket, &QObject::deleteLater);
}
