// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/sync/sync_password.h"

#include <qt6keychain/keychain.h>

#include <QEventLoop>
#include <QHash>
#include <QMutex>
#include <QTimer>

namespace {
// Stored passwords are found under this name; with another text, those already in the store would
// no longer be read.
const QString kService = QStringLiteral("Zindo address book server");

QString key(const QString& url, const QString& user) {
    return user + QLatin1Char('@') + url;
}

QMutex& lock() {
    static QMutex m;
    return m;
}
QHash<QString, QString>& memory() {
    static QHash<QString, QString> m;
    return m;
}

// Runs a job of the secret store and waits for it a few seconds at most; false when it failed or took longer.
bool finished(QKeychain::Job& job) {
    // The callers keep the job on their stack, so it must not delete itself when it ends.
    job.setAutoDelete(false);
    job.setInsecureFallback(false); // never a file in the clear
    QEventLoop loop;
    bool done = false;
    QObject::connect(&job, &QKeychain::Job::finished, &loop, [&] {
        done = true;
        loop.quit();
    });
    QTimer::singleShot(5000, &loop, &QEventLoop::quit);
    job.start();
    // A job may end inside start(); quit() before exec() has no effect, and the loop would then
    // run until the timer fires.
    if (!done)
        loop.exec();
    return done && job.error() == QKeychain::NoError;
}
} // namespace

QString SyncPassword::load(const QString& url, const QString& user) {
    {
        QMutexLocker l(&lock());
        if (const auto it = memory().constFind(key(url, user)); it != memory().constEnd())
            return *it;
    }
    // The mutex is released by now: the wait runs an event loop, and code called from it may come
    // back here for the same lock.
    QKeychain::ReadPasswordJob job(kService);
    job.setKey(key(url, user));
    if (!finished(job))
        return {};
    const QString password = job.textData();
    QMutexLocker l(&lock());
    memory().insert(key(url, user), password);
    return password;
}

bool SyncPassword::keep(const QString& url, const QString& user, const QString& password) {
    {
        QMutexLocker l(&lock());
        // Memory comes first, so load() finds the password even when the store fails or is slow.
        memory().insert(key(url, user), password);
    }
    QKeychain::WritePasswordJob job(kService);
    job.setKey(key(url, user));
    job.setTextData(password);
    return finished(job);
}

// The store's entry stays, so a later load() reads it from there again.
void SyncPassword::forget(const QString& url, const QString& user) {
    QMutexLocker l(&lock());
    memory().remove(key(url, user));
}
