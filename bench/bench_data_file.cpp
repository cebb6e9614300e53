// SPDX-License-Identifier: GPL-3.0-or-later
// The data-file preparation of every start (check, compaction, rotation) against a bare VACUUM INTO of the same
// file, measured side by side in the same run; and CountPeople, once per call.
#include "bench_people.h"
#include "core/app/dialogs.h"

#include "core/data_file/backups/backup_history.h"
#include "core/data_file/data_file_preparation.h"
#include "core/data_file/files/data_file_lock.h"
#include "core/db/count_people.h"
#include "core/db/data_connection.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <vector>

#include <unistd.h>

#include <SQLiteCpp/Database.h>
#include <SQLiteCpp/Statement.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

namespace {
class SilentDialogs : public Dialogs {
public:
    bool yesNo(const QString&, const QString&) override { return false; }
    void message(const QString&, const QString&) override {}
    QString input(const QString&, const QString&, const QString&) override { return QString(); }
    void beep() override {}
};

// A data folder holding a fresh copy of the benchmark file and, with backups, the start-up backups a folder used
// for a week holds: rostback.mdb and six dated ones, copies of the same file (the start counts the people of the
// newest, dates it and removes the oldest).
void freshFolder(const QString& folder, const QString& source, bool backups = false) {
    QDir(folder).removeRecursively();
    QDir().mkpath(folder);
    QFile::copy(source, folder + QStringLiteral("/roster.mdb"));
    if (!backups)
        return;
    QFile::copy(source, folder + QStringLiteral("/rostback.mdb"));
    for (int day = 1; day <= 6; ++day)
        QFile::copy(source,
                    folder + QStringLiteral("/rostback-2026-11-%1-090000.mdb").arg(day, 2, 10, QLatin1Char('0')));
}

double msSince(std::chrono::steady_clock::time_point t0) {
    return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t0).count();
}
} // namespace

// Each iteration times one whole preparation and, on another fresh copy of the same file, one bare VACUUM INTO
// followed by the quick check of its copy (what the preparation must do before the copy may replace anything);
// the iteration time is the preparation's, the counters give the references and the ratios. Either copy is on
// disk before it is used: the bare VACUUM INTO waits for the disk itself, the preparation has its copy written
// while it checks it.
static void BM_PrepareDataFile(benchmark::State& state) {
    const QString source = benchDataFile(static_cast<int>(state.range(0)));
    const bool backups = state.range(1) != 0;
    QTemporaryDir dir;
    const QString folder = dir.filePath(QStringLiteral("data"));
    SilentDialogs dialogs;
    double prepareMs = 0, vacuumMs = 0, checkMs = 0, backupCountMs = 0;
    std::vector<double> paired; // each iteration's preparation against its own VACUUM INTO
    bool rotated = true;
    for (auto _ : state) {
        freshFolder(folder, source, backups);
        auto t0 = std::chrono::steady_clock::now();
        {
            DataFileLock lock;
            PreparationSteps steps;
            benchmark::DoNotOptimize(prepareDataFile(folder, dialogs, steps, lock));
        }
        const double prep = msSince(t0);
        rotated = rotated && QFile::exists(folder + QStringLiteral("/rostback.mdb"));

        freshFolder(folder, source, backups);
        t0 = std::chrono::steady_clock::now();
        {
            SQLite::Database db(QFile::encodeName(folder + QStringLiteral("/roster.mdb")).toStdString(),
                                SQLite::OPEN_READWRITE);
            SQLite::Statement vacuum(db, "VACUUM INTO ?");
            vacuum.bind(1, QFile::encodeName(folder + QStringLiteral("/rosttemp.mdb")).toStdString());
            vacuum.exec();
        }
        const double vac = msSince(t0);
        t0 = std::chrono::steady_clock::now();
        {
            SQLite::Database copy(QFile::encodeName(folder + QStringLiteral("/rosttemp.mdb")).toStdString(),
                                  SQLite::OPEN_READONLY);
            benchmark::DoNotOptimize(copy.execAndGet("PRAGMA quick_check").getString());
        }
        const double check = msSince(t0);
        // What the start reads of the newest backup to compare its people with the data file's.
        if (backups) {
            t0 = std::chrono::steady_clock::now();
            benchmark::DoNotOptimize(backupPeople(folder + QStringLiteral("/rostback.mdb")));
            backupCountMs += msSince(t0);
        }

        state.SetIterationTime(prep / 1000.0);
        paired.push_back(prep / vac);
        prepareMs += prep;
        vacuumMs += vac;
        checkMs += check;
    }
    const double n = static_cast<double>(state.iterations());
    state.counters["prepare_ms"] = prepareMs / n;
    state.counters["vacuum_into_ms"] = vacuumMs / n;
    state.counters["copy_check_ms"] = checkMs / n;
    // The preparation against VACUUM INTO and the copy's check, and against VACUUM INTO alone.
    state.counters["ratio"] = prepareMs / (vacuumMs + checkMs);
    state.counters["ratio_to_vacuum"] = prepareMs / vacuumMs;
    // The same, pair by pair: the median of the iterations' own ratios, which a slow moment of the machine that
    // falls on some iterations does not move.
    std::sort(paired.begin(), paired.end());
    state.counters["ratio_to_vacuum_median"] =
        paired.empty() ? 0 : (paired[(paired.size() - 1) / 2] + paired[paired.size() / 2]) / 2;
    state.counters["rotated"] = rotated ? 1 : 0;
    state.counters["people"] = static_cast<double>(CountPeople(source));
    state.counters["backups_before"] = backups ? 7 : 0;
    state.counters["backup_count_ms"] = backupCountMs / n;
}
BENCHMARK(BM_PrepareDataFile)
    ->ArgNames({"people", "backups"})
    ->Args({1000, 0})
    ->Args({10000, 0})
    ->Args({32767, 0})
    ->Args({32767, 1})
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);

