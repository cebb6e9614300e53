// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QObject>

struct AppContext;
class QSocketNotifier;

// The ways the system ends the program from outside, handled as the user's own end: SIGTERM (a logout, a system
// shutdown, kill), SIGHUP (the terminal or session gone) and SIGINT (Ctrl+C) end the program as its exit button
// does (ProgramWindows::endProgram: the pending edit stored, the placement saved, and so the lock released), run
// from the event loop, never inside the signal handler; the desktop's request to save before the session ends
// (commitDataRequest) stores the pending edit and the placement, and the program goes on until the session ends
// it. One object at a time; the default handlers come back when it goes.
class ShutdownRequests : public QObject {
    Q_OBJECT
public:
    explicit ShutdownRequests(AppContext& app, QObject* parent = nullptr);
    ~ShutdownRequests() override;

private:
    void readSignal();

    AppContext& m_app;
    QSocketNotifier* m_notifier = nullptr;
    bool m_ending = false;
};
