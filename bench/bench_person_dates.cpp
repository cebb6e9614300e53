// SPDX-License-Identifier: GPL-3.0-or-later
// What the stamp of when a person was changed adds to a save: one changed last name written to disk (synchronous
// FULL, one transaction), with its stamp in table PersonDates and, beside it in the same run, without.
#include "bench_people.h"

#include "core/db/data_connection.h"
#include "core/db/person_statements.h"

#include <benchmark/benchmark.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

static void BM_SavePerson(benchmark::State& state) {
    const bool stamped = state.range(1) != 0;
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("roster.mdb"));
    QFile::copy(benchDataFile(static_cast<int>(state.range(0))), path);
    DataConnection conn(path);
    PersonStatements people(conn, stamped ? PersonStatements::Stamps::On : PersonStatements::Stamps::Off);
    PersonRecord r;
    int n = 0;
    for (auto _ : state) {
        r[Col::LAST_NAME] = QStringLiteral("Renamed%1").arg(n++ % 2);
        if (!people.update(1 + n % 100, columnBit(Col::LAST_NAME), r)) {
            state.SkipWithError("the person was not saved");
            break;
        }
    }
    state.SetLabel(stamped ? "with the stamp" : "without a stamp");
}
BENCHMARK(BM_SavePerson)->Args({32767, 0})->Args({32767, 1})->Unit(benchmark::kMillisecond)->MinTime(1.0);
