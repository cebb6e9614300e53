// SPDX-License-Identifier: GPL-3.0-or-later
// The exchange with other address books and spreadsheets at 1,000, 16,000 and 32,767 people with referral links:
// the vCard export and import and the mapped spreadsheet import, each timed beside the comma-separated person
// file's own export or import of the same people in the same run, with the ratio. Each import is timed beside what
// SQLite itself needs to hold the same people too (the floor): the same rows, read into memory beforehand, written
// into a fresh data file through one prepared statement, table Data's indexes made once over them, the commit.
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
#include <optional>
#include <string>
#include <vector>

#include <SQLiteCpp/Database.h>
#include <SQLiteCpp/Statement.h>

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

// The people of the data file as table Data holds them (every column but ID, in column order, null as nullopt),
// read once per number of people.
using Row = std::vector<std::optional<std::string>>;
const std::vector<Row>& rowsOf(const Files& f) {
    static std::map<QString, std::vector<Row>> read;
    if (const auto it = read.find(f.data); it != read.end())
        return it->second;
    QStringList names;
    for (const ColumnInfo& c : dataColumns())
        if (QLatin1String(c.name) != QLatin1String("ID"))
            names << QLatin1String(c.name);
    DataConnection conn(f.data, DataConnection::Mode::ReadOnly);
    SQLite::Statement q(conn.db(), ("SELECT " + names.join(", ") + " FROM Data ORDER BY ID").toStdString());
    std::vector<Row> rows;
    while (q.executeStep()) {
        Row row(size_t(q.getColumnCount()));
        for (int i = 0; i < q.getColumnCount(); ++i)
            if (!q.getColumn(i).isNull())
                row[size_t(i)] = q.getColumn(i).getString();
        rows.push_back(std::move(row));
    }
    return read[f.data] = std::move(rows);
}

// What SQLite itself needs for the same people, in seconds: the rows inserted through one prepared statement into
// a fresh data file whose indexes were taken away, the indexes made again from the one list of the schema, the
// commit; each on the connection the import uses, in one transaction.
struct Floor {
    double insert = 0, indexes = 0, commit = 0;
    double total() const { return insert + indexes + commit; }
    Floor& operator+=(const Floor& o) {
        insert += o.insert, indexes += o.indexes, commit += o.commit;
        return *this;
    }
};
Floor sqliteFloor(const Files& f) {
    const std::vector<Row>& rows = rowsOf(f);
    const QString path = freshDataFile("floor.mdb");
    DataConnection conn(path);
    SQLite::Database& db = conn.db();
    QStringList names, marks, indexes;
    for (const ColumnInfo& c : dataColumns())
        if (QLatin1String(c.name) != QLatin1String("ID"))
            names << QLatin1String(c.name), marks << QStringLiteral("?");
    db.exec("BEGIN IMMEDIATE");
    for (const SchemaObject& o : schemaObjects())
        if (!o.view && !o.table) {
            db.exec(("DROP INDEX \"" + o.name + "\"").toStdString());
            indexes << o.statement;
        }
    Floor floor;
    auto start = std::chrono::steady_clock::now();
    SQLite::Statement insert(
        db, ("INSERT INTO Data (" + names.join(", ") + ") VALUES (" + marks.join(", ") + ")").toStdString());
    for (const Row& row : rows) {
        for (size_t i = 0; i < row.size(); ++i)
            if (row[i])
                insert.bindNoCopy(int(i) + 1, row[i]->c_str());
            else
                insert.bind(int(i) + 1);
        insert.exec();
        insert.reset();
    }
    floor.insert = secondsSince(start);
    start = std::chrono::steady_clock::now();
    for (const QString& statement : indexes)
        db.exec(statement.toStdString());
    floor.indexes = secondsSince(start);
    start = std::chrono::steady_clock::now();
    db.exec("COMMIT");
    floor.commit = secondsSince(start);
    return floor;
}

// The store as the Data menu's import runs it: the duplicate question asked (counted, each kept as a person of its
// own) and the progress told.
void asTheMenuRunsIt(ExchangeStore& store, int& asked) {
    store.askDuplicate = [&asked](const ExchangePerson&, const PersonRecord&) {
        ++asked;
        return ExchangeStore::Answer::KeepBoth;
    };
    store.progress = [](double) { return true; };
}

void report(benchmark::State& state, double ours, double reference, int runs, int people,
            const std::optional<Floor>& floor = std::nullopt) {
    state.counters["people"] = people;
    state.counters["ours_s"] = ours / runs;
    state.counters["specified_s"] = reference / runs;
    state.counters["ratio"] = ours / reference;
    if (floor) {
        state.counters["floor_s"] = floor->total() / runs;
        state.counters["floor_insert_s"] = floor->insert / runs;
        state.counters["floor_index_s"] = floor->indexes / runs;
        state.counters["floor_commit_s"] = floor->commit / runs;
        state.counters["above_floor_s"] = (ours - floor->total()) / runs;
    }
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
    Floor floor;
    int asked = 0;
    for (auto _ : state) {
        state.PauseTiming();
        const QString path = freshDataFile("vcard.mdb");
        state.ResumeTiming();
        const auto start = std::chrono::steady_clock::now();
        {
            DataConnection conn(path);
            VCardFile::Read read = VCardFile::readFile(f.vcf);
            ExchangeStore store(conn);
            asTheMenuRunsIt(store, asked);
            people = store.store(read.people, ExchangeStore::LongValues::Cut).added;
        }
        ours += secondsSince(start);
        state.PauseTiming();
        reference += specifiedImport(f);
        floor += sqliteFloor(f);
        ++runs;
        state.ResumeTiming();
    }
    report(state, ours, reference, runs, people, floor);
    state.counters["asked"] = asked; // duplicate questions: the generated people have none
}
BENCHMARK(BM_VCardImport)->Arg(1000)->Arg(16000)->Arg(32767)->Unit(benchmark::kMillisecond)->Iterations(5);

static void BM_MappedCsvImport(benchmark::State& state) {
    const Files& f = files(int(state.range(0)));
    double ours = 0, reference = 0;
    int runs = 0, people = 0;
    Floor floor;
    int asked = 0;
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
            ExchangeStore store(conn);
            asTheMenuRunsIt(store, asked);
            people = store.store(list, ExchangeStore::LongValues::Cut).added;
        }
        ours += secondsSince(start);
        state.PauseTiming();
        reference += specifiedImport(f);
        floor += sqliteFloor(f);
        ++runs;
        state.ResumeTiming();
    }
    report(state, ours, reference, runs, people, floor);
    state.counters["asked"] = asked; // duplicate questions: the generated people have none
}
BENCHMARK(BM_MappedCsvImport)->Arg(1000)->Arg(16000)->Arg(32767)->Unit(benchmark::kMillisecond)->Iterations(5);
