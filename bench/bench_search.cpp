// SPDX-License-Identifier: GPL-3.0-or-later
// The keyword search and the search window's query at the design limit of 32,767 generated people (seed 1),
// each beside what SQLite itself does for the same question on the same file in the same run: LIKE '%word%' over
// the nine searched columns, the saved query ZindoIT through the pattern match, an FTS5 trigram index (measured
// as the alternative to the copy in memory), and SQLite's prefix LIKE with the search window's order.
#include "bench_gen_people.h"

#include "core/db/data_connection.h"
#include "core/db/saved_query.h"
#include "core/search/finder_query.h"
#include "core/search/keyword_query.h"
#include "core/search/people_index.h"

#include <benchmark/benchmark.h>

#include <SQLiteCpp/Database.h>
#include <SQLiteCpp/Statement.h>

#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

namespace {
// About 1% of the people carry the first word somewhere in the nine columns; nobody carries the second.
const char* const kWords[] = {"miller", "zzqx"};
constexpr const char* kNine[] = {"FIRST_NAME", "LAST_NAME", "COMPANY", "CITY", "STATE",
                                 "ZIP",        "PHONE",     "TITLE",   "NOTES"};

QString nineLike() {
    QStringList terms;
    for (const char* c : kNine)
        terms << QStringLiteral("%1 LIKE ?1").arg(QLatin1String(c));
    return terms.join(QStringLiteral(" OR "));
}

std::shared_ptr<DataConnection> connection() {
    return std::make_shared<DataConnection>(genPeopleDataFile());
}
// Times q, bound to word, reading the IDs it yields in its order; counts them as "found".
void timeKeysQuery(benchmark::State& state, SQLite::Statement& q, const std::string& word) {
    size_t found = 0;
    for (auto _ : state) {
        q.reset();
        q.bind(1, word);
        std::vector<qint64> keys;
        while (q.executeStep())
            keys.push_back(q.getColumn(0).getInt64());
        found = keys.size();
        benchmark::DoNotOptimize(keys.data());
    }
    state.counters["found"] = static_cast<double>(found);
}
} // namespace

// SQLite's own LIKE over the nine columns, in person order: the reference for the keyword search.
static void BM_Keyword_SqliteLike(benchmark::State& state) {
    auto conn = connection();
    SQLite::Statement q(conn->db(), (QStringLiteral("SELECT ID FROM Data WHERE ") + nineLike() +
                                     QStringLiteral(" ORDER BY LAST_NAME COLLATE NOCASE, ID"))
                                        .toStdString());
    const std::string word = std::string("%") + kWords[state.range(0)] + "%";
    timeKeysQuery(state, q, word);
    state.SetLabel(kWords[state.range(0)]);
}
BENCHMARK(BM_Keyword_SqliteLike)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

// The saved query ZindoIT as it stands in the file, through the pattern match.
static void BM_Keyword_ZindoITQuery(benchmark::State& state) {
    auto conn = connection();
    const QString f = QStringLiteral("*%1*").arg(QLatin1String(kWords[state.range(0)]));
    size_t found = 0;
    for (auto _ : state) {
        const std::vector<qint64> keys = rowSourceKeys(*conn, RowSourceName::ZindoIT, {{QStringLiteral("f"), f}});
        found = keys.size();
        benchmark::DoNotOptimize(keys.data());
    }
    state.counters["found"] = static_cast<double>(found);
    state.SetLabel(kWords[state.range(0)]);
}
BENCHMARK(BM_Keyword_ZindoITQuery)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

// The keyword engine on its copy in memory (read once before the timing), checked against ZindoIT.
static void BM_Keyword_Engine(benchmark::State& state) {
    auto conn = connection();
    PeopleIndex index(conn);
    const QString f = QStringLiteral("*%1*").arg(QLatin1String(kWords[state.range(0)]));
    const std::vector<qint64> expected = rowSourceKeys(*conn, RowSourceName::ZindoIT, {{QStringLiteral("f"), f}});
    index.catchUp();
    std::vector<qint64> keys;
    for (auto _ : state) {
        keys = keywordKeys(index, f);
        benchmark::DoNotOptimize(keys.data());
    }
    if (keys != expected)
        state.SkipWithError("the engine does not deliver ZindoIT's rows");
    state.counters["found"] = static_cast<double>(keys.size());
    state.counters["full_reads"] = index.fullReads();
    state.SetLabel(kWords[state.range(0)]);
}
BENCHMARK(BM_Keyword_Engine)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

