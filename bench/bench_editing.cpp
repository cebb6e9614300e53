// SPDX-License-Identifier: GPL-3.0-or-later
// Editing at the design limit of 32,767 people, each beside plain SQLite doing the same rows in the same run:
// removing a person who referred 100 others (links cleared, counts, position and list current) and putting
// them back; leaving the last-name field with a changed name (saved, recounted, referred-by list current).
#include "bench_people.h"
#include "bench_window.h"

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
#include <SQLiteCpp/Transaction.h>

#include <QAction>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QTemporaryDir>

namespace {
constexpr int kReferred = 100;

// A copy of the people of its own, where one person referred 100 others.
struct EditBench {
    QTemporaryDir programFolder;
    QTemporaryDir dataFolder;
    SilentDialogs dialogs;
    AppContext app{dialogs, programFolder.path()};
    qint64 referrer = 0;
    bool ok = false;

    explicit EditBench(int people) {
        ensureApplication();
        app.settings.DataFolder = dataFolder.path();
        if (!QFile::copy(benchDataFile(people), app.dataFile()))
            return;
        DataConnection c(app.dataFile());
        referrer = c.db().execAndGet("SELECT ID FROM Data ORDER BY ID LIMIT 1 OFFSET 20000").getInt64();
        SQLite::Statement q(c.db(), "UPDATE Data SET REFERRED = ? WHERE ID IN (SELECT ID FROM Data WHERE ID <> ? "
                                    "ORDER BY ID LIMIT ?)");
        q.bind(1, static_cast<int64_t>(referrer));
        q.bind(2, static_cast<int64_t>(referrer));
        q.bind(3, kReferred);
        q.exec();
        // Nobody else refers to the referrer's people count: exactly 100 links point at it.
        ok = c.db().execAndGet("SELECT count(*) FROM Data WHERE REFERRED = " + std::to_string(referrer)).getInt() ==
             kReferred;
    }
    int links(qint64 id) const {
        DataConnection c(app.dataFile(), DataConnection::Mode::ReadOnly);
        return c.db().execAndGet("SELECT count(*) FROM Data WHERE REFERRED = " + std::to_string(id)).getInt();
    }
};

// state.range(1): 0 times the removal (putting back paused), 1 times the putting back (removal paused).
void removeOrPutBack(benchmark::State& state) {
    EditBench b(static_cast<int>(state.range(0)));
    const bool timePutBack = state.range(1) != 0;
    frmEdit w(b.app);
    if (!b.ok || !w.load()) {
        state.SkipWithError("set-up failed");
        return;
    }
    auto* mundo = w.findChild<QAction*>(QStringLiteral("mundo"));
    auto* hlp = w.findChild<QLabel*>(QStringLiteral("hlp"));
    const int reads = w.Data2().fullReads();
    qint64 id = b.referrer;
    for (auto _ : state) {
        state.PauseTiming();
        if (!w.Data1().recordset()->FindFirstId(id)) {
            state.SkipWithError("the referrer is not there");
            break;
        }
        if (!timePutBack)
            state.ResumeTiming();
        w.DelPerson();
        if (!timePutBack)
            state.PauseTiming();
        if (!mundo->isEnabled() || w.state().TotalCount != 32766 || b.links(id) != 0 ||
            hlp->text() != QStringLiteral("Person %1 of 32766 persons.").arg(w.state().CurrentPosition + 1)) {
            state.SkipWithError("the removal did not show");
            break;
        }
        if (timePutBack)
            state.ResumeTiming();
        w.RedoPerson();
        if (timePutBack)
            state.PauseTiming();
        const qint64 back = w.Data1().recordset()->current().id();
        if (mundo->isEnabled() || w.state().TotalCount != 32767 || back == id || b.links(back) != kReferred) {
            state.SkipWithError("the person did not come back");
            break;
        }
        id = back;
        state.ResumeTiming();
    }
    state.counters["links_back"] = b.links(id);
    state.counters["full_list_reads"] = w.Data2().fullReads() - reads;
    state.counters["messages"] = b.dialogs.shown;
}
} // namespace

static void BM_RemoveReferrerOf100(benchmark::State& state) {
    removeOrPutBack(state);
}
BENCHMARK(BM_RemoveReferrerOf100)->Args({32767, 0})->Unit(benchmark::kMillisecond)->Iterations(40)->Repetitions(3);

static void BM_PutBackReferrerOf100(benchmark::State& state) {
    removeOrPutBack(state);
}
BENCHMARK(BM_PutBackReferrerOf100)->Args({32767, 1})->Unit(benchmark::kMillisecond)->Iterations(40)->Repetitions(3);

