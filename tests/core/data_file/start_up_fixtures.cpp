// SPDX-License-Identifier: GPL-3.0-or-later
#include "start_up_fixtures.h"

#include <QProcess>
#include <QProcessEnvironment>

// Runs the preparation inside the test's own process and gathers what it reported. The lock is a
// local, so its state is noted before it goes out of scope on return.
std::unique_ptr<Start> startUp(const QString& folder, std::function<void(PreparationStep)> afterStep, bool useLease,
                               bool usedBefore) {
    auto s = std::make_unique<Start>();
    DataFileLock lock;
    PreparationSteps steps;
    steps.progress = [&](int n) { s->progress << n; };
    // The -1 goes into the same list as the progress numbers, so a test can see at which point
    // among them the window place was loaded.
    steps.loadWindowPlace = [&] { s->progress << -1; };
    steps.afterStep = std::move(afterStep);
    steps.useLease = useLease;
    steps.usedBefore = usedBefore;
    // One backup, rostback.mdb alone: what these starts look at is the data file and that backup (the dated
    // backups of a longer history are tst_backups' own).
    steps.backupsKept = 1;
    s->result = prepareDataFile(folder, s->dialogs, steps, lock);
    s->ok = s->result == PreparedFile::Ready;
    s->lockState = lock.state();
    return s;
}

// Returns without waiting for the helper to reach pauseAfter; waitForOutput does that. The
// variable is added to the inherited environment, so the rest of it still reaches the helper.
void startHelper(QProcess& p, const QString& folder, const QString& pauseAfter) {
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("ZINDO_TEST_PAUSE_AFTER"), pauseAfter);
    p.setProcessEnvironment(env);
    p.setProcessChannelMode(QProcess::SeparateChannels);
    p.start(QStringLiteral(ZINDO_PREPARE_HELPER), {folder});
}

void startAddingHelper(QProcess& p, const QString& programFolder, int n) {
    p.setProcessChannelMode(QProcess::SeparateChannels);
    p.start(QStringLiteral(ZINDO_PREPARE_HELPER), {QStringLiteral("--settings"), programFolder, QString::number(n)});
}

void startRestoreHelper(QProcess& p, const QString& folder, const QString& backup) {
    p.setProcessChannelMode(QProcess::SeparateChannels);
    p.start(QStringLiteral(ZINDO_PREPARE_HELPER), {QStringLiteral("--restore"), folder, backup});
}

// Waits at most 600 rounds of 100 ms, about 60 seconds. Output is appended to seen, so a text
// split over two reads is still found, but a text left in seen by an earlier call matches at once.
bool waitForOutput(QProcess& p, const QByteArray& text, QByteArray& seen) {
    for (int i = 0; i < 600 && !seen.contains(text); ++i) {
        if (p.state() == QProcess::NotRunning)
            break;
        p.waitForReadyRead(100);
        seen += p.readAllStandardOutput();
    }
    // What a process that has ended printed last is still to be read.
    seen += p.readAllStandardOutput();
    return seen.contains(text);
}

bool startKilledAfter(const QString& folder, const QString& step, QByteArray& seen) {
    QProcess helper;
    startHelper(helper, folder, step);
    const bool paused = waitForOutput(helper, "paused", seen);
    // On Unix this is SIGKILL: the helper gets no chance to clean up, as in a crash.
    helper.kill();
    // The wait comes first so that the helper is waited for even when it never paused.
    return helper.waitForFinished(30000) && paused;
}
