// SPDX-License-Identifier: GPL-3.0-or-later
// The sync with an address book server, against a private Radicale started here (its storage not synced to the
// disk at each write unless ZINDO_BENCH_SYNC_FSYNC=1; the same server and settings for the sync and for its
// reference).
//
// The first sync of a roster, timed beside a bare loop of the same PUT requests through the same HTTP stack in
// the same run, with the ratio. Radicale reads every card of the book for each new card it takes, so both grow
// with the square of the people: the sizes are ZINDO_BENCH_SYNC_FIRST (people, separated by commas; 2,000 unless
// said), 32,767 taking hours.
//
// A sync after 10 changes on each side in a book of ZINDO_BENCH_SYNC_PEOPLE cards (32,767 unless said), its cards
// written into the server's storage before: timed beside the bare requests such a sync needs at least (the
// list of changes, the 10 cards read, 10 cards written), with the CPU time of Zindo and of the server.
#include "bench_measure.h"
#include "bench_people.h"
#include "bench_window.h"

#include "core/db/data_connection.h"
#include "core/db/person_statements.h"
#include "core/db/schema.h"
#include "core/interchange/person_uids.h"
#include "core/interchange/vcard/vcard_mapping.h"
#include "core/interchange/vcard/vcard_reader.h"
#include "core/interchange/vcard/vcard_writer.h"
#include "core/sync/address_book_sync.h"
#include "core/sync/carddav_client.h"
#include "core/sync/conflict_decider.h"
#include "core/sync/sync_fields.h"
#include "support/private_radicale.h"
#include "support/scripted_dialogs.h"

#include <SQLiteCpp/Database.h>
#include <SQLiteCpp/Statement.h>
#include <SQLiteCpp/Transaction.h>

#include <benchmark/benchmark.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <ctime>
#include <fstream>
#include <sstream>
#include <unistd.h>
#include <unordered_map>

