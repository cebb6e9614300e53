// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <atomic>
#include <functional>

#include <QObject>
#include <QPointer>
#include <QTimer>

#include "core/sync/address_book_sync.h"

class Dialogs;
class QThread;
class QWidget;

// Runs the sync with the address book server on a worker thread with its own connection to the data file: on
// syncNow() and every few minutes once started. A conflict is asked on the window's thread (frmConflict) while
// the worker waits, and so is whether a data file never synced with the book is to be (the Dialogs); a change to
// the person on screen waits for a later sync. A data file the user would not have synced with the book is left
// alone by the syncs of their own for the rest of the run, until the user asks for one (syncNow). Its end (the
// window closed: the program ends, the data file is restored or moved) stops a running sync rather than wait for
// the server.
class SyncRunner : public QObject {
    Q_OBJECT
public:
    // dataFile: the data file's path now; onScreen: the ID of the person on screen (0 for none); window: the
    // owner of the conflict window; dialogs: where the program's questions are asked (without, a data file never
    // synced with the book is not put together with it).
    SyncRunner(std::function<QString()> dataFile, std::function<qint64()> onScreen, QWidget* window,
               Dialogs* dialogs = nullptr);
    ~SyncRunner() override;

    void setAccount(const SyncAccount& account) { m_account = account; }
    const SyncAccount& account() const { return m_account; }
    bool configured() const { return !m_account.book.isEmpty() && !m_account.password.isEmpty(); }
    bool running() const { return m_thread != nullptr; }
    const SyncReport& last() const { return m_last; }
    bool hasRun() const { return m_last.at.isValid(); }

    // Starts a sync the user asked for, unless one runs; false when none could start (nothing configured, or one
    // runs).
    bool syncNow();
    // The same for a sync of the program's own (at start, every few minutes): none for a data file the user would
    // not have synced with this book in this run.
    bool syncAutomatically();
    // Syncs every interval from now on.
    void every(int milliseconds);
    // Stops a running sync soon (at the latest a moment after the request under way): what it did stays done,
    // the next sync finishes the work.
    void stop();
    // Waits for a running sync to end.
    void wait();

signals:
    void started();
    void finished(const SyncReport& report);

private:
    bool start(bool byUser);
    // The data file and the book of a sync, as the refusals of the run name them.
    QString pairing() const;

    std::function<QString()> m_dataFile;
    std::function<qint64()> m_onScreen;
    QPointer<QWidget> m_window;
    Dialogs* m_dialogs;
    SyncAccount m_account;
    SyncReport m_last;
    SyncReport m_ending; // written by the worker, read when it has finished
    QThread* m_thread = nullptr;
    std::atomic<bool> m_stop{false};   // read by the worker
    std::atomic<bool> m_saidNo{false}; // the user answered no to joining the file with the book
    QTimer m_timer;
};
