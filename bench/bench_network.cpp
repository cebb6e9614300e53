// SPDX-License-Identifier: GPL-3.0-or-later
// The referral network of a referrer with 5,000 people below over 6 levels: the full tree read from the data
// file and built in memory, and the window opened on it with its picture drawn; beside each, a recursive CTE
// over the same data, which reads the same tree from SQLite alone.
#include "bench_people.h"
#include "bench_window.h"

#include "core/db/data_connection.h"
#include "core/network/referral_graph.h"
#include "core/network/referral_tree.h"
#include "ui/app/app_context.h"
#include "ui/network/frm_network.h"
#include "ui/network/network_picture.h"

#include <benchmark/benchmark.h>

#include <SQLiteCpp/Database.h>
#include <SQLiteCpp/Statement.h>
#include <SQLiteCpp/Transaction.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QPainter>
#include <QRandomGenerator>
#include <QTemporaryDir>

#include <map>

namespace {
constexpr int kBelow = 5000;
// People at levels 1 to 6 below the referrer (ID 1): 5,000 in all.
constexpr int kLevels[] = {8, 40, 200, 800, 1600, 2352};

// The bench's people file of `people`, copied, with the people 2..5001 made the network below person 1 (each
// referred by someone of the level above) and nobody else referred by any of them.
QString networkFile(int people) {
    static std::map<int, QString> made;
    static QTemporaryDir dir;
    if (auto it = made.find(people); it != made.end())
        return it->second;
    const QString folder = dir.filePath(QStringLiteral("network-%1").arg(people));
    QDir().mkpath(folder);
    const QString path = folder + QStringLiteral("/roster.mdb");
    QFile::copy(benchDataFile(people), path);
    DataConnection conn(path);
    SQLite::Transaction tx(conn.db());
    conn.db().exec("UPDATE Data SET REFERRED = NULL WHERE ID <= 5001 OR REFERRED <= 5001");
    SQLite::Statement q(conn.db(), "UPDATE Data SET REFERRED = ? WHERE ID = ?");
    QRandomGenerator rng(7);
    int levelStart = 1, levelSize = 1, next = 2;
    for (int size : kLevels) {
        for (int i = 0; i < size; ++i, ++next) {
            q.bind(1, static_cast<int64_t>(levelStart + static_cast<int>(rng.bounded(levelSize))));
            q.bind(2, static_cast<int64_t>(next));
            q.exec();
            q.reset();
        }
        levelStart += levelSize;
        levelSize = size;
    }
    tx.commit();
    made[people] = path;
    return path;
}

// The recursive CTE: everyone below person 1 with their level and name, each once (UNION drops a person met
// again through a cycle), read to the end.
long long treeByCte(const QString& path, int* levels) {
    DataConnection conn(path, DataConnection::Mode::ReadOnly);
    SQLite::Statement q(conn.db(), "WITH RECURSIVE below(id, level) AS (SELECT ?1, 0 UNION SELECT d.ID, b.level + 1 "
                                   "FROM Data d JOIN below b ON d.REFERRED = b.id) SELECT b.id, b.level, "
                                   "d.FIRST_NAME, d.LAST_NAME, d.COMPANY FROM below b JOIN Data d ON d.ID = b.id");
    q.bind(1, 1);
    long long n = 0;
    *levels = 0;
    while (q.executeStep()) {
        ++n;
        *levels = std::max(*levels, q.getColumn(1).getInt());
        benchmark::DoNotOptimize(q.getColumn(3).getText());
    }
    return n - 1;
}
} // namespace

static void BM_NetworkTree(benchmark::State& state) {
    const QString path = networkFile(static_cast<int>(state.range(0)));
    int below = 0, depth = 0;
    for (auto _ : state) {
        const ReferralGraph g = ReferralGraph::load(path, 1);
        const ReferralTree t = treeDown(g, g.find(1));
        below = t.total();
        depth = t.depth();
    }
    if (below != kBelow || depth != 6)
        state.SkipWithError("the tree is not the 5,000 people over 6 levels");
    state.counters["people_below"] = below;
    state.counters["levels"] = depth;
}
BENCHMARK(BM_NetworkTree)->Arg(5001)->Arg(32767)->Unit(benchmark::kMillisecond)->MinTime(1.0);

static void BM_NetworkTreeRecursiveCte(benchmark::State& state) {
    const QString path = networkFile(static_cast<int>(state.range(0)));
    long long below = 0;
    int depth = 0;
    for (auto _ : state)
        below = treeByCte(path, &depth);
    if (below != kBelow || depth != 6)
        state.SkipWithError("the CTE did not read the 5,000 people over 6 levels");
    state.counters["people_below"] = static_cast<double>(below);
    state.counters["levels"] = depth;
}
BENCHMARK(BM_NetworkTreeRecursiveCte)->Arg(5001)->Arg(32767)->Unit(benchmark::kMillisecond)->MinTime(1.0);

// The window made on the referrer and shown, its tree filled, its chart counted and its picture drawn.
static void BM_NetworkWindowOpen(benchmark::State& state) {
    ensureApplication();
    const QString path = networkFile(static_cast<int>(state.range(0)));
    QTemporaryDir programFolder;
    SilentDialogs dialogs;
    AppContext app(dialogs, programFolder.path());
    app.settings.DataFolder = QFileInfo(path).absolutePath();
    int below = 0;
    for (auto _ : state) {
        frmNetwork w(app, 1, {});
        w.show();
        auto* picture = w.findChild<NetworkPicture*>(QStringLiteral("NetworkPicture"));
        QImage image(picture->size(), QImage::Format_ARGB32);
        picture->render(&image);
        below = w.tree().total();
        benchmark::DoNotOptimize(image.bits());
    }
    if (below != kBelow || dialogs.shown)
        state.SkipWithError("the window did not show the 5,000 people");
    state.counters["people_below"] = below;
}
BENCHMARK(BM_NetworkWindowOpen)->Arg(5001)->Arg(32767)->Unit(benchmark::kMillisecond)->MinTime(1.0);
