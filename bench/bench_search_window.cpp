// SPDX-License-Identifier: GPL-3.0-or-later
// The keyword search, the search window and the letter jump as the user meets them, at 32,767 people of
// the project's generator (seed 1), each beside a reference measured in the same run on the same file: SQLite's own
// LIKE '%word%' over the nine searched columns, SQLite's prefix LIKE with the search window's order, and the
// letter jump through the row set's SQL find. Counters: the reference in ms and how many times faster we are.
#include "bench_gen_people.h"
#include "bench_window.h"

#include "core/db/data_connection.h"
#include "core/records/record_source.h"
#include "core/records/row_set.h"
#include "core/search/people_index.h"
#include "ui/app/app_context.h"
#include "ui/main_window/frm_edit.h"
#include "ui/search/finder_list.h"
#include "ui/search/frm_find.h"

#include <benchmark/benchmark.h>

#include <SQLiteCpp/Database.h>
#include <SQLiteCpp/Statement.h>

#include <chrono>
#include <functional>

#include <QApplication>
#include <QFileInfo>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QSignalBlocker>
#include <QTemporaryDir>

namespace {
// The main window on the generated people, shown and painted.
struct Window {
    QTemporaryDir programFolder;
    SilentDialogs dialogs;
    AppContext app{dialogs, programFolder.path()};
    std::unique_ptr<frmEdit> w;
    bool ok = false;
    Window() {
        ensureApplication();
        app.settings.DataFolder = QFileInfo(genPeopleDataFile()).absolutePath();
        app.settings.MainHeight = 6060;
        w = std::make_unique<frmEdit>(app);
        ok = w->load();
        w->show();
        QApplication::processEvents();
    }
};

// The mean time of one run of f in milliseconds, over enough runs to take about half a second.
double meanMs(const std::function<void()>& f) {
    using Clock = std::chrono::steady_clock;
    f(); // warm
    int runs = 0;
    const auto start = Clock::now();
    Clock::duration spent{};
    while (runs < 5 || (spent < std::chrono::milliseconds(500) && runs < 1000)) {
        f();
        ++runs;
        spent = Clock::now() - start;
    }
    return std::chrono::duration<double, std::milli>(spent).count() / runs;
}

void press(QWidget* w, int key) {
    QKeyEvent down(QEvent::KeyPress, key, Qt::NoModifier, key == Qt::Key_Space ? QStringLiteral(" ") : QString());
    QCoreApplication::sendEvent(w, &down);
}

// SQLite's LIKE over the nine searched columns, in person order.
double sqliteLikeMs(const std::string& word) {
    SQLite::Database db(genPeopleDataFile().toStdString(), SQLite::OPEN_READONLY);
    SQLite::Statement q(db, "SELECT ID FROM Data WHERE FIRST_NAME LIKE ?1 OR LAST_NAME LIKE ?1 OR COMPANY LIKE ?1 OR "
                            "CITY LIKE ?1 OR STATE LIKE ?1 OR ZIP LIKE ?1 OR PHONE LIKE ?1 OR TITLE LIKE ?1 OR "
                            "NOTES LIKE ?1 ORDER BY LAST_NAME COLLATE NOCASE, ID");
    const std::string pattern = "%" + word + "%";
    return meanMs([&] {
        q.reset();
        q.bind(1, pattern);
        std::vector<qint64> keys;
        while (q.executeStep())
            keys.push_back(q.getColumn(0).getInt64());
        benchmark::DoNotOptimize(keys.data());
    });
}
} // namespace

// From the Enter key in the keyword box to the position text on the window, painted. The keyword alternates in
// letter case so that every press searches again.
static void BM_reZINDO(benchmark::State& state) {
    const char* words[] = {"miller", "zzqx", "e"}; // about 1%, nobody, nearly everybody
    const QString word = QString::fromLatin1(words[state.range(0)]);
    Window b;
    if (!b.ok) {
        state.SkipWithError("load failed");
        return;
    }
    auto* box = b.w->findChild<QLineEdit*>(QStringLiteral("ZindoBox"));
    auto* hlp = b.w->findChild<QLabel*>(QStringLiteral("hlp"));
    int n = 0;
    const auto search = [&] {
        box->setText(n++ % 2 ? word.toUpper() : word);
        press(box, Qt::Key_Return);
        QApplication::processEvents();
    };
    search(); // the first search reads the people into memory
    for (auto _ : state)
        search();
    state.counters["group"] = b.w->state().GroupCount;
    state.counters["messages"] = b.dialogs.shown;
    const double reference = sqliteLikeMs(word.toStdString());
    state.counters["sqlite_like_ms"] = reference;
    state.SetLabel(word.toStdString() + " | " + hlp->text().toStdString());
    // How many times faster than the reference: measured again outside the loop with the same steps.
    state.counters["times_faster"] = reference / meanMs(search);
}
BENCHMARK(BM_reZINDO)->Arg(0)->Arg(1)->Arg(2)->Unit(benchmark::kMillisecond);

