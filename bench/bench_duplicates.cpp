// SPDX-License-Identifier: GPL-3.0-or-later
// People entered twice at 32,767 generated people: the pairs found (grouped by name, telephone digits and e-mail)
// beside the reading of the same people's keys through the same connection, which any finder has to do, with
// the ratio; and the window opened on them (the pairs found and listed, the first pair side by side) beside the
// finding alone.
#include "bench_gen_people.h"
#include "bench_measure.h"
#include "bench_window.h"

#include "core/db/data_connection.h"
#include "core/duplicates/duplicate_finder.h"
#include "ui/duplicates/frm_duplicates.h"

#include <benchmark/benchmark.h>

#include <SQLiteCpp/Database.h>
#include <SQLiteCpp/Statement.h>

#include <QString>

namespace {
constexpr int kPeople = 32767;

// The columns the finder reads, as text, to the last person: the reference.
size_t readTheKeys(DataConnection& conn) {
    SQLite::Statement q(conn.db(), "SELECT ID, FIRST_NAME, LAST_NAME, PHONE, FAX_PHONE, HOME_PHONE, E_MAIL FROM Data");
    size_t chars = 0;
    while (q.executeStep())
        for (int i = 1; i < 7; ++i) {
            const SQLite::Column c = q.getColumn(i);
            chars += QString::fromUtf8(c.getText(""), c.getBytes()).size();
        }
    return chars;
}
} // namespace

static void BM_Duplicates_Find(benchmark::State& state) {
    DataConnection conn(genPeopleDataFile(kPeople));
    readTheKeys(conn); // the pages in the cache for both
    double ours = 0, reference = 0;
    size_t pairs = 0;
    int runs = 0;
    for (auto _ : state) {
        auto start = std::chrono::steady_clock::now();
        const std::vector<DuplicatePair> found = DuplicateFinder::find(conn);
        ours += secondsSince(start);
        pairs = found.size();
        state.PauseTiming();
        start = std::chrono::steady_clock::now();
        benchmark::DoNotOptimize(readTheKeys(conn));
        reference += secondsSince(start);
        state.ResumeTiming();
        ++runs;
    }
    state.counters["people"] = kPeople;
    state.counters["pairs"] = static_cast<double>(pairs);
    state.counters["find_ms"] = 1000 * ours / runs;
    state.counters["read_keys_ms"] = 1000 * reference / runs;
    state.counters["ratio"] = ours / reference;
}
BENCHMARK(BM_Duplicates_Find)->Unit(benchmark::kMillisecond);

static void BM_Duplicates_Window(benchmark::State& state) {
    ensureApplication();
    auto conn = std::make_shared<DataConnection>(genPeopleDataFile(kPeople));
    readTheKeys(*conn);
    SilentDialogs dialogs;
    double ours = 0, reference = 0;
    size_t pairs = 0;
    int runs = 0;
    for (auto _ : state) {
        auto start = std::chrono::steady_clock::now();
        {
            frmDuplicates window(conn, dialogs, {});
            pairs = window.pairs().size();
        }
        ours += secondsSince(start);
        state.PauseTiming();
        start = std::chrono::steady_clock::now();
        benchmark::DoNotOptimize(DuplicateFinder::find(*conn).size());
        reference += secondsSince(start);
        state.ResumeTiming();
        ++runs;
    }
    state.counters["pairs"] = static_cast<double>(pairs);
    state.counters["window_ms"] = 1000 * ours / runs;
    state.counters["find_ms"] = 1000 * reference / runs;
    state.counters["ratio"] = ours / reference;
    state.counters["messages"] = dialogs.shown;
}
BENCHMARK(BM_Duplicates_Window)->Unit(benchmark::kMillisecond);
