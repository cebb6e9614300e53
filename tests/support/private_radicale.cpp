// SPDX-License-Identifier: GPL-3.0-or-later
#include "support/private_radicale.h"

#include <QElapsedTimer>
#include <QEventLoop>
#include <QFile>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QStandardPaths>
#include <QTcpServer>
#include <QTcpSocket>
#include <QThread>
#include <QTimer>

namespace {
// Listening on port 0 makes the system choose a free one. The probe closes on return, which frees
// the port for the server; 0 means that none was had.
quint16 freePort() {
    QTcpServer probe;
    if (!probe.listen(QHostAddress::LocalHost, 0))
        return 0;
    return probe.serverPort();
}
} // namespace

PrivateRadicale::PrivateRadicale() : m_dir(QStringLiteral("/tmp/zindo-radicale-XXXXXX")) {}

PrivateRadicale::~PrivateRadicale() {
    stop();
}

QString PrivateRadicale::missing() {
    if (QStandardPaths::findExecutable(QStringLiteral("radicale")).isEmpty())
        return QStringLiteral("radicale is not installed (package radicale)");
    return {};
}

// Built from the latest start(), so an address taken earlier is out of date if a restart changed
// the port or the scheme.
QString PrivateRadicale::baseUrl() const {
    return QStringLiteral("%1://127.0.0.1:%2/")
        .arg(m_tls ? QStringLiteral("https") : QStringLiteral("http"))
        .arg(m_port);
}

// Prepares the certificate, the password file and the command line, then starts Radicale and waits
// for its port. The folder outlives a stop(), so a later start() finds the books made before.
QString PrivateRadicale::start(bool tls) {
    if (const QString why = missing(); !why.isEmpty())
        return why;
    if (!m_dir.isValid())
        return QStringLiteral("no temporary folder for the server");
    // Set before anything is started, because baseUrl() and makeBook() go by it.
    m_tls = tls;
    QStringList tlsArgs;
    if (tls) {
        const QString cert = m_dir.filePath(QStringLiteral("cert.pem")),
                      key = m_dir.filePath(QStringLiteral("key.pem"));
        QProcess openssl;
        // -nodes leaves the key without a passphrase, which nobody could type for the server. The
        // name is the loopback address the server listens on.
        openssl.start(QStringLiteral("openssl"),
                      {QStringLiteral("req"), QStringLiteral("-x509"), QStringLiteral("-newkey"),
                       QStringLiteral("rsa:2048"), QStringLiteral("-nodes"), QStringLiteral("-days"),
                       QStringLiteral("2"), QStringLiteral("-subj"), QStringLiteral("/CN=127.0.0.1"),
                       QStringLiteral("-keyout"), key, QStringLiteral("-out"), cert});
        // An openssl that is not installed also ends here, as waitForFinished() is false for a
        // process that never started.
        if (!openssl.waitForFinished(30000) || openssl.exitCode() != 0)
            return QStringLiteral("openssl could not make a certificate: ") +
                   QString::fromLocal8Bit(openssl.readAllStandardError());
        tlsArgs = {QStringLiteral("--ssl"),         QStringLiteral("True"),
                   QStringLiteral("--certificate"), cert,
                   QStringLiteral("--key"),         key};
    }
    QFile users(m_dir.filePath(QStringLiteral("users")));
    // One line in htpasswd form with the password as it is, matching the "plain" encryption given
    // to the server below.
    if (!users.open(QIODevice::WriteOnly) || users.write((user() + ':' + password() + '\n').toUtf8()) < 0)
        return QStringLiteral("the password file could not be written");
    // Closing writes the buffered line out before the server reads it; the object still gives its
    // file name below.
    users.close();
    // Radicale's own setting for it ([storage] _filesystem_fsync) is read from no file nor argument: it is given
    // as the setting's default, before Radicale starts as its command would.
    QString program = QStandardPaths::findExecutable(QStringLiteral("radicale"));
    QStringList launch;
    // With syncing left on, the installed command is run directly and launch stays empty.
    if (!m_fsync) {
        // The interpreter Radicale's command names, which has Radicale's modules.
        QFile script(program);
        // A first line "#!/usr/bin/python3" gives /usr/bin/python3. The fixed path is for a
        // command that cannot be read or has no such line.
        const QByteArray first = script.open(QIODevice::ReadOnly) ? script.readLine().trimmed() : QByteArray();
        program = first.startsWith("#!") ? QString::fromLocal8Bit(first.mid(2)).trimmed()
                                         : QStringLiteral("/usr/bin/python3");
        // The default is changed before run() reads the configuration. Python leaves the arguments
        // after the -c text in sys.argv, so Radicale parses them as its own once argv[0] is set.
        launch = {QStringLiteral("-c"),
                  QStringLiteral("import sys, radicale.config as c; "
                                 "c.DEFAULT_CONFIG_SCHEMA['storage']['_filesystem_fsync']['value'] = 'False'; "
                                 "from radicale.__main__ import run; sys.argv[0] = 'radicale'; run()")};
    }
    // The port may be taken between the probe and the server's start: a few tries.
    for (int attempt = 0; attempt < 5; ++attempt) {
        // A server started again keeps its address where it can, as a real one would.
        m_port = (attempt == 0 && m_port != 0) ? m_port : freePort();
        // Only the first try may reuse the old port; later ones take a new one, since the old may
        // be the one in use.
        if (m_port == 0)
            return QStringLiteral("no free port on 127.0.0.1");
        m_server.setProcessChannelMode(QProcess::MergedChannels);
        // The file is truncated at each start, so log() tells about the current try alone. The "in
        // use" check below relies on that.
        m_server.setStandardOutputFile(m_dir.filePath(QStringLiteral("radicale.log")));
        // owner_only limits a user to the collections under their own name, which is where
        // makeBook() puts its books. The delay of 0 spares tests of a wrong password the wait
        // after a failed login.
        QStringList args{QStringLiteral("--config"),
                         QString(),
                         QStringLiteral("--server-hosts"),
                         QStringLiteral("127.0.0.1:%1").arg(m_port),
                         QStringLiteral("--auth-type"),
                         QStringLiteral("htpasswd"),
                         QStringLiteral("--auth-htpasswd-filename"),
                         users.fileName(),
                         QStringLiteral("--auth-htpasswd-encryption"),
                         QStringLiteral("plain"),
                         QStringLiteral("--auth-delay"),
                         QStringLiteral("0"),
                         QStringLiteral("--rights-type"),
                         QStringLiteral("owner_only"),
                         QStringLiteral("--storage-filesystem-folder"),
                         m_dir.filePath(QStringLiteral("storage")),
                         QStringLiteral("--logging-level"),
                         QStringLiteral("warning"),
                         QStringLiteral("--server-max-content-length"),
                         QString::number(m_maxContentLength)};
        // launch comes first: the interpreter needs its -c program before the arguments meant for
        // Radicale.
        m_server.start(program, launch + args + tlsArgs);
        if (!m_server.waitForStarted(5000))
            return QStringLiteral("radicale did not start: ") + m_server.errorString();
        QElapsedTimer t;
        t.start();
        // An accepted TCP connection counts as an answer; no HTTP request or TLS handshake is
        // tried. Each try waits at most 200 ms, then pauses 20 ms.
        while (t.elapsed() < 10000 && m_server.state() == QProcess::Running) {
            QTcpSocket s;
            s.connectToHost(QHostAddress::LocalHost, m_port);
            if (s.waitForConnected(200))
                return {};
            QThread::msleep(20);
        }
        // The process must have ended before m_server can be started again.
        stop();
        // Only a taken port is worth another try; any other cause would come back on the next one.
        if (!log().contains(QLatin1String("in use")))
            break;
    }
    return QStringLiteral("radicale does not answer on 127.0.0.1:%1: %2").arg(m_port).arg(log());
}

