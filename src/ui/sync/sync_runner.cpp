// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/sync/sync_runner.h"

#include "core/app/dialogs.h"
#include "core/db/data_connection.h"
#include "core/sync/conflict_decider.h"
#include "ui/sync/frm_conflict.h"

#include <SQLiteCpp/Database.h>

#include <QCoreApplication>
#include <QSet>
#include <QThread>
#include <QWidget>

#include <optional>

namespace {
// Asks on the window's thread while the sync's thread waits for the answer.
class WindowDecider : public ConflictDecider {
public:
    WindowDecider(QObject* guiThing, QPointer<QWidget> window, const std::atomic<bool>& stop)
        : m_gui(guiThing), m_window(std::move(window)), m_stop(stop) {}
    Answer decide(const QString& person, const QList<SyncConflict>& fields) override {
        Answer answer;
        if (m_stop) // a sync being stopped asks nothing: the conflict waits for the next one
            return answer;
        QMetaObject::invokeMethod(
            m_gui,
            [&] {
                frmConflict dialog(person, fields, m_window);
                if (dialog.exec() == QDialog::Accepted)
                    answer = dialog.answer();
            },
            Qt::BlockingQueuedConnection);
        return answer;
    }

private:
    QObject* m_gui;
    QPointer<QWidget> m_window;
    const std::atomic<bool>& m_stop;
};

// The program's message boxes, shown on the window's thread while the sync's thread waits for the answer. A sync
// being stopped asks nothing (and the answer is no, not the user's).
class WindowDialogs : public Dialogs {
public:
    WindowDialogs(QObject* guiThing, Dialogs& dialogs, const std::atomic<bool>& stop, std::atomic<bool>& saidNo)
        : m_gui(guiThing), m_dialogs(dialogs), m_stop(stop), m_saidNo(saidNo) {}
    bool yesNo(const QString& prompt, const QString& title) override {
        bool yes = false;
        if (m_stop)
            return yes;
        onWindowThread([&] { yes = m_dialogs.yesNo(prompt, title); });
        m_saidNo = !yes;
        return yes;
    }
    void message(const QString& text, const QString& title) override {
        onWindowThread([&] { m_dialogs.message(text, title); });
    }
    QString input(const QString& prompt, const QString& title, const QString& initial) override {
        QString typed;
        onWindowThread([&] { typed = m_dialogs.input(prompt, title, initial); });
        return typed;
    }
    void beep() override {
        onWindowThread([&] { m_dialogs.beep(); });
    }

private:
    template <typename F> void onWindowThread(F f) {
        QMetaObject::invokeMethod(m_gui, f, Qt::BlockingQueuedConnection);
    }

    QObject* m_gui;
    Dialogs& m_dialogs;
    const std::atomic<bool>& m_stop;
    std::atomic<bool>& m_saidNo;
};

// The data files the user would not have synced with a book, for the rest of the run (whatever window asked).
QSet<QString>& refusedThisRun() {
    static QSet<QString> refused;
    return refused;
}
} // namespace

SyncRunner::SyncRunner(std::function<QString()> dataFile, std::function<qint64()> onScreen, QWidget* window,
                       Dialogs* dialogs)
    : m_dataFile(std::move(dataFile)), m_onScreen(std::move(onScreen)), m_window(window), m_dialogs(dialogs) {
    connect(&m_timer, &QTimer::timeout, this, [this] { syncAutomatically(); });
}

SyncRunner::~SyncRunner() {
    // Nobody is told how the stopped sync ended: the windows that would be are going too.
    disconnect(this, &SyncRunner::started, nullptr, nullptr);
    disconnect(this, &SyncRunner::finished, nullptr, nullptr);
    m_timer.stop();
    stop();
    wait();
}

void SyncRunner::stop() {
    if (m_thread)
        m_stop = true;
}

void SyncRunner::every(int milliseconds) {
    m_timer.start(milliseconds);
}

void SyncRunner::wait() {
    // The sync may be asking this thread something (a conflict, the person on screen): answer while waiting.
    // Its end is taken in too (the last report), once the thread is done.
    while (m_thread) {
        m_thread->wait(20);
        QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
    }
}

QString SyncRunner::pairing() const {
    return m_dataFile() + QLatin1Char('\n') + m_account.book.toString(QUrl::RemoveUserInfo);
}

bool SyncRunner::syncNow() {
    return start(true);
}

bool SyncRunner::syncAutomatically() {
    return start(false);
}

bool SyncRunner::start(bool byUser) {
    if (m_thread || !configured())
        return false;
    if (byUser)
        refusedThisRun().remove(pairing());
    else if (refusedThisRun().contains(pairing()))
        return false;
    const QString path = m_dataFile();
    const SyncAccount account = m_account;
    auto onScreen = m_onScreen;
    QObject* gui = this;
    QPointer<QWidget> window = m_window;
    m_stop = false;
    m_saidNo = false;
    Dialogs* dialogs = m_dialogs;
    m_thread = QThread::create([this, path, account, onScreen, gui, window, dialogs] {
        SyncReport report;
        try {
            DataConnection conn(path);
            // The window's connection may be writing: wait for it rather than fail.
            conn.db().setBusyTimeout(10000);
            WindowDecider decider(gui, window, m_stop);
            // Asked of the window's thread once a sync, when the changes are known.
            AddressBookSync sync(conn, account, &decider, [gui, onScreen] {
                qint64 current = 0;
                if (onScreen)
                    QMetaObject::invokeMethod(
                        gui, [&] { current = onScreen(); }, Qt::BlockingQueuedConnection);
                return current;
            });
            sync.setStop(&m_stop);
            std::optional<WindowDialogs> questions;
            if (dialogs)
                sync.setDialogs(&questions.emplace(gui, *dialogs, m_stop, m_saidNo));
            report = sync.run();
        } catch (const DataError& e) {
            report.error = e.message();
            report.at = QDateTime::currentDateTime();
        } catch (const std::exception& e) {
            report.error = QStringLiteral("The sync could not use the data file: %1.").arg(QString::fromUtf8(e.what()));
            report.at = QDateTime::currentDateTime();
        }
        m_ending = report; // read once the thread has finished
    });
    const QString pair = pairing();
    connect(m_thread, &QThread::finished, this, [this, pair] {
        m_thread->deleteLater();
        m_thread = nullptr;
        m_last = m_ending;
        if (m_last.declined && m_saidNo)
            refusedThisRun().insert(pair);
        emit finished(m_last);
    });
    emit started();
    m_thread->start();
    return true;
}
