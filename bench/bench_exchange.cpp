// SPDX-License-Identifier: GPL-3.0-or-later
// The comma-separated person file at 32,767 generated people (tools/people_file, seed 1, code page 1252):
// import and export, each timed beside sqlite3's own tool doing the same work in the same run (its .import into
// the same schema, its .mode csv of the same rows), with the ratio and the resident memory at its peak.
#include "bench_measure.h"
#include "bench_window.h"

#include "core/app/dialogs.h"
#include "core/db/data_connection.h"
#include "core/db/schema.h"
#include "core/exchange/people_export.h"
#include "core/exchange/people_import.h"
#include "core/exchange/person_file_layout.h"
#include "people_file/people_file.h"
#include "ui/app/app_context.h"
#include "ui/main_window/frm_edit.h"

#include <benchmark/benchmark.h>

#include <SQLiteCpp/Database.h>

#include <chrono>
#include <fstream>
#include <string>

#include <QApplication>
#include <QFile>
#include <QProcess>
#include <QStringList>
#include <QTemporaryDir>

namespace {
constexpr int kPeople = 32767;

QTemporaryDir& folder() {
    static QTemporaryDir dir;
    return dir;
}

// The generated file, made once per run.
QString peopleFile() {
    static const QString path = [] {
        const QString out = folder().filePath(QStringLiteral("people.csv"));
        PeopleFile::Options options;
        options.count = kPeople;
        return PeopleFile::writeFile(out, options) ? out : QString();
    }();
    return path;
}

QString freshDataFile(const QString& name) {
    const QString path = folder().filePath(name);
    QFile::remove(path);
    createEmptyDataFile(path);
    return path;
}

double runSqlite3(const QStringList& args) {
    const auto start = std::chrono::steady_clock::now();
    QProcess p;
    p.start(QStringLiteral("sqlite3"), args);
    p.waitForFinished(120000);
    return p.exitCode() == 0 ? secondsSince(start) : -1;
}

QString columnList() {
    QStringList names;
    for (Col c : PersonFileLayout::kFull)
        names << QLatin1String(columnInfo(c).name);
    return names.join(QStringLiteral(", "));
}

// sqlite3's .import of the file into the same table, indexes and checks, through a view that takes the 15
// fields, in one transaction; its seconds.
double sqlite3Import(const QString& csv) {
    const QString refPath = freshDataFile(QStringLiteral("reference.mdb"));
    {
        DataConnection conn(refPath);
        conn.db().exec(QStringLiteral("CREATE VIEW ImportRows AS SELECT %1 FROM Data; CREATE TRIGGER ImportRowsIn "
                                      "INSTEAD OF INSERT ON ImportRows BEGIN INSERT INTO Data (%1) VALUES (%2); END")
                           .arg(columnList(), QStringLiteral("NEW.") +
                                                  columnList().replace(QStringLiteral(", "), QStringLiteral(", NEW.")))
                           .toStdString());
    }
    return runSqlite3({refPath, QStringLiteral(".import --csv --skip 1 ") + csv + QStringLiteral(" ImportRows")});
}

// The menu's import: the file name given, no other question, the summary taken.
struct ImportAnswers : Dialogs {
    QString file;
    int asked = 0, told = 0;
    bool yesNo(const QString&, const QString&) override { return ++asked, false; }
    void message(const QString&, const QString&) override { ++told; }
    QString input(const QString&, const QString&, const QString&) override { return file; }
    void beep() override {}
};

// The import never asks: the generator's ordinary people all fit.
struct NoQuestions : Dialogs {
    int asked = 0;
    bool yesNo(const QString&, const QString&) override { return ++asked, false; }
    void message(const QString&, const QString&) override {}
    QString input(const QString&, const QString&, const QString&) override { return {}; }
    void beep() override {}
};
} // namespace

