// SPDX-License-Identifier: GPL-3.0-or-later
// The exchange with other address books and spreadsheets at 1,000, 16,000 and 32,767 people with referral links:
// the vCard export and import and the mapped spreadsheet import, each timed beside the comma-separated person
// file's own export or import of the same people in the same run, with the ratio.
#include "bench_measure.h"
#include "bench_people.h"

#include "core/app/dialogs.h"
#include "core/db/data_connection.h"
#include "core/db/schema.h"
#include "core/exchange/people_export.h"
#include "core/exchange/people_import.h"
#include "core/interchange/exchange_store.h"
#include "core/interchange/table/column_mapping.h"
#include "core/interchange/table/table_file.h"
#include "core/interchange/vcard/vcard_file.h"

#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdlib>
#include <map>

#include <QFile>
#include <QTemporaryDir>

namespace {

QTemporaryDir& folder() {
    static QTemporaryDir dir;
    return dir;
}

QString freshDataFile(const QString& name) {
    const QString path = folder().filePath(name);
    QFile::remove(path);
    createEmptyDataFile(path);
    return path;
}

struct NoQuestions : Dialogs {
    bool yesNo(const QString&, const QString&) override { return false; }
    void message(const QString&, const QString&) override {}
    QString input(const QString&, const QString&, const QString&) override { return {}; }
    void beep() override {}
};

// The files of the same people, made once per run for each number of people: the person file (the specified
// export), the vCard file and the spreadsheet.
struct Files {
    QString data, csv, vcf, sheet;
};
const Files& files(int people) {
    static std::map<int, Files> made;
    if (const auto it = made.find(people); it != made.end())
        return it->second;
    Files f;
    const QString n = QString::number(people);
    f.data = benchDataFile(people);
    f.csv = folder().filePath("people" + n + ".csv");
    f.vcf = folder().filePath("people" + n + ".vcf");
    f.sheet = folder().filePath("sheet" + n + ".csv");
    PeopleExport::writeFile(f.data, "*", f.csv);
    VCardFile::writeFile(f.data, "*", f.vcf, VCardMapping::Version::V4);
    TableFile::writeFile(f.data, "*", f.sheet);
    return made[people] = f;
}

// The specified import of the same people into a fresh file, in seconds.
double specifiedImport(const Files& f) {
    const QString path = freshDataFile("reference.mdb");
    const auto start = std::chrono::steady_clock::now();
    DataConnection conn(path);
    NoQuestions dialogs;
    PeopleImport(conn, dialogs).importFile(f.csv);
    return secondsSince(start);
}

void report(benchmark::State& state, double ours, double reference, int runs, int people) {
    state.counters["people"] = people;
    state.counters["ours_s"] = ours / runs;
    state.counters["specified_s"] = reference / runs;
    state.counters["ratio"] = ours / reference;
    double load = 0;
    if (getloadavg(&load, 1) == 1)
        state.counters["load1"] = load; // the machine's, at the end
}
} // namespace

static void BM_VCardExport(benchmark::State& state) {
    const Files& f = files(int(state.range(0)));
    double ours = 0, reference = 0;
    int runs = 0, people = 0;
    for (auto _ : state) {
        auto start = std::chrono::steady_clock::now();
        people = VCardFile::writeFile(f.data, "*", folder().filePath("out.vcf"), VCardMapping::Version::V4);
        ours += secondsSince(start);
        state.PauseTiming();
        start = std::chrono::steady_clock::now();
        PeopleExport::writeFile(f.data, "*", folder().filePath("out.csv"));
        reference += secondsSince(start);
        ++runs;
        state.ResumeTiming();
    }
    report(state, ours, reference, runs, people);
}
BENCHMARK(BM_VCardExport)->Arg(1000)->Arg(16000)->Arg(32767)->Unit(benchmark::kMillisecond)->Iterations(5);

static void BM_VCardImport(benchmark::State& state) {
    const Files& f = files(int(state.range(0)));
    double ours = 0, reference = 0;
    int runs = 0, people = 0;
    for (auto _ : state) {
        state.PauseTiming();
        const QString path = freshDataFile("vcard.mdb");
        state.ResumeTiming();
        const auto start = std::chrono::steady_clock::now();
        {
            DataConnection conn(path);
            VCardFile::Read read = VCardFile::readFile(f.vcf);
            people = ExchangeStore(conn).store(read.people, ExchangeStore::LongValues::Cut).added;
        }
        ours += secondsSince(start);
        state.PauseTiming();
        reference += specifiedImport(f);
        ++runs;
        state.ResumeTiming();
    }
    report(state, ours, reference, runs, people);
}
BENCHMARK(BM_VCardImport)->Arg(1000)->Arg(16000)->Arg(32767)->Unit(benchmark::kMillisecond)->Iterations(5);

static void BM_MappedCsvImport(benchmark::State& state) {
    const Files& f = files(int(state.range(0)));
    double ours = 0, reference = 0;
    int runs = 0, people = 0;
    for (auto _ : state) {
        state.PauseTiming();
        const QString path = freshDataFile("sheet.mdb");
        state.ResumeTiming();
        const auto start = std::chrono::steady_clock::now();
        {
            DataConnection conn(path);
            const TableFile::Source source = TableFile::Source::open(f.sheet);
            const QStringList header = source.header();
            std::vector<ExchangePerson> list =
                ColumnMapping::people(source.records(), header, ColumnMapping::guess(header));
            people = ExchangeStore(conn).store(list, ExchangeStore::LongValues::Cut).added;
        }
        ours += secondsSince(start);
        state.PauseTiming();
        reference += specifiedImport(f);
        ++runs;
        state.ResumeTiming();
    }
    report(state, ours, reference, runs, people);
}
BENCHMARK(BM_MappedCsvImport)->Arg(1000)->Arg(16000)->Arg(32767)->Unit(benchmark::kMillisecond)->Iterations(5);
