// SPDX-License-Identifier: GPL-3.0-or-later
// The sync with an address book server, against a private Radicale started here: the first sync of a roster
// (32,767 people unless ZINDO_BENCH_SYNC_PEOPLE says fewer) timed beside a bare loop of the same PUT requests
// through the same HTTP stack in the same run, with the ratio; and a sync after 10 changes on each side.
#include "bench_measure.h"
#include "bench_people.h"
#include "bench_window.h"

#include "core/db/data_connection.h"
#include "core/db/person_statements.h"
#include "core/db/schema.h"
#include "core/interchange/person_uids.h"
#include "core/interchange/vcard/vcard_mapping.h"
#include "core/interchange/vcard/vcard_writer.h"
#include "core/sync/address_book_sync.h"
#include "core/sync/carddav_client.h"
#include "support/private_radicale.h"

#include <SQLiteCpp/Database.h>
#include <SQLiteCpp/Statement.h>

#include <benchmark/benchmark.h>

#include <QFile>
#include <QTemporaryDir>

namespace {
int people() {
    bool ok = false;
    const int n = qEnvironmentVariableIntValue("ZINDO_BENCH_SYNC_PEOPLE", &ok);
    return ok && n > 0 ? n : 32767;
}

struct Server {
    PrivateRadicale radicale;
    QString problem;
    int books = 0;
    Server() {
        ensureApplication(); // the requests wait in an event loop
        problem = radicale.start();
    }
    QString book() { return radicale.makeBook(QStringLiteral("bench%1").arg(++books), &problem); }
    SyncAccount account(const QString& url) { return {QUrl(url), radicale.user(), radicale.password()}; }
};
Server& server() {
    static Server s;
    return s;
}

QTemporaryDir& folder() {
    static QTemporaryDir dir;
    return dir;
}

QString copyOf(const QString& from, const QString& name) {
    const QString path = folder().filePath(name);
    QFile::remove(path);
    QFile::copy(from, path);
    return path;
}

// The cards of the file's people as the sync writes them, with their UIDs given.
QList<std::pair<QString, QByteArray>> cardsOf(const QString& path) {
    DataConnection conn(path);
    PersonUids uids(conn);
    PersonStatements statements(conn);
    QList<std::pair<QString, QByteArray>> cards;
    SQLite::Statement q(conn.db(), "SELECT ID FROM Data");
    std::vector<qint64> ids;
    while (q.executeStep())
        ids.push_back(q.getColumn(0).getInt64());
    VCardWriter w;
    for (qint64 id : ids) {
        const PersonRecord r = *statements.read(id);
        const QString uid = PersonUids::newUid();
        w.clear();
        VCardMapping::write(w, r, {uid, {}, QDateTime::currentDateTimeUtc()}, VCardMapping::Version::V4);
        cards.append({AddressBookSync::cardName(uid), w.bytes()});
    }
    return cards;
}

// The first sync and the bare loop, in one benchmark so both come from the same run and the same server.
void BM_SyncFirstBesidePutLoop(benchmark::State& state) {
    Server& s = server();
    if (!s.problem.isEmpty()) {
        state.SkipWithError(qPrintable(s.problem));
        return;
    }
    const int n = people();
    const QString source = benchDataFile(n);
    for (auto _ : state) {
        // The reference: the same number of PUT requests of the same cards, nothing else.
        const auto cards = cardsOf(source);
        const QString loopBook = s.book();
        CardDavClient client(QUrl(loopBook), s.radicale.user(), s.radicale.password());
        const auto loopStart = std::chrono::steady_clock::now();
        for (const auto& [name, card] : cards)
            client.put(client.hrefFor(name), card, {});
        const double loop = secondsSince(loopStart);

        const QString file = copyOf(source, "first.mdb");
        DataConnection conn(file);
        AddressBookSync sync(conn, s.account(s.book()), nullptr);
        const auto syncStart = std::chrono::steady_clock::now();
        const SyncReport r = sync.run();
        const double first = secondsSince(syncStart);
        if (!r.ok() || r.sent != n) {
            state.SkipWithError(qPrintable(r.ok() ? r.summary() : r.error));
            return;
        }
        state.SetIterationTime(first);
        state.counters["people"] = n;
        state.counters["first_sync_s"] = first;
        state.counters["put_loop_s"] = loop;
        state.counters["ratio"] = first / loop;
    }
}
BENCHMARK(BM_SyncFirstBesidePutLoop)->Unit(benchmark::kSecond)->Iterations(1)->UseManualTime();

// Ten people changed in the roster and ten cards changed on the server by another copy, then one sync.
void BM_SyncTenChangesEachSide(benchmark::State& state) {
    Server& s = server();
    if (!s.problem.isEmpty()) {
        state.SkipWithError(qPrintable(s.problem));
        return;
    }
    const int n = people();
    const QString url = s.book();
    const QString mine = copyOf(benchDataFile(n), "mine.mdb");
    const QString theirs = folder().filePath("theirs.mdb");
    QFile::remove(theirs);
    createEmptyDataFile(theirs);
    DataConnection a(mine), b(theirs);
    if (!AddressBookSync(a, s.account(url), nullptr).run().ok() ||
        !AddressBookSync(b, s.account(url), nullptr).run().ok()) {
        state.SkipWithError("the first syncs failed");
        return;
    }
    int round = 0;
    for (auto _ : state) {
        ++round;
        // Ten people on each side, never the same person on both (that would be a conflict to decide).
        QStringList changedHere;
        for (DataConnection* conn : {&a, &b}) {
            SQLite::Statement q(conn->db(), "SELECT d.ID, u.UID FROM Data d JOIN PersonUID u ON u.ID = d.ID "
                                            "ORDER BY d.ID");
            std::vector<qint64> ids;
            while (q.executeStep() && ids.size() < 10) {
                const QString uid = QString::fromUtf8(q.getColumn(1).getText(""));
                if (conn == &a)
                    changedHere << uid;
                else if (changedHere.contains(uid))
                    continue;
                ids.push_back(q.getColumn(0).getInt64());
            }
            PersonStatements p(*conn);
            for (qint64 id : ids) {
                PersonRecord r;
                r[Col::NOTES] = QStringLiteral("changed in round %1").arg(round);
                p.update(id, columnBit(Col::NOTES), r);
            }
        }
        if (!AddressBookSync(b, s.account(url), nullptr).run().ok()) {
            state.SkipWithError("the other side's sync failed");
            return;
        }
        const auto start = std::chrono::steady_clock::now();
        const SyncReport r = AddressBookSync(a, s.account(url), nullptr).run();
        const double took = secondsSince(start);
        if (!r.ok() || r.sent != 10 || r.received != 10) {
            state.SkipWithError(qPrintable(r.ok() ? r.summary() : r.error));
            return;
        }
        state.SetIterationTime(took);
        state.counters["people"] = n;
        state.counters["sync_s"] = took;
    }
}
BENCHMARK(BM_SyncTenChangesEachSide)->Unit(benchmark::kMillisecond)->Iterations(3)->UseManualTime();
} // namespace