static void BM_ImportPeople(benchmark::State& state) {
    const QString csv = peopleFile();
    if (csv.isEmpty()) {
        state.SkipWithError("the people file could not be written");
        return;
    }
    double ours = 0, reference = 0, memory = 0;
    int stored = 0, runs = 0;
    for (auto _ : state) {
        state.PauseTiming();
        const QString path = freshDataFile(QStringLiteral("import.mdb"));
        reference += sqlite3Import(csv);
        resetPeakMemory();
        state.ResumeTiming();
        const auto start = std::chrono::steady_clock::now();
        {
            DataConnection conn(path);
            NoQuestions dialogs;
            stored = PeopleImport(conn, dialogs).importFile(csv).stored;
        }
        ours += secondsSince(start);
        state.PauseTiming();
        memory = std::max(memory, peakMemoryMb());
        ++runs;
        state.ResumeTiming();
    }
    state.counters["people"] = stored;
    state.counters["ours_s"] = ours / runs;
    state.counters["sqlite3_import_s"] = reference / runs;
    state.counters["ratio"] = ours / reference;
    state.counters["peak_rss_MB"] = memory;
}
BENCHMARK(BM_ImportPeople)->Unit(benchmark::kMillisecond)->Iterations(5);

static void BM_ExportPeople(benchmark::State& state) {
    const QString csv = peopleFile();
    if (csv.isEmpty()) {
        state.SkipWithError("the people file could not be written");
        return;
    }
    const QString path = freshDataFile(QStringLiteral("export.mdb"));
    {
        DataConnection conn(path);
        NoQuestions dialogs;
        PeopleImport(conn, dialogs).importFile(csv);
    }
    const QString out = folder().filePath(QStringLiteral("out.csv"));
    const QString refOut = folder().filePath(QStringLiteral("reference.csv"));
    const QString sql =
        QStringLiteral("SELECT %1 FROM Data ORDER BY %2").arg(columnList(), QLatin1String(kPersonOrder));
    double ours = 0, reference = 0, memory = 0;
    int runs = 0;
    for (auto _ : state) {
        state.PauseTiming();
        reference += runSqlite3({path, QStringLiteral(".mode csv"), QStringLiteral(".once ") + refOut, sql});
        resetPeakMemory();
        state.ResumeTiming();
        const auto start = std::chrono::steady_clock::now();
        PeopleExport::writeFile(path, QStringLiteral("*"), out);
        ours += secondsSince(start);
        state.PauseTiming();
        memory = std::max(memory, peakMemoryMb());
        ++runs;
        state.ResumeTiming();
    }
    state.counters["bytes"] = double(QFile(out).size());
    state.counters["ours_s"] = ours / runs;
    state.counters["sqlite3_csv_s"] = reference / runs;
    state.counters["ratio"] = ours / reference;
    state.counters["peak_rss_MB"] = memory;
}
BENCHMARK(BM_ExportPeople)->Unit(benchmark::kMillisecond)->Iterations(10);

// The import as the user meets it, from the file name given to the main window back: the progress window shown
// and painted for each person, the people stored, the main window loaded again with everybody. Beside it, in the
// same loop, sqlite3's own import of the same file.
static void BM_ImportThroughWindow(benchmark::State& state) {
    ensureApplication();
    const QString csv = peopleFile();
    double ours = 0, reference = 0;
    int runs = 0, shown = 0, asked = 0, people = 0;
    for (auto _ : state) {
        state.PauseTiming();
        reference += sqlite3Import(csv);
        QTemporaryDir programFolder, dataFolder;
        ImportAnswers dialogs;
        dialogs.file = csv;
        AppContext app(dialogs, programFolder.path());
        app.settings.DataFolder = dataFolder.path();
        createEmptyDataFile(app.dataFile());
        {
            DataConnection conn(app.dataFile());
            conn.db().exec("INSERT INTO Data (LAST_NAME) VALUES ('Before')");
        }
        frmEdit w(app);
        if (!w.load()) {
            state.SkipWithError("load failed");
            break;
        }
        w.show();
        QApplication::processEvents();
        state.ResumeTiming();
        const auto start = std::chrono::steady_clock::now();
        w.ImportData();
        QApplication::processEvents();
        ours += secondsSince(start);
        state.PauseTiming();
        people = w.state().TotalCount;
        shown = w.isVisible();
        asked += dialogs.asked;
        ++runs;
        state.ResumeTiming();
    }
    state.counters["people"] = people;
    state.counters["window_back"] = shown;
    state.counters["questions"] = asked;
    state.counters["ours_s"] = ours / runs;
    state.counters["sqlite3_import_s"] = reference / runs;
    state.counters["ratio"] = ours / reference;
}
BENCHMARK(BM_ImportThroughWindow)->Unit(benchmark::kMillisecond)->Iterations(5);