namespace {
int people() {
    bool ok = false;
    const int n = qEnvironmentVariableIntValue("ZINDO_BENCH_SYNC_PEOPLE", &ok);
    return ok && n > 0 ? n : 32767;
}

void firstSyncSizes(benchmark::internal::Benchmark* b) {
    const QString sizes = qEnvironmentVariable("ZINDO_BENCH_SYNC_FIRST", QStringLiteral("2000"));
    for (const QString& size : sizes.split(QLatin1Char(','), Qt::SkipEmptyParts))
        if (const int n = size.trimmed().toInt(); n > 0)
            b->Arg(n);
}

// CPU seconds of this process, and of another by its ID (user and system time).
double ownCpuSeconds() {
    timespec t{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
    return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_nsec) / 1e9;
}
double cpuSecondsOf(qint64 pid) {
    std::ifstream stat("/proc/" + std::to_string(pid) + "/stat");
    std::string line;
    std::getline(stat, line);
    // The fields after the command's name in parentheses: utime and stime are the 12th and 13th of them.
    std::istringstream rest(line.substr(line.rfind(')') + 2));
    std::string field;
    double ticks = 0;
    for (int i = 1; i <= 13 && rest >> field; ++i)
        if (i >= 12)
            ticks += std::stod(field);
    return ticks / static_cast<double>(sysconf(_SC_CLK_TCK));
}

struct Server {
    PrivateRadicale radicale;
    QString problem;
    int books = 0;
    bool fsync = qEnvironmentVariableIntValue("ZINDO_BENCH_SYNC_FSYNC") == 1;
    Server() {
        ensureApplication(); // the requests wait in an event loop
        radicale.setFsync(fsync);
        problem = radicale.start();
    }
    QString nextName() { return QStringLiteral("bench%1").arg(++books); }
    QString book(const QString& name) { return radicale.makeBook(name, &problem); }
    QString book() { return book(nextName()); }
    SyncAccount account(const QString& url) { return {QUrl(url), radicale.user(), radicale.password()}; }
    double cpu() const { return cpuSecondsOf(radicale.processId()); }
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

QByteArray cardOf(const PersonRecord& r, const QString& uid, const QString& referrer = {}) {
    VCardWriter w;
    VCardMapping::write(w, r, {uid, referrer, QDateTime::currentDateTimeUtc()}, VCardMapping::Version::V4);
    return w.bytes();
}

// The cards of the file's people as the sync writes them (a referrer by its UID); with keep, each person is given the
// card's UID and stored as the card reads back (a value a card does not carry exactly, blanks around a name say, would
// make the two sides differ where nobody changed anything).
QList<std::pair<QString, QByteArray>> cardsOf(const QString& path, bool keep) {
    DataConnection conn(path);
    PersonUids uids(conn);
    PersonStatements statements(conn);
    QList<std::pair<QString, QByteArray>> cards;
    std::vector<qint64> ids;
    {
        SQLite::Statement q(conn.db(), "SELECT ID FROM Data");
        while (q.executeStep())
            ids.push_back(q.getColumn(0).getInt64());
    }
    SQLite::Transaction t(conn.db());
    ColumnMask texts = 0;
    for (int i = 0; i < kColumnCount; ++i)
        if (SyncFields::travels(i))
            texts |= columnBit(static_cast<Col>(i));
    std::unordered_map<qint64, QString> uidOf;
    for (qint64 id : ids)
        uidOf[id] = PersonUids::newUid();
    for (qint64 id : ids) {
        const PersonRecord r = *statements.read(id);
        const QString& uid = uidOf[id];
        QString referrer;
        if (!r[Col::REFERRED].isNull())
            if (const auto it = uidOf.find(r[Col::REFERRED].toLongLong()); it != uidOf.end())
                referrer = it->second;
        const QByteArray card = cardOf(r, uid, referrer);
        if (keep) {
            uids.give(id, uid);
            const ExchangePerson back = VCardMapping::read(VCardReader::read(card).cards.first());
            statements.update(id, texts, SyncFields::fromRecord(back.record, {}).fitted().toRecord());
        }
        cards.append({AddressBookSync::cardName(uid), card});
    }
    t.commit();
    return cards;
}

class KeepMine : public ConflictDecider {
public:
    Answer decide(const QString&, const QList<SyncConflict>&) override { return {Choice::Mine, true}; }
};

// The first sync and the bare loop, in one benchmark so both come from the same run and the same server.
void BM_SyncFirstBesidePutLoop(benchmark::State& state) {
    Server& s = server();
    if (!s.problem.isEmpty()) {
        state.SkipWithError(qPrintable(s.problem));
        return;
    }
    const int n = static_cast<int>(state.range(0));
    const QString source = benchDataFile(n);
    for (auto _ : state) {
        // The reference: the same number of PUT requests of the same cards, one after the other, nothing else.
        const auto cards = cardsOf(source, false);
        const QString loopBook = s.book();
        CardDavClient client(QUrl(loopBook), s.radicale.user(), s.radicale.password());
        double serverCpu = s.cpu();
        const auto loopStart = std::chrono::steady_clock::now();
        for (const auto& [name, card] : cards)
            client.put(client.hrefFor(name), card, {});
        const double loop = secondsSince(loopStart);
        const double loopServerCpu = s.cpu() - serverCpu;

        const QString file = copyOf(source, "first.mdb");
        DataConnection conn(file);
        AddressBookSync sync(conn, s.account(s.book()), nullptr);
        serverCpu = s.cpu();
        const double ownCpu = ownCpuSeconds();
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
        state.counters["zindo_cpu_s"] = ownCpuSeconds() - ownCpu;
        state.counters["server_cpu_sync_s"] = s.cpu() - serverCpu;
        state.counters["server_cpu_loop_s"] = loopServerCpu;
        state.counters["server_fsync"] = s.fsync ? 1 : 0;
    }
}
BENCHMARK(BM_SyncFirstBesidePutLoop)->Apply(firstSyncSizes)->Unit(benchmark::kSecond)->Iterations(1)->UseManualTime();

// Ten people changed in the roster and ten other cards changed on the server by another program, then one sync.
void BM_SyncTenChangesEachSide(benchmark::State& state) {
    Server& s = server();
    if (!s.problem.isEmpty()) {
        state.SkipWithError(qPrintable(s.problem));
        return;
    }
    const int n = people();
    const QString mine = copyOf(benchDataFile(n), "mine.mdb");
    // The book's cards written as the server keeps them, each named for a person's UID: the roster and the book
    // then meet at the first sync, every card read and none written.
    const QString name = s.nextName();
    const QString url = s.book(name);
    if (url.isEmpty()) {
        state.SkipWithError(qPrintable(s.problem));
        return;
    }
    const auto setUp = std::chrono::steady_clock::now();
    for (const auto& [file, card] : cardsOf(mine, true)) {
        QFile f(QDir(s.radicale.bookFolder(name)).filePath(file));
        if (!f.open(QIODevice::WriteOnly) || f.write(card) != card.size()) {
            state.SkipWithError("the cards could not be written into the server's storage");
            return;
        }
    }
    // The server reads the cards once, as it does those put to it (with no answer for minutes at 32,767 cards
    // written straight into its storage): a client of its own waits for that.
    {
        CardDavClient patient(QUrl(url), s.radicale.user(), s.radicale.password(), 3600 * 1000);
        patient.changesSince({});
    }
    DataConnection a(mine);
    KeepMine keepMine;
    // Both hold the people: the first sync asks whether to put them together.
    ScriptedDialogs yes;
    yes.expectYesNo(QStringLiteral("has not been synced"), true);
    AddressBookSync meeting(a, s.account(url), &keepMine);
    meeting.setDialogs(&yes);
    const SyncReport met = meeting.run();
    if (!met.ok() || !yes.allDone()) {
        state.SkipWithError(qPrintable(met.ok() ? yes.report() : met.error));
        return;
    }
    state.counters["setup_s"] = secondsSince(setUp);
    state.counters["setup_sent"] = met.sent;
    CardDavClient other(QUrl(url), s.radicale.user(), s.radicale.password());
    int round = 0;
    for (auto _ : state) {
        ++round;
        // Ten people here, and ten others there (never the same person on both: that would be a conflict).
        std::vector<qint64> here, there;
        {
            SQLite::Statement q(a.db(), "SELECT ID FROM Data ORDER BY ID LIMIT 20");
            while (q.executeStep())
                (here.size() < 10 ? here : there).push_back(q.getColumn(0).getInt64());
        }
        PersonStatements p(a);
        for (qint64 id : here) {
            PersonRecord r;
            r[Col::NOTES] = QStringLiteral("changed here in round %1").arg(round);
            p.update(id, columnBit(Col::NOTES), r);
        }
        // The other program's ten writes, one after the other: the reference for the sync's own.
        QStringList changedThere;
        std::vector<std::pair<QString, QByteArray>> puts;
        PersonUids uids(a);
        const std::unordered_map<qint64, QString> own = uids.own();
        for (qint64 id : there) {
            SQLite::Statement q(a.db(), "SELECT HREF, ETAG, REFERRER FROM SyncState WHERE UID = ?");
            q.bind(1, own.at(id).toStdString());
            if (!q.executeStep()) {
                state.SkipWithError("a person without a card");
                return;
            }
            PersonRecord r = *p.read(id);
            r[Col::NOTES] = QStringLiteral("changed there in round %1").arg(round);
            changedThere << QString::fromUtf8(q.getColumn(0).getText(""));
            puts.emplace_back(QString::fromUtf8(q.getColumn(1).getText("")),
                              cardOf(r, own.at(id), QString::fromUtf8(q.getColumn(2).getText(""))));
        }
        const QString token = QString::fromUtf8(a.db().execAndGet("SELECT TOKEN FROM SyncBook").getText(""));
        const auto putsStart = std::chrono::steady_clock::now();
        for (int i = 0; i < changedThere.size(); ++i)
            other.put(changedThere[i], puts[static_cast<std::size_t>(i)].second,
                      puts[static_cast<std::size_t>(i)].first);
        const double putLoop = secondsSince(putsStart);

        const double serverCpu = s.cpu();
        const double ownCpu = ownCpuSeconds();
        const auto start = std::chrono::steady_clock::now();
        const SyncReport r = AddressBookSync(a, s.account(url), nullptr).run();
        const double took = secondsSince(start);
        const double zindoCpu = ownCpuSeconds() - ownCpu;
        const double syncServerCpu = s.cpu() - serverCpu;
        if (!r.ok() || r.sent != 10 || r.received != 10) {
            state.SkipWithError(qPrintable(r.ok() ? r.summary() : r.error));
            return;
        }
        // The bare reads such a sync needs, after it (they change nothing): the changes since the same token, and
        // the ten cards.
        const auto listStart = std::chrono::steady_clock::now();
        other.changesSince(token);
        const double list = secondsSince(listStart);
        const auto readStart = std::chrono::steady_clock::now();
        other.multiget(changedThere);
        const double read = secondsSince(readStart);

        state.SetIterationTime(took);
        state.counters["people"] = n;
        state.counters["sync_s"] = took;
        state.counters["zindo_cpu_s"] = zindoCpu;
        state.counters["server_cpu_s"] = syncServerCpu;
        state.counters["bare_list_s"] = list;
        state.counters["bare_read10_s"] = read;
        state.counters["bare_put10_s"] = putLoop;
        state.counters["bare_total_s"] = list + read + putLoop;
        state.counters["ratio"] = took / (list + read + putLoop);
        state.counters["server_fsync"] = s.fsync ? 1 : 0;
    }
}
BENCHMARK(BM_SyncTenChangesEachSide)->Unit(benchmark::kMillisecond)->Iterations(3)->UseManualTime();
} // namespace