// CountPeople beside what it cannot do without, in the same loop: opening the file read-only and reading its
// schema (a statement on Data prepared, nothing stepped). The counters give the same count through a connection
// already open on the file as well, which is how the main window counts.
static void countPeopleBeside(benchmark::State& state, const QString& path) {
    const std::string file = QFile::encodeName(path).toStdString();
    qint32 n = 0;
    double countMs = 0, openMs = 0, openConnectionMs = 0;
    DataConnection conn(path, DataConnection::Mode::ReadOnly);
    for (auto _ : state) {
        auto t0 = std::chrono::steady_clock::now();
        n = CountPeople(path);
        benchmark::DoNotOptimize(n);
        const double count = msSince(t0);
        state.PauseTiming();
        t0 = std::chrono::steady_clock::now();
        {
            SQLite::Database db(file, SQLite::OPEN_READONLY, 5000);
            SQLite::Statement schema(db, "SELECT 1 FROM Data");
            benchmark::DoNotOptimize(schema.getColumnCount());
        }
        openMs += msSince(t0);
        t0 = std::chrono::steady_clock::now();
        if (CountPeople(conn) != n)
            state.SkipWithError("the counts differ");
        openConnectionMs += msSince(t0);
        countMs += count;
        state.ResumeTiming();
    }
    state.counters["people"] = n;
    state.counters["count_ms"] = countMs / static_cast<double>(state.iterations());
    state.counters["open_and_schema_ms"] = openMs / static_cast<double>(state.iterations());
    state.counters["ratio"] = countMs / openMs;
    state.counters["open_connection_count_ms"] = openConnectionMs / static_cast<double>(state.iterations());
    state.counters["open_connection_ratio"] = openConnectionMs / openMs;
}
static void BM_CountPeople(benchmark::State& state) {
    countPeopleBeside(state, benchDataFile(static_cast<int>(state.range(0))));
}
BENCHMARK(BM_CountPeople)
    ->Arg(1000)
    ->Arg(16000)
    ->Arg(32767)
    ->Unit(benchmark::kMillisecond)
    ->Repetitions(5)
    ->ReportAggregatesOnly(true);

// The same on a file as the program keeps it: compacted at every start, as its backups and checked copies are
// made, so that each index's pages lie one after the other.
static void BM_CountPeopleCompacted(benchmark::State& state) {
    static QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("compacted-%1.mdb").arg(state.range(0)));
    if (!QFile::exists(path)) {
        SQLite::Database db(QFile::encodeName(benchDataFile(static_cast<int>(state.range(0)))).toStdString(),
                            SQLite::OPEN_READONLY);
        SQLite::Statement vacuum(db, "VACUUM INTO ?");
        vacuum.bind(1, QFile::encodeName(path).toStdString());
        vacuum.exec();
    }
    countPeopleBeside(state, path);
}
BENCHMARK(BM_CountPeopleCompacted)
    ->Arg(1000)
    ->Arg(16000)
    ->Arg(32767)
    ->Unit(benchmark::kMillisecond)
    ->Repetitions(5)
    ->ReportAggregatesOnly(true);