// Ends the process but keeps m_port and the storage, so the next start() can bring the same server
// back at the same address.
void PrivateRadicale::stop() {
    if (m_server.state() == QProcess::NotRunning)
        return;
    m_server.terminate();
    if (!m_server.waitForFinished(5000)) {
        m_server.kill();
        m_server.waitForFinished(5000);
    }
}

// Sends one MKCOL and waits for it in a local event loop, so the calling test needs no loop of its
// own. Events of other objects in this thread are handled meanwhile.
QString PrivateRadicale::makeBook(const QString& name, QString* error) {
    const QString url = baseUrl() + user() + '/' + name + '/';
    QNetworkAccessManager net;
    QNetworkRequest request{QUrl(url)};
    // Sent with the request at once, so there is no 401 round to answer first.
    request.setRawHeader("Authorization", "Basic " + (user() + ':' + password()).toUtf8().toBase64());
    request.setHeader(QNetworkRequest::ContentTypeHeader, QStringLiteral("application/xml; charset=utf-8"));
    const QByteArray body = "<?xml version=\"1.0\" encoding=\"utf-8\"?>"
                            "<D:mkcol xmlns:D=\"DAV:\" xmlns:C=\"urn:ietf:params:xml:ns:carddav\"><D:set><D:prop>"
                            "<D:resourcetype><D:collection/><C:addressbook/></D:resourcetype>"
                            "<D:displayname>Zindo test</D:displayname></D:prop></D:set></D:mkcol>";
    QNetworkReply* reply = net.sendCustomRequest(request, "MKCOL", body);
    // The fixture's own self-signed server: only this request of the fixture's looks past its certificate.
    if (m_tls)
        QObject::connect(reply, &QNetworkReply::sslErrors, reply, [reply] { reply->ignoreSslErrors(); });
    QEventLoop loop;
    QObject::connect(reply, &QNetworkReply::finished, &loop, &QEventLoop::quit);
    // Ends the wait when no answer comes. The loop is the timer's context, so a timer still
    // pending is dropped with it.
    QTimer::singleShot(10000, &loop, &QEventLoop::quit);
    loop.exec();
    // Without an HTTP answer the attribute is empty and the status becomes 0.
    const int status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
    const QString why = reply->isFinished() ? reply->errorString() : QStringLiteral("no answer in 10 s");
    reply->deleteLater();
    // Only 201, Created, counts, so a URL is returned just for a book this call made.
    if (status == 201)
        return url;
    if (error)
        *error = QStringLiteral("MKCOL %1: status %2, %3; %4").arg(url).arg(status).arg(why, log());
    return {};
}

// Follows Radicale's storage layout: collection-root, then the user, then the book. The folder is
// there only once the book has been made.
QString PrivateRadicale::bookFolder(const QString& name) const {
    return m_dir.filePath(QStringLiteral("storage/collection-root/") + user() + QLatin1Char('/') + name);
}

// The end of the log, at most 2000 bytes, as start() and makeBook() add it to their messages.
QString PrivateRadicale::log() const {
    QFile f(m_dir.filePath(QStringLiteral("radicale.log")));
    return f.open(QIODevice::ReadOnly) ? QString::fromLocal8Bit(f.readAll().right(2000)) : QString();
}
