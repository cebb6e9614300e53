// SPDX-License-Identifier: GPL-3.0-or-later
#include "support/private_cups.h"

#include <sys/stat.h>
#include <unistd.h>

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>
#include <QThread>

namespace {
// Compares against the length in UTF-8 bytes, not characters, so a partial write counts as a
// failure.
bool writeFile(const QString& path, const QString& text) {
    QFile f(path);
    return f.open(QIODevice::WriteOnly | QIODevice::Truncate) && f.write(text.toUtf8()) == text.toUtf8().size();
}
} // namespace

PrivateCups::PrivateCups() : m_dir(QStringLiteral("/tmp/zindo-cups-XXXXXX")) {
    // Kept apart from the value, because qgetenv() gives an empty result both for an unset
    // variable and for one set to nothing.
    m_hadServer = qEnvironmentVariableIsSet("CUPS_SERVER");
    m_oldServer = qgetenv("CUPS_SERVER");
}

// The server ends first, while its folder still exists; then the variable is put back, or removed
// if it was not set before.
PrivateCups::~PrivateCups() {
    stop();
    if (m_hadServer)
        qputenv("CUPS_SERVER", m_oldServer);
    else
        qunsetenv("CUPS_SERVER");
}

// Checks what the server needs, lays out its folder, writes both configuration files, starts cupsd
// and waits for an answer. The first obstacle ends it with a reason, and CUPS_SERVER is changed
// only once the process has started.
QString PrivateCups::start() {
    if (geteuid() != 0)
        return QStringLiteral("cupsd runs as root only, and this test does not");
    if (!QFileInfo::exists(QStringLiteral("/usr/sbin/cupsd")))
        return QStringLiteral("/usr/sbin/cupsd is not installed (package cups)");
    if (QStandardPaths::findExecutable(QStringLiteral("lpadmin"), {QStringLiteral("/usr/sbin")}).isEmpty())
        return QStringLiteral("lpadmin is not installed (package cups-client)");
    if (!QFileInfo::exists(kGenericPdfPpd))
        return QStringLiteral("the Generic PDF printer driver is not installed (package cups-filters)");
    if (!m_dir.isValid())
        return QStringLiteral("no temporary folder for the server");
    // Everything the two configuration files name lies below this folder, so the system's own
    // spool and logs are not touched.
    const QString root = m_dir.path();
    for (const char* sub : {"spool", "tmp", "cache", "state", "log", "out", "ppd"})
        QDir(root).mkpath(QLatin1String(sub));
    // The filters run as the print service's own user: they need the temporary and output folders.
    QFile::setPermissions(root, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner |
                                    QFileDevice::ReadGroup | QFileDevice::ExeGroup | QFileDevice::ReadOther |
                                    QFileDevice::ExeOther);
    // Mode 01777 lets every user write there but remove only their own files. It is set with chmod
    // because QFile's permissions have no sticky bit.
    for (const char* open : {"tmp", "out"})
        ::chmod(QFile::encodeName(QDir(root).filePath(QLatin1String(open))).constData(), 01777);
    // The socket is the one address listened on, so no network port is taken and a print server
    // already running is not in the way.
    const QString conf = QStringLiteral("Listen %1\nLogLevel warn\nWebInterface No\nBrowsing No\n"
                                        "<Location />\n  Order allow,deny\n  Allow all\n</Location>\n")
                             .arg(socket());
    const QString files = QStringLiteral("ServerRoot %1\nRequestRoot %1/spool\nTempDir %1/tmp\nCacheDir %1/cache\n"
                                         "StateDir %1/state\nAccessLog %1/log/access_log\nErrorLog %1/log/error_log\n"
                                         "PageLog %1/log/page_log\nFileDevice Yes\n")
                              .arg(root);
    if (!writeFile(root + QStringLiteral("/cupsd.conf"), conf) ||
        !writeFile(root + QStringLiteral("/cups-files.conf"), files))
        return QStringLiteral("the server's configuration could not be written");
    m_cupsd.setProcessChannelMode(QProcess::MergedChannels);
    // With -f cupsd stays in the foreground and remains this object's child process, which is what
    // lets stop() end it.
    m_cupsd.start(QStringLiteral("/usr/sbin/cupsd"), {QStringLiteral("-f"), QStringLiteral("-c"), root + "/cupsd.conf",
                                                      QStringLiteral("-s"), root + "/cups-files.conf"});
    if (!m_cupsd.waitForStarted(5000))
        return QStringLiteral("cupsd did not start: ") + m_cupsd.errorString();
    qputenv("CUPS_SERVER", QFile::encodeName(socket()));
    QElapsedTimer t;
    t.start();
    while (t.elapsed() < 10000) {
        if (m_cupsd.state() != QProcess::Running)
            return QStringLiteral("cupsd ended at once: ") + QString::fromLocal8Bit(m_cupsd.readAll()) + log();
        // The socket file alone does not prove that requests are served, so lpstat must succeed as
        // well. The ten seconds are checked only between tries, so a slow lpstat can stretch them.
        if (QFileInfo::exists(socket()) && run(QStringLiteral("lpstat"), {QStringLiteral("-r")}))
            return {};
        QThread::msleep(20);
    }
    return QStringLiteral("cupsd does not answer on its socket: ") + log();
}

// Asks the server to end and kills it after five seconds. Does nothing when none runs, so a test
// may call it before the destructor does.
void PrivateCups::stop() {
    if (m_cupsd.state() == QProcess::NotRunning)
        return;
    m_cupsd.terminate();
    if (!m_cupsd.waitForFinished(5000)) {
        m_cupsd.kill();
        m_cupsd.waitForFinished(5000);
    }
}

QString PrivateCups::addPdfQueue(const QString& name) {
    const bool added = run(QStringLiteral("lpadmin"),
                           {QStringLiteral("-p"), name, QStringLiteral("-E"), QStringLiteral("-v"),
                            QStringLiteral("file://") + outputFile(name), QStringLiteral("-P"), kGenericPdfPpd});
    return !added ? QStringLiteral("lpadmin could not add %1: %2").arg(name, log()) : QString();
}

// One path per queue, whatever the job: a test that prints twice to a queue should read the first
// file before the second job.
QString PrivateCups::outputFile(const QString& name) const {
    return m_dir.filePath(QStringLiteral("out/") + name + QStringLiteral(".pdf"));
}

bool PrivateCups::run(const QString& tool, QStringList args, QString* output) {
    // With folders given, only these two are searched and PATH is not.
    QString program = QStandardPaths::findExecutable(tool, {QStringLiteral("/usr/sbin"), QStringLiteral("/usr/bin")});
    if (program.isEmpty())
        return false;
    // Prepended in reverse, so the server option comes before the tool's own: {"-r"} becomes -h,
    // the socket, -r.
    args.prepend(socket());
    args.prepend(QStringLiteral("-h"));
    QProcess p;
    p.start(program, args);
    if (!p.waitForFinished(20000) || p.exitStatus() != QProcess::NormalExit || p.exitCode() != 0)
        return false;
    // Set on success only; after a failure the caller's string is as it was.
    if (output)
        *output = QString::fromLocal8Bit(p.readAllStandardOutput());
    return true;
}

// The last 2000 bytes, enough for a failure message; empty when there is no log yet.
QString PrivateCups::log() const {
    QFile f(m_dir.filePath(QStringLiteral("log/error_log")));
    return f.open(QIODevice::ReadOnly) ? QString::fromLocal8Bit(f.readAll().right(2000)) : QString();
}
