// SPDX-License-Identifier: GPL-3.0-or-later
#include "core/sync/address_book_sync.h"

#include "core/app/dialogs.h"
#include "core/db/data_connection.h"
#include "core/db/person_statements.h"
#include "core/db/schema.h"
#include "core/interchange/duplicate_rules.h"
#include "core/interchange/person_uids.h"
#include "core/interchange/vcard/vcard_mapping.h"
#include "core/interchange/vcard/vcard_reader.h"
#include "core/interchange/vcard/vcard_writer.h"
#include "core/removed/removed_people.h"
#include "core/sync/carddav_client.h"
#include "core/sync/conflict_decider.h"
#include "core/sync/kept_properties.h"
#include "core/sync/sync_plan.h"

#include <SQLiteCpp/Database.h>
#include <SQLiteCpp/Statement.h>
#include <SQLiteCpp/Transaction.h>

#include <QCryptographicHash>
#include <QElapsedTimer>
#include <QHash>
#include <QJsonArray>
#include <QJsonDocument>
#include <QRandomGenerator>
#include <QSet>

#include <algorithm>
#include <optional>
#include <unordered_set>
#include <utility>
#include <vector>

namespace {
using Kind = SyncDecision::Kind;

struct StateRow {
    QString href;
    QString etag;
    QByteArray digest;
    QString referrer;
};

struct RemoteCard {
    QString href;
    QString etag;
    SyncFields fields;
    KeptProperties kept; // what of the card has no field
};

struct LocalPerson {
    qint64 id = 0;
    SyncFields fields;
    QByteArray digest;
};

struct Item {
    QString uid;
    SyncDecision d;
    std::optional<SyncFields> local;
    std::optional<SyncFields> remote;
};

std::string text(const QString& s) {
    return s.toStdString();
}
QString qtext(SQLite::Statement& q, int column) {
    return QString::fromUtf8(q.getColumn(column).getText(""));
}

ColumnMask travellingColumns() {
    ColumnMask m = 0;
    for (int i = 0; i < kColumnCount; ++i)
        if (SyncFields::travels(i))
            m |= columnBit(static_cast<Col>(i));
    return m | columnBit(Col::REFERRED);
}

// The state rows of the people, with what their cards hold that has no field, written in short transactions.
class StateWriter {
public:
    explicit StateWriter(SQLite::Database& db)
        : m_put(db, "INSERT INTO SyncState (UID, HREF, ETAG, DIGEST, REFERRER, FIELDS) VALUES (?1, ?2, ?3, ?4, ?5, "
                    "?6) ON CONFLICT (UID) DO UPDATE SET HREF = ?2, ETAG = ?3, DIGEST = ?4, REFERRER = ?5, "
                    "FIELDS = ?6"),
          m_drop(db, "DELETE FROM SyncState WHERE UID = ?"),
          m_keep(db, "INSERT INTO SyncKept (UID, PROPS) VALUES (?1, ?2) ON CONFLICT (UID) DO UPDATE SET PROPS = ?2") {}
    void put(const QString& uid, const QString& href, const QString& etag, const SyncFields& fields) {
        m_put.reset();
        m_put.bind(1, text(uid));
        m_put.bind(2, text(href));
        m_put.bind(3, text(etag));
        m_put.bind(4, fields.digest().toStdString());
        m_put.bind(5, text(fields[SyncFields::kReferrer]));
        m_put.bind(6, fields.toJson().toStdString());
        m_put.exec();
    }
    // Written also when nothing is kept: a card without a row is one whose properties are not known here.
    void keep(const QString& uid, const KeptProperties& kept) {
        m_keep.reset();
        m_keep.bind(1, text(uid));
        m_keep.bind(2, kept.toJson().toStdString());
        m_keep.exec();
    }
    // What the card kept stays with the person while it is in the bin, for a card sent anew at a put back.
    void drop(const QString& uid) { run(m_drop, uid); }

private:
    static void run(SQLite::Statement& q, const QString& uid) {
        q.reset();
        q.bind(1, text(uid));
        q.exec();
    }
    SQLite::Statement m_put;
    SQLite::Statement m_drop;
    SQLite::Statement m_keep;
};

// One column of the rows of a table of the state for some UIDs, read in one query (the UIDs bound as one JSON
// array, as SQLite's json_each reads it).
QHash<QString, QByteArray> columnFor(SQLite::Database& db, const char* sql, const QStringList& uids) {
    QHash<QString, QByteArray> found;
    if (uids.isEmpty())
        return found;
    SQLite::Statement q(db, sql);
    q.bind(1, QJsonDocument(QJsonArray::fromStringList(uids)).toJson(QJsonDocument::Compact).toStdString());
    found.reserve(uids.size());
    while (q.executeStep())
        found.insert(qtext(q, 0), QByteArray(q.getColumn(1).getText("")));
    return found;
}

// A transaction opened and committed by hand (several in turn); one left open by an exception is rolled back, or
// committed where what it holds is already true on the server.
class OpenTransaction {
public:
    OpenTransaction(SQLite::Database& db, bool commitOnError) : m_db(db), m_commitOnError(commitOnError) {}
    ~OpenTransaction() {
        if (!m_open)
            return;
        try {
            m_db.exec(m_commitOnError ? "COMMIT" : "ROLLBACK");
        } catch (const std::exception&) {
            // Already ending on an error: the first one is what the user is told.
        }
    }
    // Immediate: a write that must wait for another connection's waits here, with the busy timeout, never
    // half-way through.
    void begin() {
        m_db.exec("BEGIN IMMEDIATE");
        m_open = true;
    }
    bool open() const { return m_open; }
    void commit() {
        m_db.exec("COMMIT");
        m_open = false;
    }

private:
    SQLite::Database& m_db;
    bool m_commitOnError;
    bool m_open = false;
};

QString hexName(const QString& uid) {
    return QString::fromLatin1(QCryptographicHash::hash(uid.toUtf8(), QCryptographicHash::Sha1).toHex());
}

// The identity each person of the roster is synced under. A person the state of this book knows under one of
// its UIDs keeps that one (its own first). A person without state is the person of the card that has one of its
// UIDs; else of the one card without state that the duplicate rules (the imports') find for it, and for nobody
// else, whose UID it is given; else a person of its own. joined: the cards met so under a UID not the person's own.
std::unordered_map<qint64, QString>
meetCards(const std::vector<std::pair<qint64, PersonRecord>>& rows, const std::unordered_map<qint64, QString>& own,
          const QHash<QString, qint64>& every, const std::unordered_set<qint64>& present,
          const QHash<QString, StateRow>& state, const QHash<QString, RemoteCard>& remote,
          std::vector<std::pair<qint64, QString>>& gives, QSet<QString>& joined) {
    std::unordered_map<qint64, QString> key = own;
    std::unordered_map<qint64, QStringList> others; // every UID of a person but its own
    for (auto it = every.cbegin(); it != every.cend(); ++it)
        if (const auto mine = own.find(it.value());
            present.count(it.value()) && mine != own.end() && mine->second != it.key())
            others[it.value()] << it.key();
    std::unordered_set<qint64> settled;
    for (const auto& [id, r] : rows) {
        const QString& mine = own.at(id);
        QStringList uids{mine};
        if (const auto o = others.find(id); o != others.end()) {
            o->second.sort();
            uids << o->second;
        }
        const auto found = [&](auto has) {
            for (const QString& uid : uids)
                if (has(uid)) {
                    key[id] = uid;
                    settled.insert(id);
                    if (uid != mine)
                        joined.insert(uid);
                    return true;
                }
            return false;
        };
        if (!found([&](const QString& uid) { return state.contains(uid); }))
            found([&](const QString& uid) { return remote.contains(uid); });
        // Known to the state under another UID than its own is no meeting.
        if (state.contains(key[id]))
            joined.remove(key[id]);
    }

    std::unordered_map<qint64, const PersonRecord*> unsettled;
    QHash<QString, std::vector<qint64>> byName;
    for (const auto& [id, r] : rows) {
        if (settled.count(id))
            continue;
        const QString name = DuplicateRules::nameKey(r.text(Col::FIRST_NAME), r.text(Col::LAST_NAME));
        if (name.isEmpty())
            continue;
        unsettled.emplace(id, &r);
        byName[name].push_back(id);
    }
    std::unordered_map<qint64, QStringList> wanted; // the cards the rules find for a person, and for it alone
    for (auto it = remote.cbegin(); it != remote.cend() && !byName.isEmpty(); ++it) {
        if (state.contains(it.key()))
            continue;
        if (const auto whose = every.constFind(it.key()); whose != every.cend() && present.count(*whose))
            continue; // someone's here already
        const PersonRecord card = it->fields.toRecord();
        const auto sameName =
            byName.constFind(DuplicateRules::nameKey(card.text(Col::FIRST_NAME), card.text(Col::LAST_NAME)));
        if (sameName == byName.cend())
            continue;
        std::vector<qint64> matches;
        for (qint64 id : *sameName)
            if (DuplicateRules::sameInformation(card, *unsettled.at(id)))
                matches.push_back(id);
        if (matches.size() == 1)
            wanted[matches.front()] << it.key();
    }
    for (const auto& [id, cards] : wanted)
        if (cards.size() == 1) {
            key[id] = cards.front();
            joined.insert(cards.front());
            gives.emplace_back(id, cards.front());
        }
    return key;
}

struct ReadCard {
    ExchangePerson person;
    KeptProperties kept; // what of it has no field
};
// A card from the server, read with its binary values (a photo): what has no field is kept to be written back.
std::optional<ReadCard> readCard(const QByteArray& data) {
    const VCardReader::Result read = VCardReader::read(data, {}, true);
    if (read.cards.isEmpty())
        return std::nullopt;
    QList<VCardMapping::Unmapped> unmapped;
    ExchangePerson person = VCardMapping::read(read.cards.first(), &unmapped);
    KeptProperties kept = KeptProperties::of(
        read.cards.first(), unmapped, SyncFields::fromRecord(person.record, person.referrerUid).fitted().toRecord());
    return ReadCard{std::move(person), std::move(kept)};
}

// Drops what the cards of people no longer here kept: neither in the roster nor in the bin, nor with a card the
// state still names.
void dropKeptOfNobody(SQLite::Database& db) {
    const std::string inBin =
        db.tableExists("RemovedPerson") ? " OR u.ID IN (SELECT ID FROM RemovedPerson WHERE ID IS NOT NULL)" : "";
    db.exec("DELETE FROM SyncKept WHERE UID NOT IN (SELECT UID FROM SyncState) AND UID NOT IN (SELECT u.UID FROM "
            "PersonUID u WHERE u.ID IN (SELECT ID FROM Data)" +
            inBin + ")");
}

// Whether a few of the cards the state names and the listing does not mention, chosen at random, are on the
// server still.
bool sampleStillThere(CardDavClient& client, const QHash<QString, StateRow>& state,
                      const CardDavClient::Listing& listing) {
    constexpr int kSample = 3;
    QSet<QString> mentioned(listing.removed.cbegin(), listing.removed.cend());
    for (const CardDavClient::Entry& e : listing.present)
        mentioned.insert(e.href);
    QStringList candidates;
    for (const StateRow& row : state)
        if (!mentioned.contains(row.href))
            candidates << row.href;
    QStringList sample;
    while (sample.size() < kSample && !candidates.isEmpty())
        sample << candidates.takeAt(QRandomGenerator::global()->bounded(candidates.size()));
    return sample.isEmpty() || client.multiget(sample).size() == sample.size();
}
} // namespace

