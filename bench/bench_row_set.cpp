// SPDX-License-Identifier: GPL-3.0-or-later
// The record-source layer at the design limit of 32,767 people: opening a row set, one step of the main window
// (next row, its values, its referrer's place in the referred-by list), saving a changed name with the list kept
// current, the letter jump, and reading the referred-by list in full.
#include "bench_people.h"

#include "core/db/data_connection.h"
#include "core/db/saved_query.h"
#include "core/records/refer_list.h"
#include "core/records/row_set.h"

#include <benchmark/benchmark.h>

#include <QFile>
#include <QTemporaryDir>

namespace {
constexpr int kPeople = 32767;

// A copy of the shared benchmark file, for the benchmarks that write.
struct WritableCopy {
    QTemporaryDir dir;
    QString path;
    WritableCopy() : path(dir.filePath(QStringLiteral("roster.mdb"))) { QFile::copy(benchDataFile(kPeople), path); }
};
} // namespace

static void BM_RowSetOpen(benchmark::State& state) {
    auto conn = std::make_shared<DataConnection>(benchDataFile(kPeople));
    int count = 0;
    for (auto _ : state) {
        RowSet rs(conn, RowSourceName::Data);
        count = rs.RecordCount();
        benchmark::DoNotOptimize(count);
    }
    state.counters["people"] = count;
}
BENCHMARK(BM_RowSetOpen)->Unit(benchmark::kMillisecond);

static void BM_RowSetOpenKeyword(benchmark::State& state) {
    auto conn = std::make_shared<DataConnection>(benchDataFile(kPeople));
    int count = 0;
    for (auto _ : state) {
        RowSet rs(conn, RowSourceName::ZindoIT, {{QStringLiteral("f"), QStringLiteral("*smith*")}});
        count = rs.RecordCount();
        benchmark::DoNotOptimize(count);
    }
    state.counters["found"] = count;
}
BENCHMARK(BM_RowSetOpenKeyword)->Unit(benchmark::kMillisecond);

static void BM_RowSetStep(benchmark::State& state) {
    auto conn = std::make_shared<DataConnection>(benchDataFile(kPeople));
    RowSet rs(conn, RowSourceName::Data);
    ReferList refer;
    refer.reload(*conn);
    qint64 referred = 0;
    for (auto _ : state) {
        rs.MoveNext();
        if (rs.isEOF())
            rs.MoveFirst();
        const PersonRecord& row = rs.current();
        const QVariant link = row[Col::REFERRED];
        referred += refer.rowOf(link.isNull() ? 0 : link.toLongLong()) >= 0;
        benchmark::DoNotOptimize(rs.AbsolutePosition());
        benchmark::DoNotOptimize(row.text(Col::LAST_NAME).size());
    }
    state.counters["with referrer"] = benchmark::Counter(static_cast<double>(referred) / state.iterations());
}
BENCHMARK(BM_RowSetStep)->Unit(benchmark::kMicrosecond);

static void BM_SaveRenamedPerson(benchmark::State& state) {
    WritableCopy copy;
    auto conn = std::make_shared<DataConnection>(copy.path);
    RowSet rs(conn, RowSourceName::Data);
    rs.Move(kPeople / 2);
    ReferList refer;
    refer.reload(*conn);
    // Alternates between a name that moves the person to the start of the list and one that moves it to the end.
    bool toEnd = false;
    for (auto _ : state) {
        toEnd = !toEnd;
        rs.setField(Col::LAST_NAME, toEnd ? QStringLiteral("Zzz") : QStringLiteral("Aaa"));
        const qint64 id = rs.Update();
        refer.personChanged(*conn, id);
        benchmark::DoNotOptimize(refer.rowOf(id));
    }
}
BENCHMARK(BM_SaveRenamedPerson)->Unit(benchmark::kMillisecond);

static void BM_LetterJump(benchmark::State& state) {
    auto conn = std::make_shared<DataConnection>(benchDataFile(kPeople));
    RowSet rs(conn, RowSourceName::Data);
    const QString letters = QStringLiteral("KMRS");
    int i = 0;
    for (auto _ : state) {
        const bool hit = rs.FindFirst(Col::LAST_NAME, letters[i++ % letters.size()] + QStringLiteral("*"));
        benchmark::DoNotOptimize(hit);
    }
}
BENCHMARK(BM_LetterJump)->Unit(benchmark::kMillisecond);

static void BM_ReferListReload(benchmark::State& state) {
    DataConnection conn(benchDataFile(kPeople));
    ReferList refer;
    for (auto _ : state) {
        refer.reload(conn);
        benchmark::DoNotOptimize(refer.rowCount());
    }
    state.counters["rows"] = refer.rowCount();
}
BENCHMARK(BM_ReferListReload)->Unit(benchmark::kMillisecond);
