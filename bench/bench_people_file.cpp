// SPDX-License-Identifier: GPL-3.0-or-later
// The project's people generator (tools/people_file) writing the 32,767 people the tests and benchmarks use, in
// code page 1252 with the edge cases, beside its reference from the same run: writing the same bytes to a file.
#include "bench_measure.h"

#include "people_file/people_file.h"

#include <benchmark/benchmark.h>

#include <QFile>
#include <QTemporaryDir>

static void BM_GeneratePeopleFile(benchmark::State& state) {
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("people.csv"));
    PeopleFile::Options options;
    options.edgeCases = true;
    double ours = 0, reference = 0;
    int runs = 0;
    for (auto _ : state) {
        auto start = std::chrono::steady_clock::now();
        benchmark::DoNotOptimize(PeopleFile::writeFile(path, options));
        ours += secondsSince(start);
        state.PauseTiming();
        QFile written(path);
        written.open(QIODevice::ReadOnly);
        const QByteArray bytes = written.readAll();
        start = std::chrono::steady_clock::now();
        QFile copy(dir.filePath(QStringLiteral("copy.csv")));
        copy.open(QIODevice::WriteOnly);
        copy.write(bytes);
        copy.close();
        reference += secondsSince(start);
        state.counters["MB"] = double(bytes.size()) / 1e6;
        ++runs;
        state.ResumeTiming();
    }
    state.counters["people"] = options.count;
    state.counters["ours_s"] = ours / runs;
    state.counters["write_bytes_s"] = reference / runs;
    state.counters["ratio"] = ours / reference;
}
BENCHMARK(BM_GeneratePeopleFile)->Unit(benchmark::kMillisecond)->Iterations(5);
