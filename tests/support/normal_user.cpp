// SPDX-License-Identifier: GPL-3.0-or-later
#include "support/normal_user.h"

#include <QCoreApplication>
#include <QFile>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>

// Copies the running test program into a temporary folder, starts the copy through setpriv with
// the one test function as its argument, and judges the run by its exit and its printed totals. A
// step that fails before the start leaves ok false and its reason in output. The copy goes when
// the function returns, so nothing of it can be used afterwards.
NormalUserRun runAsNormalUser(const QString& testFunction) {
    NormalUserRun run;
    const QString setpriv = QStandardPaths::findExecutable(QStringLiteral("setpriv"));
    if (setpriv.isEmpty()) {
        run.output = QStringLiteral("setpriv (util-linux) is not installed");
        return run;
    }
    QTemporaryDir dir;
    const QString copy = dir.filePath(QStringLiteral("test-program"));
    // QTemporaryDir gives its folder to the owner alone; user 65534 must be able to enter it and
    // execute the copy.
    const auto readAndRun = QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner | QFile::ReadGroup |
                            QFile::ExeGroup | QFile::ReadOther | QFile::ExeOther;
    if (!dir.isValid() || !QFile::setPermissions(dir.path(), readAndRun) ||
        !QFile::copy(QCoreApplication::applicationFilePath(), copy) || !QFile::setPermissions(copy, readAndRun)) {
        run.output = QStringLiteral("the copy of the test program could not be made");
        return run;
    }
    QProcess p;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("HOME"), QStringLiteral("/tmp"));
    p.setProcessEnvironment(env);
    p.setWorkingDirectory(QStringLiteral("/tmp"));
    p.setProcessChannelMode(QProcess::MergedChannels);
    p.start(setpriv, {QStringLiteral("--reuid=65534"), QStringLiteral("--regid=65534"),
                      QStringLiteral("--clear-groups"), copy, testFunction});
    const bool ended = p.waitForFinished(110000);
    run.output = QString::fromLocal8Bit(p.readAll());
    // An exit code of 0 does not rule out skipped tests, so the totals line is read too. The
    // leading blank keeps "10 failed" from matching.
    run.ok = ended && p.exitStatus() == QProcess::NormalExit && p.exitCode() == 0 &&
             run.output.contains(QLatin1String(" 0 failed, 0 skipped"));
    return run;
}
