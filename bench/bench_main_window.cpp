// SPDX-License-Identifier: GPL-3.0-or-later
// The main window at the design limit of 32,767 people: loading it, one step to the next person (with the
// referred-by list kept current), and saving a changed last name so that the list shows it.
#include "bench_gen_people.h"
#include "bench_people.h"
#include "bench_window.h"

#include "core/app/dialogs.h"
#include "core/db/data_connection.h"
#include "core/records/record_source.h"
#include "core/records/refer_list.h"
#include "core/records/refer_source.h"
#include "core/records/row_set.h"
#include "ui/app/app_context.h"
#include "ui/main_window/frm_edit.h"

#include <benchmark/benchmark.h>

#include <SQLiteCpp/Database.h>
#include <SQLiteCpp/Statement.h>

#include <chrono>

#include <QApplication>
#include <QComboBox>
#include <QFile>
#include <QFileInfo>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QTemporaryDir>

namespace {
struct Bench {
    QTemporaryDir programFolder;
    SilentDialogs dialogs;
    AppContext app{dialogs, programFolder.path()};
    explicit Bench(int people) {
        ensureApplication();
        app.settings.DataFolder = QFileInfo(genPeopleDataFile(people)).absolutePath();
    }
};
} // namespace

static void BM_MainWindowLoad(benchmark::State& state) {
    Bench b(static_cast<int>(state.range(0)));
    for (auto _ : state) {
        frmEdit w(b.app);
        if (!w.load())
            state.SkipWithError("load failed");
        benchmark::DoNotOptimize(w.state().TotalCount);
    }
    state.counters["messages"] = b.dialogs.shown;
}
BENCHMARK(BM_MainWindowLoad)
    ->Arg(32767)
    ->Unit(benchmark::kMillisecond)
    ->MinTime(1.0)
    ->Repetitions(5)
    ->ReportAggregatesOnly(true);

namespace {
// The texts of the window's fields, lists and labels after each of n steps (taken from the window itself).
struct Snapshot {
    std::vector<QString> edits, lists, labels;
    QString notes;
};

// A bare Qt window with the same line edits, drop-down, notes box and labels at the same places, each step
// setting the texts the window showed and painting them: what showing a person costs Qt alone. Mean ms a step.
double bareStepMs(frmEdit& w, int steps) {
    const auto edits = w.findChildren<QLineEdit*>();
    const auto lists = w.findChildren<QComboBox*>();
    const auto labels = w.findChildren<QLabel*>();
    auto* notes = w.findChild<QPlainTextEdit*>();
    std::vector<Snapshot> shots;
    for (int i = 0; i < steps; ++i) {
        w.GoNext();
        Snapshot s;
        for (auto* e : edits)
            s.edits.push_back(e->text());
        for (auto* l : lists)
            s.lists.push_back(l->currentText());
        for (auto* l : labels)
            s.labels.push_back(l->text());
        s.notes = notes ? notes->toPlainText() : QString();
        shots.push_back(std::move(s));
    }
    QWidget bare;
    bare.resize(w.size());
    std::vector<QLineEdit*> bareEdits;
    std::vector<QComboBox*> bareLists;
    std::vector<QLabel*> bareLabels;
    const auto place = [&](QWidget* copy, QWidget* original) {
        copy->setGeometry(QRect(original->mapTo(&w, QPoint(0, 0)), original->size()));
        copy->setFont(original->font());
    };
    for (auto* e : edits)
        place(bareEdits.emplace_back(new QLineEdit(&bare)), e);
    for (auto* l : lists) {
        place(bareLists.emplace_back(new QComboBox(&bare)), l);
        bareLists.back()->setEditable(l->isEditable());
    }
    for (auto* l : labels)
        place(bareLabels.emplace_back(new QLabel(&bare)), l);
    auto* bareNotes = new QPlainTextEdit(&bare);
    if (notes)
        place(bareNotes, notes);
    bare.show();
    QApplication::processEvents();
    const auto start = std::chrono::steady_clock::now();
    for (const Snapshot& s : shots) {
        for (size_t i = 0; i < bareEdits.size(); ++i)
            bareEdits[i]->setText(s.edits[i]);
        for (size_t i = 0; i < bareLists.size(); ++i) {
            bareLists[i]->clear();
            bareLists[i]->addItem(s.lists[i]);
        }
        for (size_t i = 0; i < bareLabels.size(); ++i)
            bareLabels[i]->setText(s.labels[i]);
        bareNotes->setPlainText(s.notes);
        QApplication::processEvents();
    }
    return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count() /
           static_cast<double>(shots.size());
}
} // namespace

