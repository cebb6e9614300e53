// SPDX-License-Identifier: GPL-3.0-or-later
// The main window at the design limit of 32,767 people: loading it, one step to the next person (with the
// referred-by list kept current), and saving a changed last name so that the list shows it.
#include "bench_people.h"
#include "bench_window.h"

#include "core/app/dialogs.h"
#include "core/records/record_source.h"
#include "core/records/refer_list.h"
#include "core/records/refer_source.h"
#include "core/records/row_set.h"
#include "ui/app/app_context.h"
#include "ui/main_window/frm_edit.h"

#include <benchmark/benchmark.h>

#include <QApplication>
#include <QComboBox>
#include <QFileInfo>
#include <QLineEdit>
#include <QTemporaryDir>

namespace {
struct Bench {
    QTemporaryDir programFolder;
    SilentDialogs dialogs;
    AppContext app{dialogs, programFolder.path()};
    explicit Bench(int people) {
        ensureApplication();
        app.settings.DataFolder = QFileInfo(benchDataFile(people)).absolutePath();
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

// state.range(1) = 1: the window is on screen and every step is painted before the next one.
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
}
BENCHMARK(BM_GoNext)
    ->Args({32767, 0})
    ->Args({32767, 1})
    ->Unit(benchmark::kMicrosecond)
    ->MinTime(1.0)
    ->Repetitions(5)
    ->ReportAggregatesOnly(true);

// Saving a changed last name the way leaving the last-name field does: update-record, recount, position and
// arrows, and the referred-by list brought up to date. Checks that the list then carries the new name.
static void BM_SaveChangedName(benchmark::State& state) {
    Bench b(static_cast<int>(state.range(0)));
    frmEdit w(b.app);
    if (!w.load()) {
        state.SkipWithError("load failed");
        return;
    }
    w.GoNext();
    auto* last = w.findChild<QLineEdit*>(QStringLiteral("Text2"));
    const qint64 id = w.Data1().recordset()->current().id();
    ReferList* list = w.Data2().list();
    const int reads = w.Data2().fullReads();
    int n = 0;
    for (auto _ : state) {
        const QString name = QStringLiteral("Renamed%1").arg(n++ % 2 ? "Zz" : "Aa");
        last->setText(name);
        w.Data1().UpdateRecord();
        w.CalcRec();
        w.NextPrevCheck();
        if (!list->nameAt(list->rowOf(id)).startsWith(name + QStringLiteral(", "))) {
            state.SkipWithError("the referred-by list does not show the new name");
            break;
        }
    }
    state.counters["full_list_reads"] = w.Data2().fullReads() - reads;
    state.counters["messages"] = b.dialogs.shown;
}
BENCHMARK(BM_SaveChangedName)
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