// The search window: the search text applied, the list model filled and the first screen of lines painted.
static void BM_FinderFill(benchmark::State& state) {
    const bool letter = state.range(0) != 0;
    Window b;
    if (!b.ok) {
        state.SkipWithError("load failed");
        return;
    }
    frmFind find(b.app, b.w->people(), QPixmap());
    find.show();
    QApplication::processEvents();
    auto* text = find.findChild<QLineEdit*>(QStringLiteral("Text1"));
    int n = 0;
    const auto fill = [&] {
        // Each text differs from the one before, so each Enter searches.
        text->setText(letter ? (n++ % 2 ? QStringLiteral("S") : QStringLiteral("s"))
                             : (n++ % 2 ? QStringLiteral("*") : QString()));
        press(text, Qt::Key_Return);
    };
    for (auto _ : state)
        fill();
    state.counters["lines"] = find.list()->rowCount();
    SQLite::Database db(genPeopleDataFile().toStdString(), SQLite::OPEN_READONLY);
    SQLite::Statement q(db, "SELECT ID, ifnull(LAST_NAME, '') || ', ' || ifnull(FIRST_NAME, '') || ' : ' || "
                            "ifnull(COMPANY, '') FROM Data WHERE FIRST_NAME LIKE ?1 OR LAST_NAME LIKE ?1 OR "
                            "COMPANY LIKE ?1 OR PHONE LIKE ?1 ORDER BY LAST_NAME COLLATE NOCASE, "
                            "FIRST_NAME COLLATE NOCASE, COMPANY COLLATE NOCASE, ID");
    const std::string prefix = letter ? "s%" : "%";
    const double reference = meanMs([&] {
        q.reset();
        q.bind(1, prefix);
        std::vector<std::pair<qint64, QString>> rows;
        while (q.executeStep())
            rows.emplace_back(q.getColumn(0).getInt64(), QString::fromUtf8(q.getColumn(1).getText()));
        benchmark::DoNotOptimize(rows.data());
    });
    state.counters["sqlite_prefix_like_ms"] = reference;
    state.counters["times_faster"] = reference / meanMs(fill);
    state.SetLabel(letter ? "s" : "(empty)");
}
BENCHMARK(BM_FinderFill)->Arg(1)->Arg(0)->Unit(benchmark::kMillisecond);

// The search window's list following a key typed into its search text: the key ("s" into an empty text, or the
// backspace that empties "s" again, which lists everybody), the list made and painted; beside the list that Enter
// makes for the same text, measured in the same run (the list as the user types is to be no slower).
static void BM_FinderTyping(benchmark::State& state) {
    const bool letter = state.range(0) != 0;
    Window b;
    if (!b.ok) {
        state.SkipWithError("load failed");
        return;
    }
    frmFind find(b.app, b.w->people(), QPixmap());
    find.show();
    QApplication::processEvents();
    auto* text = find.findChild<QLineEdit*>(QStringLiteral("Text1"));
    text->setFocus();
    // The text before the key, set without a list of its own.
    const auto before = [&] {
        const QSignalBlocker quiet(text);
        text->setText(letter ? QString() : QStringLiteral("s"));
        text->end(false);
    };
    const auto type = [&] {
        QKeyEvent key(QEvent::KeyPress, letter ? Qt::Key_S : Qt::Key_Backspace, Qt::NoModifier,
                      letter ? QStringLiteral("s") : QString());
        QCoreApplication::sendEvent(text, &key);
        QApplication::processEvents();
    };
    before();
    type();
    for (auto _ : state) {
        state.PauseTiming();
        before();
        state.ResumeTiming();
        type();
    }
    state.counters["lines"] = find.list()->rowCount();
    // Enter's list for the same text: the search window's query, the list filled and painted.
    const auto typedMs = meanMs([&] {
        before();
        type();
    });
    const auto enterMs = meanMs([&] {
        before();
        {
            const QSignalBlocker quiet(text);
            text->setText(letter ? QStringLiteral("s") : QString());
        }
        find.finder();
    });
    state.counters["enter_list_ms"] = enterMs;
    state.counters["typed_over_enter"] = typedMs / enterMs;
    state.SetLabel(letter ? "s typed" : "backspace to empty");
}
BENCHMARK(BM_FinderTyping)->Arg(1)->Arg(0)->Unit(benchmark::kMillisecond);

// A letter of the letter bar pressed among all people: the jump, position text and arrows.
static void BM_LetterJumpWindow(benchmark::State& state) {
    Window b;
    if (!b.ok) {
        state.SkipWithError("load failed");
        return;
    }
    const int letters[] = {'K' - 'A', 'M' - 'A', 'R' - 'A', 'S' - 'A'};
    int n = 0;
    const auto jump = [&] { b.w->Jump(letters[n++ % 4]); };
    jump();
    for (auto _ : state)
        jump();
    // The same jump through the row set's SQL find, as it was done before.
    RowSet* rs = b.w->Data1().recordset();
    const double reference = meanMs([&] {
        rs->FindFirst(Col::LAST_NAME, QString(QChar(u'A' + letters[n++ % 4])) + QStringLiteral("*"));
        b.w->NextPrevCheck();
    });
    state.counters["sql_find_ms"] = reference;
    state.counters["times_faster"] = reference / meanMs(jump);
    state.counters["messages"] = b.dialogs.shown;
}
BENCHMARK(BM_LetterJumpWindow)->Unit(benchmark::kMillisecond);
