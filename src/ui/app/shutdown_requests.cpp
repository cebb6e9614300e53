// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/app/shutdown_requests.h"

#include "ui/app/app_context.h"
#include "ui/app/program_end.h"
#include "ui/app/program_windows.h"

#include <csignal>

#include <sys/socket.h>
#include <unistd.h>

#include <QGuiApplication>
#include <QSessionManager>
#include <QSocketNotifier>

namespace {
int g_pipe[2] = {-1, -1}; // the handler writes to [0], the event loop reads [1]
constexpr int kSignals[] = {SIGTERM, SIGHUP, SIGINT};

// Only what is safe in a signal handler: one write of the signal's number.
void onSignal(int number) {
    const char byte = static_cast<char>(number);
    [[maybe_unused]] const ssize_t written = ::write(g_pipe[0], &byte, 1);
}
} // namespace

ShutdownRequests::ShutdownRequests(AppContext& app, QObject* parent) : QObject(parent), m_app(app) {
    if (::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0, g_pipe) == 0) {
        m_notifier = new QSocketNotifier(g_pipe[1], QSocketNotifier::Read, this);
        connect(m_notifier, &QSocketNotifier::activated, this, &ShutdownRequests::readSignal);
        struct sigaction action {};
        action.sa_handler = onSignal;
        sigemptyset(&action.sa_mask);
        action.sa_flags = SA_RESTART;
        for (int number : kSignals)
            ::sigaction(number, &action, nullptr);
    }
    if (auto* gui = qobject_cast<QGuiApplication*>(QCoreApplication::instance())) {
        connect(gui, &QGuiApplication::commitDataRequest, this, [this](QSessionManager&) {
            if (m_app.windows)
                m_app.windows->commitBeforeSessionEnd();
        });
    }
}

ShutdownRequests::~ShutdownRequests() {
    for (int number : kSignals)
        std::signal(number, SIG_DFL);
    delete m_notifier;
    for (int& fd : g_pipe) {
        if (fd >= 0)
            ::close(fd);
        fd = -1;
    }
}

void ShutdownRequests::readSignal() {
    char bytes[16];
    while (::read(g_pipe[1], bytes, sizeof bytes) > 0) {
    }
    // A second signal while the end is asking the user (a pending edit that cannot be stored) waits for it.
    if (m_ending)
        return;
    m_ending = true;
    if (m_app.windows)
        m_app.windows->endProgram();
    else
        ProgramEnd::end(0); // no window made yet
    m_ending = false;
}