// The same rows with plain SQLite: the links cleared (their IDs kept) and the person deleted in one transaction,
// then (paused) put back: a row inserted and the links set again; or the other way round.
static void BM_SqliteRemoveAndPutBack(benchmark::State& state) {
    EditBench b(static_cast<int>(state.range(0)));
    const bool timePutBack = state.range(1) != 0;
    if (!b.ok) {
        state.SkipWithError("set-up failed");
        return;
    }
    DataConnection c(b.app.dataFile());
    SQLite::Database& db = c.db();
    SQLite::Statement clear(db, "UPDATE Data SET REFERRED = 0 WHERE REFERRED = ? RETURNING ID");
    SQLite::Statement del(db, "DELETE FROM Data WHERE ID = ?");
    SQLite::Statement ins(db, "INSERT INTO Data (FIRST_NAME, LAST_NAME, CITY) VALUES ('Ann', 'Back', 'Tulsa')");
    SQLite::Statement relink(db, "UPDATE Data SET REFERRED = ? WHERE ID = ? AND REFERRED = 0");
    qint64 id = b.referrer;
    std::vector<qint64> cleared;
    auto remove = [&] {
        SQLite::Transaction tx(db);
        cleared.clear();
        clear.bind(1, static_cast<int64_t>(id));
        while (clear.executeStep())
            cleared.push_back(clear.getColumn(0).getInt64());
        clear.reset();
        del.bind(1, static_cast<int64_t>(id));
        del.exec();
        del.reset();
        tx.commit();
    };
    auto putBack = [&] {
        SQLite::Transaction tx(db);
        ins.exec();
        ins.reset();
        id = db.getLastInsertRowid();
        for (qint64 l : cleared) {
            relink.bind(1, static_cast<int64_t>(id));
            relink.bind(2, static_cast<int64_t>(l));
            relink.exec();
            relink.reset();
        }
        tx.commit();
    };
    for (auto _ : state) {
        if (timePutBack) {
            state.PauseTiming();
            remove();
            state.ResumeTiming();
            putBack();
        } else {
            remove();
            state.PauseTiming();
            putBack();
            state.ResumeTiming();
        }
    }
    state.counters["links_back"] = b.links(id);
}
BENCHMARK(BM_SqliteRemoveAndPutBack)
    ->ArgNames({"people", "put_back"})
    ->Args({32767, 0})
    ->Args({32767, 1})
    ->Unit(benchmark::kMillisecond)
    ->Iterations(40)
    ->Repetitions(3);

// Leaving the last-name field with a changed name, as the user does with Tab: the name is cut to its limit,
// saved, the people recounted, position and arrows set and the referred-by list shows the new name.
static void BM_LeaveChangedLastName(benchmark::State& state) {
    EditBench b(static_cast<int>(state.range(0)));
    frmEdit w(b.app);
    if (!b.ok || !w.load()) {
        state.SkipWithError("set-up failed");
        return;
    }
    w.show();
    w.activateWindow();
    for (int i = 0; i < 20 && !w.isActiveWindow(); ++i)
        QApplication::processEvents();
    auto* last = w.findChild<QLineEdit*>(QStringLiteral("Text2"));
    auto* suffix = w.findChild<QLineEdit*>(QStringLiteral("Text4"));
    w.GoNext();
    const qint64 id = w.Data1().recordset()->current().id();
    ReferList* list = w.Data2().list();
    const int reads = w.Data2().fullReads();
    int n = 0;
    for (auto _ : state) {
        state.PauseTiming();
        last->setFocus();
        const QString name = QStringLiteral("Renamed%1").arg(n++ % 2 ? "Zz" : "Aa");
        last->setText(name);
        state.ResumeTiming();
        suffix->setFocus(); // leaves the last-name field
        state.PauseTiming();
        if (!list->nameAt(list->rowOf(id)).startsWith(name + QStringLiteral(", ")) ||
            suffix != QApplication::focusWidget()) {
            state.SkipWithError("the referred-by list does not show the new name");
            break;
        }
        state.ResumeTiming();
    }
    state.counters["full_list_reads"] = w.Data2().fullReads() - reads;
    state.counters["messages"] = b.dialogs.shown;
}
BENCHMARK(BM_LeaveChangedLastName)->Arg(32767)->Unit(benchmark::kMillisecond)->MinTime(1.0)->Repetitions(3);

// The same row with plain SQLite: one UPDATE of the last name.
static void BM_SqliteUpdateLastName(benchmark::State& state) {
    EditBench b(static_cast<int>(state.range(0)));
    if (!b.ok) {
        state.SkipWithError("set-up failed");
        return;
    }
    DataConnection c(b.app.dataFile());
    SQLite::Statement q(c.db(), "UPDATE Data SET LAST_NAME = ? WHERE ID = ?");
    int n = 0;
    for (auto _ : state) {
        q.bind(1, n++ % 2 ? "RenamedZz" : "RenamedAa");
        q.bind(2, static_cast<int64_t>(b.referrer));
        q.exec();
        q.reset();
    }
}
BENCHMARK(BM_SqliteUpdateLastName)->Arg(32767)->Unit(benchmark::kMillisecond)->MinTime(1.0)->Repetitions(3);
