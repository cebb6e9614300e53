// SPDX-License-Identifier: GPL-3.0-or-later
// What the user waits for at start, at 32,767 people of the shared generator: from the start-up sequence to the
// main window shown (the data file's preparation, the main window loaded, the search and configuration windows
// made, the window on screen), beside a minimal Qt window shown plus a bare VACUUM INTO of the same file, measured
// in the same loop; and the resident memory of the program itself once idle, beside a minimal Qt program's, both
// run as processes of their own.
#include "bench_launch.h"
#include "bench_gen_people.h"
#include "bench_measure.h"
#include "bench_window.h"

#include "core/search/people_index.h"
#include "ui/app/app_context.h"
#include "ui/main_window/frm_edit.h"
#include "ui/search/frm_find.h"
#include "ui/start_up/app_windows.h"
#include "ui/start_up/frm_splash.h"

#include <benchmark/benchmark.h>

#include <SQLiteCpp/Database.h>
#include <SQLiteCpp/Statement.h>

#include <chrono>
#include <fstream>
#include <thread>

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QWidget>

namespace {
// The window was put on the (offscreen) screen and its first paint done.
void shownAndPainted(QWidget& w) {
    w.show();
    QApplication::processEvents();
}

double bareVacuumInto(const QString& file) {
    const auto start = std::chrono::steady_clock::now();
    SQLite::Database db(QFile::encodeName(file).toStdString(), SQLite::OPEN_READWRITE);
    SQLite::Statement vacuum(db, "VACUUM INTO ?");
    vacuum.bind(1, QFile::encodeName(file + QStringLiteral(".copy")).toStdString());
    vacuum.exec();
    return secondsSince(start);
}

// The resident memory of a process, in MB, from its status.
double residentMb(qint64 pid) {
    std::ifstream status("/proc/" + std::to_string(pid) + "/status");
    std::string line;
    while (std::getline(status, line))
        if (line.rfind("VmRSS:", 0) == 0)
            return std::stod(line.substr(6)) / 1024.0;
    return 0;
}

// Runs program with args and environment until its resident memory has stood still for a second (it is idle),
// then ends it; the memory it stood at, -1 when it ended first.
double idleResidentMb(const QString& program, const QStringList& args, const QProcessEnvironment& env) {
    QProcess p;
    p.setProcessEnvironment(env);
    p.start(program, args);
    if (!p.waitForStarted())
        return -1;
    double last = 0, stillSince = 0;
    const auto start = std::chrono::steady_clock::now();
    while (p.state() == QProcess::Running && secondsSince(start) < 60) {
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
        const double now = residentMb(p.processId());
        if (now > 0 && std::abs(now - last) < 0.25) {
            if (secondsSince(start) - stillSince >= 1.0 && now > 0)
                break;
        } else {
            stillSince = secondsSince(start);
        }
        last = now;
    }
    const double at = p.state() == QProcess::Running ? last : -1;
    p.kill();
    p.waitForFinished();
    return at;
}
} // namespace

int minimalQtWindow(int argc, char** argv) {
    QApplication app(argc, argv);
    QWidget w;
    w.resize(640, 480);
    w.show();
    return app.exec();
}

static void BM_LaunchToMainWindow(benchmark::State& state) {
    ensureApplication();
    const QString source = genPeopleDataFile(static_cast<int>(state.range(0)));
    double ours = 0, reference = 0, readsAtLaunch = 0;
    int runs = 0, messages = 0;
    for (auto _ : state) {
        state.PauseTiming();
        QTemporaryDir home;
        const QString program = home.filePath(QStringLiteral("Zindo"));
        QDir().mkpath(program);
        QFile::copy(source, program + QStringLiteral("/roster.mdb"));
        SilentDialogs dialogs;
        std::unique_ptr<AppWindows> windows;
        {
            AppContext app(dialogs, program);
            state.ResumeTiming();
            const auto start = std::chrono::steady_clock::now();
            frmSplash splash(app);
            if (!splash.StartUP()) {
                state.SkipWithError("the start-up failed");
                break;
            }
            windows = splash.takeWindows();
            QApplication::processEvents();
            ours += secondsSince(start);
            state.PauseTiming();
            readsAtLaunch = windows->main()->people()->fullReads();
            windows.reset();
        }
        messages += dialogs.shown;

        QFile::remove(program + QStringLiteral("/roster.mdb.copy"));
        const auto start = std::chrono::steady_clock::now();
        {
            QWidget w;
            w.resize(640, 480);
            shownAndPainted(w);
        }
        reference += secondsSince(start) + bareVacuumInto(program + QStringLiteral("/roster.mdb"));
        ++runs;
        state.ResumeTiming();
    }
    state.counters["ours_ms"] = 1000 * ours / runs;
    state.counters["qt_window_and_vacuum_into_ms"] = 1000 * reference / runs;
    state.counters["ratio"] = ours / reference;
    state.counters["people_reads_at_launch"] = readsAtLaunch;
    state.counters["messages"] = messages;
}
BENCHMARK(BM_LaunchToMainWindow)->Arg(1000)->Arg(16000)->Arg(32767)->Unit(benchmark::kMillisecond)->Iterations(5);

// The program itself, started on a program folder holding the generated people, until it is idle.
static void BM_IdleMemory(benchmark::State& state) {
    // The minimal program is this one, which needs the application to know its own path.
    ensureApplication();
    const QString source = genPeopleDataFile(static_cast<int>(state.range(0)));
    double ours = 0, minimal = 0;
    for (auto _ : state) {
        QTemporaryDir home;
        QDir().mkpath(home.filePath(QStringLiteral("data/Zindo")));
        QFile::copy(source, home.filePath(QStringLiteral("data/Zindo/roster.mdb")));
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("HOME"), home.path());
        env.insert(QStringLiteral("XDG_DATA_HOME"), home.filePath(QStringLiteral("data")));
        env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
        ours = idleResidentMb(QStringLiteral(ZINDO_PROGRAM), {}, env);
        minimal = idleResidentMb(QCoreApplication::applicationFilePath(), {QString::fromLatin1(kMinimalQtWindow)}, env);
    }
    if (ours < 0 || minimal < 0)
        state.SkipWithError("a program ended before it was idle");
    state.counters["idle_rss_MB"] = ours;
    state.counters["minimal_qt_rss_MB"] = minimal;
    state.counters["ratio"] = ours / minimal;
}
BENCHMARK(BM_IdleMemory)->Arg(1000)->Arg(16000)->Arg(32767)->Unit(benchmark::kMillisecond)->Iterations(1);