// Reading the copy of all people (the first search, and after another program changed the file).
static void BM_Keyword_IndexReadAll(benchmark::State& state) {
    auto conn = connection();
    for (auto _ : state) {
        PeopleIndex index(conn);
        index.catchUp();
        benchmark::DoNotOptimize(index.liveCount());
    }
}
BENCHMARK(BM_Keyword_IndexReadAll)->Unit(benchmark::kMillisecond);

// The alternative weighed against the copy in memory: an FTS5 trigram index of the nine columns in the file,
// asked for the word and the person order. Its build and the file's growth are reported as counters.
static void BM_Keyword_Fts5Trigram(benchmark::State& state) {
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("roster.mdb"));
    QFile::copy(genPeopleDataFile(), path);
    const double before = static_cast<double>(QFileInfo(path).size());
    DataConnection conn(path);
    QStringList cols;
    for (const char* c : kNine)
        cols << QLatin1String(c);
    conn.db().exec((QStringLiteral("CREATE VIRTUAL TABLE people_fts USING fts5(") + cols.join(QStringLiteral(", ")) +
                    QStringLiteral(", content='Data', content_rowid='ID', tokenize='trigram')"))
                       .toStdString());
    conn.db().exec("INSERT INTO people_fts(people_fts) VALUES('rebuild')");
    const double after = static_cast<double>(QFileInfo(path).size());
    SQLite::Statement q(conn.db(), "SELECT ID FROM Data WHERE ID IN (SELECT rowid FROM people_fts WHERE people_fts "
                                   "MATCH ?1) ORDER BY LAST_NAME COLLATE NOCASE, ID");
    const std::string word = std::string("\"") + kWords[state.range(0)] + "\"";
    timeKeysQuery(state, q, word);
    state.counters["file_growth"] = after / before;
    state.SetLabel(kWords[state.range(0)]);
}
BENCHMARK(BM_Keyword_Fts5Trigram)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

// SQLite's prefix LIKE over the four columns with the search window's order: its reference.
static void BM_Finder_SqlitePrefixLike(benchmark::State& state) {
    auto conn = connection();
    SQLite::Statement q(conn->db(), "SELECT ID, ifnull(LAST_NAME, '') || ', ' || ifnull(FIRST_NAME, '') || ' : ' || "
                                    "ifnull(COMPANY, '') FROM Data WHERE FIRST_NAME LIKE ?1 OR LAST_NAME LIKE ?1 OR "
                                    "COMPANY LIKE ?1 OR PHONE LIKE ?1 ORDER BY LAST_NAME COLLATE NOCASE, "
                                    "FIRST_NAME COLLATE NOCASE, COMPANY COLLATE NOCASE, ID");
    const std::string prefix = state.range(0) ? "s%" : "%";
    size_t found = 0;
    for (auto _ : state) {
        q.reset();
        q.bind(1, prefix);
        std::vector<std::pair<qint64, QString>> rows;
        while (q.executeStep())
            rows.emplace_back(q.getColumn(0).getInt64(), QString::fromUtf8(q.getColumn(1).getText()));
        found = rows.size();
        benchmark::DoNotOptimize(rows.data());
    }
    state.counters["found"] = static_cast<double>(found);
    state.SetLabel(state.range(0) ? "s" : "(empty)");
}
BENCHMARK(BM_Finder_SqlitePrefixLike)->Arg(1)->Arg(0)->Unit(benchmark::kMillisecond);

static void BM_Finder_Engine(benchmark::State& state) {
    auto conn = connection();
    PeopleIndex index(conn);
    index.catchUp();
    const QString P = state.range(0) ? QStringLiteral("s") : QStringLiteral("*");
    size_t found = 0;
    for (auto _ : state) {
        const std::vector<FinderRow> rows = finderRows(index, P);
        found = rows.size();
        benchmark::DoNotOptimize(rows.data());
    }
    state.counters["found"] = static_cast<double>(found);
    state.SetLabel(state.range(0) ? "s" : "(empty)");
}
BENCHMARK(BM_Finder_Engine)->Arg(1)->Arg(0)->Unit(benchmark::kMillisecond);