struct AddressBookSync::Work {
    SQLite::Database& db;
    PersonUids& uids;
    PersonStatements& people;
    CardDavClient& client;
    bool syncCollection;
    QString token;                  // of the last finished sync
    std::optional<qint64> onScreen; // asked once a sync
    QString meeting;                // the book's address, when this file was never synced with it
};

AddressBookSync::AddressBookSync(DataConnection& conn, SyncAccount account, ConflictDecider* decider,
                                 std::function<qint64()> onScreen)
    : m_conn(conn), m_account(std::move(account)), m_decider(decider), m_onScreen(std::move(onScreen)) {}

AddressBookSync::~AddressBookSync() = default;

QString AddressBookSync::cardName(const QString& uid) {
    static const QString prefix = QStringLiteral("urn:uuid:");
    QString name = uid.startsWith(prefix, Qt::CaseInsensitive) ? uid.mid(prefix.size()) : uid;
    // Only a plain name goes into the address: anything else is named by its digest.
    for (QChar c : name)
        if (!(c.isLetterOrNumber() && c.unicode() < 128) && c != QLatin1Char('-')) {
            name = hexName(uid);
            break;
        }
    if (name.isEmpty())
        name = hexName(uid);
    return name + QStringLiteral(".vcf");
}

QString AddressBookSync::firstMeetingQuestion(const QString& book, const QString& dataFile, int people, int cards) {
    const QString held = people == 1 ? QStringLiteral("1 person") : QStringLiteral("%1 people").arg(people);
    const QString there = cards == 1 ? QStringLiteral("1 card") : QStringLiteral("%1 cards").arg(cards);
    return QStringLiteral("This data file has not been synced with the address book %1 yet.").arg(book) + CR + CR +
           QStringLiteral("The data file %1 holds %2; the address book holds %3.").arg(dataFile, held, there) + CR +
           CR +
           QStringLiteral("Yes: the people found on both sides are joined into one, and the others are added on "
                          "both sides.") +
           CR + QStringLiteral("No: this data file is not synced until you choose Sync now again.") + CR + CR +
           QStringLiteral("Sync this data file with the address book?");
}

