// SPDX-License-Identifier: GPL-3.0-or-later
// Creating an empty data file, and opening a data file and reading its people's keys in person order.
#include "bench_people.h"

#include "core/db/data_connection.h"
#include "core/db/saved_query.h"
#include "core/db/schema.h"

#include <benchmark/benchmark.h>

#include <QFile>
#include <QTemporaryDir>

static void BM_CreateEmptyDataFile(benchmark::State& state) {
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("roster.mdb"));
    for (auto _ : state) {
        createEmptyDataFile(path);
        // Removing the file with the clock stopped keeps the deletion out of the figure and gives
        // the next pass a path with no file on it.
        state.PauseTiming();
        QFile::remove(path);
        state.ResumeTiming();
    }
}
BENCHMARK(BM_CreateEmptyDataFile)->Unit(benchmark::kMillisecond);

static void BM_OpenDataFileAndKeys(benchmark::State& state) {
    const QString path = benchDataFile(static_cast<int>(state.range(0)));
    size_t n = 0;
    for (auto _ : state) {
        // The connection lives for one pass only, so opening and closing the file are both timed
        // along with the key read; n is declared outside the loop because the people counter needs
        // it afterwards.
        DataConnection conn(path);
        n = rowSourceKeys(conn, RowSourceName::Data).size();
        benchmark::DoNotOptimize(n);
    }
    state.counters["people"] = static_cast<double>(n);
}
BENCHMARK(BM_OpenDataFileAndKeys)->Arg(1000)->Arg(32767)->Unit(benchmark::kMillisecond);