// state.range(1) = 1: the window is on screen and every step is painted before the next one, beside a bare Qt
// window with the same widgets showing the same texts (the counters).
static void BM_GoNext(benchmark::State& state) {
    Bench b(static_cast<int>(state.range(0)));
    const bool painted = state.range(1) != 0;
    frmEdit w(b.app);
    if (!w.load()) {
        state.SkipWithError("load failed");
        return;
    }
    if (painted) {
        w.show();
        QApplication::processEvents();
    }
    w.NextPrevCheck();
    const int reads = w.Data2().fullReads();
    for (auto _ : state) {
        w.GoNext();
        if (painted)
            QApplication::processEvents();
        if (w.state().CurrentPosition + 1 >= w.state().GroupCount) {
            state.PauseTiming();
            w.Data1().recordset()->MoveFirst();
            state.ResumeTiming();
        }
    }
    state.counters["full_list_reads"] = w.Data2().fullReads() - reads;
    state.counters["messages"] = b.dialogs.shown;
    if (painted) {
        // Ours again outside the loop, over the same number of steps as the bare window's.
        constexpr int kSteps = 500;
        w.Data1().recordset()->MoveFirst();
        w.NextPrevCheck();
        QApplication::processEvents();
        const auto start = std::chrono::steady_clock::now();
        for (int i = 0; i < kSteps; ++i) {
            w.GoNext();
            QApplication::processEvents();
        }
        const double ours =
            std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count() / kSteps;
        w.Data1().recordset()->MoveFirst();
        w.NextPrevCheck();
        const double bare = bareStepMs(w, kSteps);
        state.counters["ours_ms"] = ours;
        state.counters["bare_qt_ms"] = bare;
        state.counters["ratio"] = ours / bare;
    }
}
BENCHMARK(BM_GoNext)
    ->Args({1000, 1})
    ->Args({16000, 1})
    ->Args({32767, 0})
    ->Args({32767, 1})
    ->Unit(benchmark::kMicrosecond)
    ->MinTime(1.0)
    ->Repetitions(5)
    ->ReportAggregatesOnly(true);

// Saving a changed last name the way leaving the last-name field does: update-record, recount, position and
// arrows, and the referred-by list brought up to date; the name moves the person from one end of the list to the
// other. Checks that the list then carries the new name. Beside it, in the same loop, one bare UPDATE of the same
// column on a copy of the same file with the same journal settings.
static void BM_SaveChangedName(benchmark::State& state) {
    ensureApplication();
    QTemporaryDir programFolder, dataFolder, bareFolder;
    SilentDialogs dialogs;
    AppContext app{dialogs, programFolder.path()};
    app.settings.DataFolder = dataFolder.path();
    const QString source = genPeopleDataFile(static_cast<int>(state.range(0)));
    const QString bareFile = bareFolder.filePath(QStringLiteral("roster.mdb"));
    if (!QFile::copy(source, app.dataFile()) || !QFile::copy(source, bareFile)) {
        state.SkipWithError("the copies failed");
        return;
    }
    frmEdit w(app);
    if (!w.load()) {
        state.SkipWithError("load failed");
        return;
    }
    w.Data1().recordset()->Move(static_cast<int>(state.range(0)) / 2);
    auto* last = w.findChild<QLineEdit*>(QStringLiteral("Text2"));
    const qint64 id = w.Data1().recordset()->current().id();
    ReferList* list = w.Data2().list();
    const int reads = w.Data2().fullReads();
    DataConnection bare(bareFile);
    SQLite::Statement update(bare.db(), "UPDATE Data SET LAST_NAME = ? WHERE ID = ?");
    double oursMs = 0, bareMs = 0;
    int n = 0, moved = 0;
    for (auto _ : state) {
        const QString name = QStringLiteral("%1Renamed").arg(n++ % 2 ? "Zz" : "Aa");
        const int before = list->rowOf(id);
        auto t0 = std::chrono::steady_clock::now();
        last->setText(name);
        w.Data1().UpdateRecord();
        w.CalcRec();
        w.NextPrevCheck();
        oursMs += std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t0).count();
        state.PauseTiming();
        const int after = list->rowOf(id);
        if (!list->nameAt(after).startsWith(name + QStringLiteral(", "))) {
            state.SkipWithError("the referred-by list does not show the new name");
            break;
        }
        moved += std::abs(after - before) > list->rowCount() / 2;
        t0 = std::chrono::steady_clock::now();
        update.bind(1, name.toStdString());
        update.bind(2, static_cast<int64_t>(id));
        update.exec();
        update.reset();
        bareMs += std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t0).count();
        state.ResumeTiming();
    }
    const double runs = static_cast<double>(state.iterations());
    state.counters["ours_ms"] = oursMs / runs;
    state.counters["bare_update_ms"] = bareMs / runs;
    state.counters["ratio"] = oursMs / bareMs;
    state.counters["moved_across"] = moved / runs;
    state.counters["full_list_reads"] = w.Data2().fullReads() - reads;
    state.counters["messages"] = dialogs.shown;
}
BENCHMARK(BM_SaveChangedName)
    ->Arg(1000)
    ->Arg(16000)
    ->Arg(32767)
    ->Unit(benchmark::kMillisecond)
    ->MinTime(1.0)
    ->Repetitions(5)
    ->ReportAggregatesOnly(true);

// Opening the referred-by drop-down on all people and closing it again.
static void BM_OpenReferredByList(benchmark::State& state) {
    Bench b(static_cast<int>(state.range(0)));
    frmEdit w(b.app);
    if (!w.load()) {
        state.SkipWithError("load failed");
        return;
    }
    w.show();
    QApplication::processEvents();
    auto* list = w.findChild<QComboBox*>(QStringLiteral("DBCombo1"));
    for (auto _ : state) {
        list->showPopup();
        QApplication::processEvents();
        list->hidePopup();
        QApplication::processEvents();
    }
    state.counters["rows"] = list->count();
}
BENCHMARK(BM_OpenReferredByList)->Arg(32767)->Unit(benchmark::kMillisecond)->MinTime(1.0);
