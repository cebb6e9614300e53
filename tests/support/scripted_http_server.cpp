// SPDX-License-Identifier: GPL-3.0-or-later
#include "support/scripted_http_server.h"

#include <QTcpSocket>
#include <QTimer>

// Listens on a free loopback port, gathers the bytes of each connection in m_pending and cuts
// whole requests out of them. Each is logged in m_requests and passed to m_answer, whose Reply is
// written back with a computed Content-Length; one over the body limit is logged and refused
// without asking m_answer. Socket signals drive it all, so the thread's event loop must run.
ScriptedHttpServer::ScriptedHttpServer(std::function<Reply(const Request&)> answer) : m_answer(std::move(answer)) {
    connect(&m_server, &QTcpServer::newConnection, this, [this] {
        while (QTcpSocket* s = m_server.nextPendingConnection()) {
            connect(s, &QTcpSocket::readyRead, this, [this, s] { read(s); });
            connect(s, &QTcpSocket::disconnected, this, [this, s] {
                m_pending.remove(s);
                s->deleteLater();
            });
        }
    });
    m_server.listen(QHostAddress::LocalHost, 0);
}

QString ScriptedHttpServer::baseUrl() const {
    return m_server.isListening() ? QStringLiteral("http://127.0.0.1:%1").arg(m_server.serverPort()) : QString();
}

void ScriptedHttpServer::read(QTcpSocket* socket) {
    QByteArray& pending = m_pending[socket];
    pending += socket->readAll();
    // One readyRead may bring part of a request or several, so this goes on until no whole request
    // is left.
    for (;;) {
        const qsizetype end = pending.indexOf("\r\n\r\n");
        if (end < 0)
            return;
        const QList<QByteArray> lines = pending.left(end).split('\n');
        const QList<QByteArray> first = lines.value(0).trimmed().split(' ');
        Request r;
        r.verb = first.value(0);
        r.path = first.value(1);
        qsizetype length = 0;
        for (qsizetype i = 1; i < lines.size(); ++i) {
            const qsizetype colon = lines[i].indexOf(':');
            if (colon < 0)
                continue;
            const QByteArray name = lines[i].left(colon).trimmed(), value = lines[i].mid(colon + 1).trimmed();
            r.headers.append({name, value});
            if (name.compare("Content-Length", Qt::CaseInsensitive) == 0)
                length = value.toLongLong();
        }
        if (m_bodyLimit >= 0 && length > m_bodyLimit) {
            m_requests.append(r);
            // This ends what pending refers to, so the branch must return without touching it
            // again.
            m_pending.remove(socket);
            socket->write("HTTP/1.1 " + QByteArray::number(m_limitStatus) +
                          " Scripted\r\nContent-Length: 0\r\nConnection: close\r\n\r\n");
            socket->flush();
            socket->close(); // the body unread: the client meets a connection reset
            return;
        }
        // The 4 is the blank line's "\r\n\r\n": with end at 60 and a length of 10, the request is
        // whole at 74 bytes. Without a Content-Length the body counts as empty.
        if (pending.size() < end + 4 + length)
            return;
        r.body = pending.mid(end + 4, length);
        pending.remove(0, end + 4 + length);
        m_requests.append(r);
        const Reply a = m_answer(r);
        QByteArray out = "HTTP/1.1 " + QByteArray::number(a.status) +
                         " Scripted\r\nContent-Length: " + QByteArray::number(a.body.size()) + "\r\n";
        for (const auto& [name, value] : a.headers)
            out += name + ": " + value + "\r\n";
        out += "\r\n" + a.body;
        // With the socket as context, the late answer is dropped if the socket is deleted first.
        if (a.afterMs > 0)
            QTimer::singleShot(a.afterMs, socket, [socket, out] { socket->write(out); });
        else
            socket->write(out);
    }
}