SyncReport AddressBookSync::run() {
    SyncReport report;
    try {
        sync(report);
    } catch (const CardDavError& e) {
        report.error = e.words();
        report.loginRefused = e.kind() == CardDavError::Kind::Login;
    } catch (const DataError& e) {
        report.error = e.message();
    } catch (const std::exception& e) {
        report.error = toDataError(e, QStringLiteral("The sync could not be kept in %1").arg(m_conn.path())).message();
    }
    report.at = QDateTime::currentDateTime();
    return report;
}

void AddressBookSync::sync(SyncReport& report) {
    SQLite::Database& db = m_conn.db();
    db.exec(kSyncStateTable);
    db.exec(kSyncBookTable);
    db.exec(kSyncKeptTable);
    PersonUids uids(m_conn);
    PersonStatements people(m_conn);

    CardDavClient client(m_account.book, m_account.user, m_account.password);
    client.setStop(m_stop);
    const CardDavClient::Book book = client.probe();
    const QString url = client.book().toString(QUrl::RemoveUserInfo);

    // The state belongs to one address book: another address begins afresh (people meet by UID there), once the
    // book's cards are counted and, where both sides hold people, the user said yes.
    QString token;
    bool known = false;
    {
        SQLite::Statement q(db, "SELECT URL, TOKEN FROM SyncBook");
        while (q.executeStep()) {
            if (qtext(q, 0) == url) {
                known = true;
                token = qtext(q, 1);
            }
        }
    }
    dropKeptOfNobody(db);

    Work work{db, uids, people, client, book.syncCollection, token, std::nullopt, known ? QString() : url};
    const Pass first = pass(work, report, nullptr);
    if (report.declined)
        return;
    bool leftForLater = first.leftForLater;
    if (!first.changed.isEmpty()) {
        // Changed on the server while they were written: read now and decided again.
        const Pass second = pass(work, report, &first.changed);
        report.later += static_cast<int>(second.changed.size());
        leftForLater = leftForLater || second.leftForLater || !second.changed.isEmpty();
    }

    // 6. The token last, and only when nothing waits: what waits must be listed again.
    if (book.syncCollection && !leftForLater && !first.token.isEmpty()) {
        SQLite::Statement q(db, "UPDATE SyncBook SET TOKEN = ? WHERE URL = ?");
        q.bind(1, text(first.token));
        q.bind(2, text(url));
        q.exec();
    }
}

AddressBookSync::Pass AddressBookSync::pass(Work& work, SyncReport& report, const QStringList* again) {
    SQLite::Database& db = work.db;
    PersonUids& uids = work.uids;
    PersonStatements& people = work.people;
    CardDavClient& client = work.client;
    Pass out;
    QHash<QString, StateRow> state;
    QHash<QString, QString> uidOfHref;
    {
        SQLite::Statement q(db, "SELECT UID, HREF, ETAG, DIGEST, REFERRER FROM SyncState");
        while (q.executeStep()) {
            const QString uid = qtext(q, 0);
            state.insert(uid, {qtext(q, 1), qtext(q, 2), QByteArray(q.getColumn(3).getText("")), qtext(q, 4)});
            uidOfHref.insert(qtext(q, 1), uid);
        }
    }

    // 1. What changed on the server: no write anywhere yet.
    CardDavClient::Listing listing;
    bool full = !again;
    const auto listAll = [&] { return work.syncCollection ? client.changesSince(QString()) : client.everything(); };
    if (again) {
        // No listing: only the cards named are read.
    } else if (work.syncCollection && !work.token.isEmpty()) {
        try {
            listing = client.changesSince(work.token);
            full = false;
        } catch (const CardDavError& e) {
            if (e.kind() != CardDavError::Kind::Gone)
                throw;
            listing = listAll();
        }
        // The changes since a token say nothing of the cards that stayed as they were. A book emptied and made
        // again at the same address may take the old token for its own: a few of the cards the state names are
        // looked for, and one not there has the whole book listed.
        if (!full && !sampleStillThere(client, state, listing)) {
            listing = listAll();
            full = true;
        }
    } else {
        listing = listAll();
    }
    if (!work.meeting.isEmpty()) {
        // The first sync of this file with this book: the people of both are put together, asked first.
        const QString url = std::exchange(work.meeting, QString());
        const int cards = static_cast<int>(listing.present.size());
        const int held = db.execAndGet("SELECT count(*) FROM Data").getInt();
        if (cards > 0 && held > 0 &&
            !(m_dialogs && m_dialogs->yesNo(firstMeetingQuestion(url, m_conn.path(), held, cards),
                                            QStringLiteral("Address book server")))) {
            report.declined = true;
            return out;
        }
        SQLite::Transaction t(db);
        db.exec("DELETE FROM SyncState");
        db.exec("DELETE FROM SyncKept");
        db.exec("DELETE FROM SyncBook");
        SQLite::Statement add(db, "INSERT INTO SyncBook (URL, TOKEN) VALUES (?, NULL)");
        add.bind(1, text(url));
        add.exec();
        t.commit();
        state.clear();
        uidOfHref.clear();
    }
    QStringList fetch;
    QSet<QString> listed;
    for (const CardDavClient::Entry& e : listing.present) {
        listed.insert(e.href);
        const auto uid = uidOfHref.constFind(e.href);
        if (uid == uidOfHref.constEnd() || state.value(*uid).etag != e.etag || e.etag.isEmpty())
            fetch << e.href;
    }
    if (again)
        fetch = *again;
    const QSet<QString> removedHrefs(listing.removed.cbegin(), listing.removed.cend());
    const auto stillThere = [&](const QString& href) {
        return full ? listed.contains(href) || !listing.whole : !removedHrefs.contains(href);
    };
    QSet<QString> removedThere;
    for (const QString& href : listing.removed)
        if (const auto uid = uidOfHref.constFind(href); uid != uidOfHref.constEnd())
            removedThere.insert(*uid);
    // Left out of a whole listing; a listing the server cut short says nothing of the cards it left out.
    QSet<QString> notListed;
    if (full && listing.whole)
        for (auto it = state.cbegin(); it != state.cend(); ++it)
            if (!listed.contains(it->href))
                notListed.insert(it.key());
    if (full && !listing.whole)
        report.kept << QStringLiteral("The address book server %1 sent only part of the list of cards: nobody was "
                                      "removed here for a card it left out.")
                           .arg(client.book().host());
    QHash<QString, RemoteCard> remote;
    QList<QPair<QString, QString>> shared; // a card's own identity, and the one it was given here beside it
    {
        struct Fetched {
            RemoteCard card;
            QString uid; // the identity it is taken under here
        };
        std::vector<Fetched> cards;
        QSet<QString> there; // the hrefs of the cards read
        for (const CardDavClient::Card& c : client.multiget(fetch)) {
            there.insert(c.href);
            std::optional<ReadCard> read = readCard(c.data);
            if (!read)
                continue;
            const ExchangePerson& p = read->person;
            QString uid = p.uid.isEmpty() ? c.href : p.uid;
            // A card at an address the state knows keeps the identity it had there, unless its own is known
            // there too.
            if (const auto known = uidOfHref.constFind(c.href);
                known != uidOfHref.constEnd() && *known != uid && state.value(uid).href != c.href)
                uid = *known;
            cards.push_back(
                {{c.href, c.etag, SyncFields::fromRecord(p.record, p.referrerUid).fitted(), std::move(read->kept)},
                 uid});
        }
        // Two cards with one UID (another program wrote them so): the one the state knows under it, else the first
        // by address, keeps it; the other is a person of its own here, with an identity of its own.
        std::sort(cards.begin(), cards.end(), [&](const Fetched& a, const Fetched& b) {
            const bool aKnown = state.value(a.uid).href == a.card.href, bKnown = state.value(b.uid).href == b.card.href;
            return aKnown != bKnown ? aKnown : a.card.href < b.card.href;
        });
        // A card of a known UID at another address, while the listing keeps the state's card there: that card is
        // looked for first, and one gone is a card moved (written anew elsewhere, then removed), not a second one.
        const QSet<QString> asked(fetch.cbegin(), fetch.cend());
        QSet<QString> toLookFor;
        for (const Fetched& f : cards)
            if (const auto st = state.constFind(f.uid);
                st != state.constEnd() && st->href != f.card.href && stillThere(st->href) && !asked.contains(st->href))
                toLookFor.insert(st->href);
        if (!toLookFor.isEmpty())
            for (const CardDavClient::Card& c : client.multiget(QStringList(toLookFor.cbegin(), toLookFor.cend())))
                there.insert(c.href);
        const auto stillHeld = [&](const QString& href) { return stillThere(href) && there.contains(href); };
        for (Fetched& f : cards) {
            const auto st = state.constFind(f.uid);
            const bool heldElsewhere =
                remote.contains(f.uid) || (st != state.constEnd() && st->href != f.card.href && stillHeld(st->href));
            if (heldElsewhere) {
                const QString own = f.uid;
                f.uid = PersonUids::newUid();
                shared.append({own, f.uid});
            }
            removedThere.remove(f.uid);
            notListed.remove(f.uid);
            remote.insert(f.uid, std::move(f.card));
        }
    }
    // Removals, listed one by one (as a phone removes its cards) or by a whole listing that leaves cards out, that
    // take most of the cards the last sync left there are no list of removals: the book was emptied or made again
    // (or the server lost them). Nobody is removed here for it; the roster goes there again.
    removedThere.unite(notListed);
    QSet<QString> lostThere;
    if (!SyncPlan::removalsStand(removedThere.size(), state.size())) {
        lostThere.swap(removedThere);
        report.kept << QStringLiteral("The address book on the server no longer had %1 of the %2 people of the last "
                                      "sync: it was emptied or made again. They were sent to it again, not removed "
                                      "here.")
                           .arg(lostThere.size())
                           .arg(state.size());
    }

    // 2. The roster as it is now, whoever changed it since.
    std::unordered_map<qint64, QString> own = uids.own();
    std::unordered_map<qint64, QString> key; // the identity each person is synced under: see meetCards
    QSet<QString> joinedHere;                // people joined to a card they had not been synced with
    QHash<QString, LocalPerson> local;
    std::unordered_set<qint64> present;
    std::unordered_set<qint64> cleared; // whose link to a referrer in the roster was cleared here
    {
        QStringList columns;
        for (const ColumnInfo& c : dataColumns())
            columns << QLatin1String(c.name);
        SQLite::Statement q(
            db, text(QStringLiteral("SELECT ") + columns.join(QLatin1Char(',')) + QStringLiteral(" FROM Data")));
        std::vector<std::pair<qint64, PersonRecord>> rows;
        while (q.executeStep()) {
            PersonRecord r;
            for (int i = 0; i < kColumnCount; ++i) {
                const SQLite::Column col = q.getColumn(i);
                if (col.isNull())
                    continue;
                r.values[static_cast<std::size_t>(i)] = columnInfo(static_cast<Col>(i)).text
                                                            ? QVariant(QString::fromUtf8(col.getText("")))
                                                            : QVariant(static_cast<qlonglong>(col.getInt64()));
            }
            present.insert(r.id());
            rows.emplace_back(r.id(), std::move(r));
        }
        // Everyone who goes to the server needs an identity of its own; a person met on the server under another
        // card's identity is given that one too.
        std::vector<std::pair<qint64, QString>> gives;
        for (const auto& [id, r] : rows)
            if (!own.count(id)) {
                own[id] = PersonUids::newUid();
                gives.emplace_back(id, own[id]);
            }
        key = meetCards(rows, own, uids.all(), present, state, remote, gives, joinedHere);
        if (!gives.empty()) {
            OpenTransaction t(db, false);
            t.begin();
            for (const auto& [id, uid] : gives)
                uids.give(id, uid);
            t.commit();
        }
        for (const auto& [id, r] : rows) {
            const QString uid = key[id];
            QString referrer;
            if (r[Col::REFERRED].isNull()) {
                // A link that waits for its referrer is no change of the roster's; with the referrer here, the
                // link was cleared here.
                if (const auto st = state.constFind(uid); st != state.constEnd() && !st->referrer.isEmpty()) {
                    const auto who = uids.personOf(st->referrer);
                    if (!who || !present.count(*who))
                        referrer = st->referrer;
                    else
                        cleared.insert(id);
                }
            } else if (const auto it = key.find(r[Col::REFERRED].toLongLong()); it != key.end()) {
                referrer = it->second;
            }
            LocalPerson p{id, SyncFields::fromRecord(r, referrer), {}};
            p.digest = p.fields.digest();
            local.insert(uid, std::move(p));
        }
    }

    // 3. The decisions, person by person: first who changed on either side, then their last synced fields, read
    // at once.
    auto unchanged = [&](const QString& uid) {
        const auto st = state.constFind(uid);
        const auto loc = local.constFind(uid);
        return st != state.constEnd() && loc != local.constEnd() && !remote.contains(uid) &&
               !removedThere.contains(uid) && !lostThere.contains(uid) && loc->digest == st->digest;
    };
    QSet<QString> keys;
    for (auto it = state.cbegin(); it != state.cend() && !again; ++it)
        if (!unchanged(it.key()))
            keys.insert(it.key());
    for (auto it = local.cbegin(); it != local.cend() && !again; ++it)
        if (!unchanged(it.key()))
            keys.insert(it.key());
    for (auto it = remote.cbegin(); it != remote.cend(); ++it)
        keys.insert(it.key());
    QStringList withState;
    for (const QString& uid : keys)
        if (state.contains(uid))
            withState << uid;
    const QHash<QString, QByteArray> bases =
        columnFor(db, "SELECT UID, FIELDS FROM SyncState WHERE UID IN (SELECT value FROM json_each(?))", withState);
    std::vector<Item> items;
    bool& leftForLater = out.leftForLater;
    for (const QString& uid : keys) {
        const auto st = state.constFind(uid);
        const auto loc = local.constFind(uid);
        const auto rem = remote.constFind(uid);
        const bool hasState = st != state.constEnd();
        const bool gone = removedThere.contains(uid);
        Item item;
        item.uid = uid;
        // A card the server lost goes there again as a new one, whatever became of it since.
        const bool lost = lostThere.contains(uid);
        std::optional<SyncFields> base;
        if (hasState && !lost)
            base = SyncFields::fromJson(bases.value(uid));
        if (loc != local.constEnd())
            item.local = loc->fields;
        if (rem != remote.constEnd())
            item.remote = rem->fields;
        else if (!gone && base)
            item.remote = base;
        item.d = SyncPlan::decide(base, item.local, item.remote);
        if (lost && !item.local)
            item.d.kind = Kind::Forget;
        if (item.d.kind == Kind::Nothing && (!base || *base == item.d.result) &&
            (rem == remote.constEnd() || (hasState && rem->etag == st->etag && rem->href == st->href)))
            continue;
        items.push_back(std::move(item));
    }

    // The conflicts, asked one person at a time; "the same for all" answers the rest.
    auto nameOfUid = [&](const QString& uid) -> QString {
        if (uid.isEmpty())
            return {};
        if (const auto l = local.constFind(uid); l != local.constEnd())
            return VCardMapping::formattedName(l->fields.toRecord());
        if (const auto r = remote.constFind(uid); r != remote.constEnd())
            return VCardMapping::formattedName(r->fields.toRecord());
        return QStringLiteral("(someone not in the roster)");
    };
    for (const auto& [own, given] : shared)
        report.kept << QStringLiteral("Two cards on the server have one identity (%1): %2 and %3 are kept here as "
                                      "two people.")
                           .arg(own, nameOfUid(own), nameOfUid(given));
    // The person on screen is not changed under the user's hands: what would change them waits, unasked.
    if (!work.onScreen)
        work.onScreen = m_onScreen ? m_onScreen() : 0;
    const qint64 onScreen = *work.onScreen;
    for (Item& item : items) {
        const bool changesHere = item.d.take || item.d.kind == Kind::RemoveHere || item.d.kind == Kind::Conflict;
        const auto loc = local.constFind(item.uid);
        if (changesHere && loc != local.constEnd() && onScreen != 0 && loc->id == onScreen) {
            ++report.waiting;
            leftForLater = true;
            item.uid.clear();
        }
    }
    std::optional<ConflictDecider::Choice> forAll;
    for (Item& item : items) {
        if (item.uid.isEmpty() || item.d.kind != Kind::Conflict)
            continue;
        ConflictDecider::Choice choice = ConflictDecider::Choice::Later;
        if (forAll) {
            choice = *forAll;
        } else if (m_decider) {
            QList<SyncConflict> shown = item.d.conflicts;
            for (SyncConflict& c : shown)
                if (c.field == SyncFields::kReferrer) {
                    c.mine = nameOfUid(c.mine);
                    c.theirs = nameOfUid(c.theirs);
                }
            const ConflictDecider::Answer a =
                m_decider->decide(VCardMapping::formattedName(item.local->toRecord()), shown);
            choice = a.choice;
            if (a.sameForAll)
                forAll = choice;
        }
        if (choice == ConflictDecider::Choice::Later) {
            ++report.toDecide;
            leftForLater = true;
            item.d.kind = Kind::Nothing;
            item.d.send = item.d.take = false;
            item.d.conflicts.clear();
            item.uid.clear(); // left alone, state and all
            continue;
        }
        item.d = SyncPlan::resolve(item.d, *item.local, *item.remote, choice == ConflictDecider::Choice::Theirs);
    }

    // 4. The roster takes the server's changes: each person with its state, in transactions of a few hundred.
    QHash<QString, qint64> idOfUid = uids.all();
    const ColumnMask columns = travellingColumns();
    auto referredId = [&](const QString& referrerUid) -> QVariant {
        if (referrerUid.isEmpty())
            return {};
        const auto id = idOfUid.constFind(referrerUid);
        return id != idOfUid.constEnd() && present.count(*id) ? QVariant(static_cast<qlonglong>(*id)) : QVariant();
    };
    {
        StateWriter states(db);
        SQLite::Statement unlink(db, "UPDATE Data SET REFERRED = NULL WHERE REFERRED = ?");
        SQLite::Statement linksTo(db, "SELECT ID FROM Data WHERE REFERRED = ?");
        int inBatch = 0;
        OpenTransaction t(db, false);
        t.begin();
        for (Item& item : items) {
            if (item.uid.isEmpty())
                continue;
            const auto loc = local.constFind(item.uid);
            const bool here = loc != local.constEnd();
            const auto st = state.constFind(item.uid);
            const auto rem = remote.constFind(item.uid);
            if (item.d.take) {
                PersonRecord r = item.d.result.toRecord();
                r[Col::REFERRED] = referredId(item.d.result[SyncFields::kReferrer]);
                if (!here || !people.update(loc->id, columns, r)) {
                    const qint64 id = people.insert(columns, r);
                    report.added.push_back(id);
                    uids.give(id, item.uid);
                    idOfUid.insert(item.uid, id);
                    present.insert(id);
                }
                ++report.received;
                if (item.d.kept)
                    report.kept << QStringLiteral("%1 was removed here but changed on the server: kept.")
                                       .arg(VCardMapping::formattedName(r));
            }
            if (item.d.kind == Kind::RemoveHere && here) {
                // Removed on the server: kept in the bin with its links, as a removal here would be.
                std::vector<qint64> links;
                linksTo.reset();
                linksTo.bind(1, static_cast<int64_t>(loc->id));
                while (linksTo.executeStep())
                    links.push_back(linksTo.getColumn(0).getInt64());
                if (const std::optional<PersonRecord> gone = people.read(loc->id))
                    RemovedPeople::keep(db, *gone, links);
                unlink.reset();
                unlink.bind(1, static_cast<int64_t>(loc->id));
                unlink.exec();
                people.remove(loc->id);
                present.erase(loc->id);
                states.drop(item.uid);
                ++report.removedHere;
            } else if (item.d.kind == Kind::Forget) {
                states.drop(item.uid);
            } else if (!item.d.send && item.d.kind != Kind::DeleteThere &&
                       (rem != remote.constEnd() || st != state.constEnd())) {
                const QString href = rem != remote.constEnd() ? rem->href : st->href;
                const QString etag = rem != remote.constEnd() ? rem->etag : st->etag;
                states.put(item.uid, href, etag, item.d.result);
                if (rem != remote.constEnd())
                    states.keep(item.uid, rem->kept);
                if (joinedHere.contains(item.uid))
                    ++report.joined;
            }
            if (++inBatch >= 500) {
                t.commit();
                t.begin();
                inBatch = 0;
            }
        }
        // Links that waited for their referrer: made now that the referrer is here.
        SQLite::Statement waiting(db, "SELECT s.REFERRER, d.ID FROM SyncState s JOIN PersonUID u ON u.UID = s.UID "
                                      "JOIN Data d ON d.ID = u.ID WHERE s.REFERRER <> '' AND d.REFERRED IS NULL");
        std::vector<std::pair<qint64, qint64>> links;
        while (waiting.executeStep()) {
            const QVariant to = referredId(qtext(waiting, 0));
            if (!to.isNull() && !cleared.count(waiting.getColumn(1).getInt64()))
                links.emplace_back(waiting.getColumn(1).getInt64(), to.toLongLong());
        }
        waiting.reset();
        for (const auto& [id, to] : links) {
            if (onScreen != 0 && id == onScreen) {
                ++report.waiting;
                continue;
            }
            PersonRecord r;
            r[Col::REFERRED] = static_cast<qlonglong>(to);
            people.update(id, columnBit(Col::REFERRED), r);
        }
        t.commit();
    }

    // 5. The server takes the roster's changes, each only over the version read, several at once. Their state
    // follows in short transactions: none is held open while the server works, so a save in the window never
    // waits long for the sync.
    std::vector<const Item*> outgoing;
    QStringList keptInFile; // whose cards were not read this time (or are sent anew): what they keep is in the file
    for (const Item& item : items) {
        if (item.uid.isEmpty() || !(item.d.send || item.d.kind == Kind::DeleteThere))
            continue;
        outgoing.push_back(&item);
        if (item.d.kind != Kind::DeleteThere && !remote.contains(item.uid))
            keptInFile << item.uid;
    }
    QHash<QString, KeptProperties> keptThere;
    {
        // A card on the server whose row does not read (a file synced before the rows were kept, a row a repair
        // dropped, one another program edited) is read before it is written over, so nothing it holds is lost;
        // one found changed (or gone) meanwhile is read and decided again, as a write over it would find.
        QHash<QString, QString> toRead; // href, UID
        const QHash<QString, QByteArray> rows =
            columnFor(db, "SELECT UID, PROPS FROM SyncKept WHERE UID IN (SELECT value FROM json_each(?))", keptInFile);
        for (const Item* item : outgoing) {
            if (item->d.kind == Kind::DeleteThere || remote.contains(item->uid))
                continue;
            const auto row = rows.constFind(item->uid);
            if (std::optional<KeptProperties> kept =
                    row != rows.constEnd() ? KeptProperties::fromJson(*row) : std::nullopt) {
                keptThere.insert(item->uid, std::move(*kept));
            } else if (const auto st = state.constFind(item->uid); st != state.constEnd() && !item->d.newThere) {
                toRead.insert(st->href, item->uid);
            }
        }
        if (!toRead.isEmpty()) {
            for (const CardDavClient::Card& c : client.multiget(toRead.keys())) {
                const auto uid = toRead.constFind(c.href);
                if (uid == toRead.constEnd() || c.etag.isEmpty() || c.etag != state.value(*uid).etag)
                    continue;
                if (std::optional<ReadCard> read = readCard(c.data)) {
                    keptThere.insert(*uid, std::move(read->kept));
                    toRead.erase(uid);
                }
            }
            const QSet<QString> waiting(toRead.cbegin(), toRead.cend());
            std::erase_if(outgoing, [&waiting](const Item* item) { return waiting.contains(item->uid); });
            out.changed << toRead.keys();
        }
    }
    {
        StateWriter states(db);
        struct Answered {
            const Item* item;
            QString href;
            QString etag;
            KeptProperties kept;
        };
        std::vector<Answered> answered;
        QElapsedTimer sinceWritten;
        sinceWritten.start();
        auto writeStates = [&] {
            if (answered.empty())
                return;
            OpenTransaction t(db, false);
            t.begin();
            for (const Answered& a : answered) {
                if (a.item->d.kind == Kind::DeleteThere) {
                    states.drop(a.item->uid);
                } else {
                    states.put(a.item->uid, a.href, a.etag, a.item->d.result);
                    states.keep(a.item->uid, a.kept);
                }
            }
            t.commit();
            answered.clear();
            sinceWritten.restart();
        };
        QStringList refusedThere;
        std::vector<KeptProperties> goingBack(outgoing.size()); // what each card written keeps, by its tag
        std::size_t next = 0;
        int done = 0;
        VCardWriter card;
        auto nextWrite = [&](CardDavClient::Write& w) {
            if (next >= outgoing.size())
                return false;
            const Item& item = *outgoing[next];
            w.tag = static_cast<int>(next++);
            const auto st = state.constFind(item.uid);
            const auto rem = remote.constFind(item.uid);
            if (item.d.kind == Kind::DeleteThere) {
                w.remove = true;
                w.href = st->href;
                w.etag = rem != remote.constEnd() ? rem->etag : st->etag;
                return true;
            }
            if (rem != remote.constEnd()) {
                w.href = rem->href;
                w.etag = rem->etag;
            } else if (st != state.constEnd()) {
                w.href = st->href;
                w.etag = item.d.newThere ? QString() : st->etag;
            } else {
                w.href = client.hrefFor(cardName(item.uid));
            }
            const KeptProperties kept = rem != remote.constEnd() ? rem->kept : keptThere.value(item.uid);
            KeptProperties& back = goingBack[static_cast<std::size_t>(w.tag)];
            PersonRecord r = item.d.result.toRecord();
            const QString note = kept.noteFor(r, &back);
            r[Col::NOTES] = note.isEmpty() ? QVariant() : QVariant(note);
            card.clear();
            VCardMapping::write(
                card, r, {item.uid, item.d.result[SyncFields::kReferrer], QDateTime::currentDateTimeUtc()},
                back.version, [&back](VCardWriter& out) { back.write(out); }, back.inPlaceOfMapped());
            w.card = card.bytes();
            return true;
        };
        auto takeAnswer = [&](const CardDavClient::Write& w, const CardDavClient::Written& result) {
            const Item& item = *outgoing[static_cast<std::size_t>(w.tag)];
            if (result.changed) {
                out.changed << w.href; // changed there meanwhile: read again and decided again
            } else if (result.refused == 409 && !w.remove) {
                // Refused for its identity (another card there has it): it waits, and the rest go on.
                refusedThere << VCardMapping::formattedName(item.d.result.toRecord());
                leftForLater = true;
            } else if (result.refused) {
                // This card only: the others go on, and the user is told whose it was.
                leftForLater = true;
                const SyncFields& whose = w.remove && item.remote ? *item.remote : item.d.result;
                report.refused << QStringLiteral("The address book server %1 refused the card of %2%3 (status %4).")
                                      .arg(client.book().host(), VCardMapping::formattedName(whose.toRecord()),
                                           result.refused == 413 ? QStringLiteral(" as too large") : QString())
                                      .arg(result.refused);
            } else if (w.remove) {
                ++report.removedThere;
                answered.push_back({&item, {}, {}, {}});
            } else {
                ++report.sent;
                if (joinedHere.contains(item.uid))
                    ++report.joined;
                if (item.d.kept)
                    report.kept << QStringLiteral("%1 was removed on the server but changed here: kept.")
                                       .arg(VCardMapping::formattedName(item.d.result.toRecord()));
                answered.push_back({&item, w.href, result.etag, std::move(goingBack[static_cast<std::size_t>(w.tag)])});
            }
            if (answered.size() >= 200 || sinceWritten.elapsed() > 500)
                writeStates();
            if (m_progress)
                m_progress(++done, static_cast<int>(outgoing.size()));
        };
        try {
            client.writeAll(nextWrite, takeAnswer);
        } catch (...) {
            // What the server took is true there: its state is kept before the sync stops.
            try {
                writeStates();
            } catch (const std::exception&) {
                // Already ending on an error: the first one is what the user is told.
            }
            throw;
        }
        writeStates();
        if (!refusedThere.isEmpty())
            report.kept << QStringLiteral("The address book server refused the card of %1: another card there has "
                                          "the same identity. It waits for a later sync.")
                               .arg(refusedThere.join(QStringLiteral(", ")));
    }

    out.token = listing.token;
    return out;
}
