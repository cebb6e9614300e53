// SPDX-License-Identifier: GPL-3.0-or-later
#include "core/search/people_index.h"

#include "core/db/data_connection.h"
#include "core/db/data_error.h"
#include "core/db/pattern_match.h"
#include "core/db/raw_statement.h"
#include "core/text/collation.h"
#include "core/text/folding.h"

#include <sqlite3.h>
#include <SQLiteCpp/Database.h>

#include <algorithm>
#include <numeric>

#include <QStringDecoder>

namespace {
// The ID and the nine searched columns, in the order of Searched::Column.
constexpr const char* kColumns =
    "SELECT ID, FIRST_NAME, LAST_NAME, COMPANY, CITY, STATE, ZIP, PHONE, TITLE, NOTES FROM Data";

constexpr char16_t kSeparator = PeopleIndex::kSeparator;
} // namespace

PeopleIndex::PeopleIndex(std::shared_ptr<DataConnection> conn) : m_conn(std::move(conn)) {}

PeopleIndex::~PeopleIndex() = default;

// Picks the cheapest way to catch up: a full read, a read of the written rows alone, or nothing
// when no row was written. A failure on either reading path clears m_read, so a half-updated copy
// is never taken for a current one by the next call.
void PeopleIndex::catchUp() {
    try {
        // Changes by other connections since the last look; this connection's own writes leave it alone.
        const qint64 version = m_conn->dataVersion();
        std::optional<std::vector<qint64>> written = m_conn->rowsChangedSince(m_changes);
        // Any one of these makes a read of single rows insufficient: no complete copy yet, a
        // commit by another connection, a list of written rows that is not available, or order
        // keys made under another collation.
        if (!m_read || version != m_version || !written || m_collationGeneration != Collation::generation()) {
            m_version = version;
            readAll();
        } else if (written->size() > 2000) {
            // An import through this connection, say: one pass over the table is cheaper than a read each.
            readAll();
        } else if (!written->empty()) {
            // Noted before the rows are read, so a write after this point is reported next time.
            // If the reading fails, these rows would not be reported again; the cleared m_read
            // makes up for that.
            m_changes = m_conn->rowChanges();
            readAgain(*written);
        }
    } catch (const std::exception& e) {
        // The next search reads everything again, whatever this one got to.
        m_read = false;
        const auto* ours = dynamic_cast<const DataError*>(&e);
        const auto* sqlite = dynamic_cast<const SQLite::Exception*>(&e);
        // Anything that is neither a DataError nor an SQLite error goes on unchanged, with its own
        // type; past this point at least one of the two pointers is set.
        if (!ours && !sqlite)
            throw;
        throw DataError(QStringLiteral("The people could not be searched in %1: %2")
                            .arg(m_conn->path(), ours ? ours->message() : QString::fromUtf8(e.what())),
                        ours ? ours->sqliteCode() : sqlite->getErrorCode());
    }
}

void PeopleIndex::readAll() {
    // Stays false until the last row is in, so an exception half-way leaves a copy that the next
    // catchUp() reads anew.
    m_read = false;
    m_people.clear();
    m_keys.clear();
    m_raw.clear();
    m_folded.clear();
    m_live.clear();
    m_plainMade = false;
    m_plain.clear();
    m_plainOf.clear();
    m_deadChars = 0;
    m_personOrderValid = m_finderOrderValid = false;
    m_changes = m_conn->rowChanges();
    m_collationGeneration = Collation::generation();
    // Kept so that readAgain() makes its keys with the same collation as all the others; keys of
    // two collations could not be compared with each other.
    m_collation = &Collation::current();
    RawStatement q(m_conn->db().getHandle(), kColumns);
    CollationKeys keys(*m_collation);
    while (q.step())
        append(q.get(), keys);
    m_read = true;
    ++m_fullReads;
    ++m_generation;
}

// Replaces each copy by removing the old one and appending the row as it stands now. A row deleted
// from the file gives no step, so only the removal remains; a new row has nothing to remove and is
// only appended.
void PeopleIndex::readAgain(const std::vector<qint64>& ids) {
    std::vector<qint64> once = ids;
    std::sort(once.begin(), once.end());
    // An ID listed twice would otherwise have its fresh copy removed and appended once more,
    // leaving dead text behind.
    once.erase(std::unique(once.begin(), once.end()), once.end());
    RawStatement q(m_conn->db().getHandle(), QByteArray(kColumns) + " WHERE ID = ?");
    CollationKeys keys(*m_collation);
    for (qint64 id : once) {
        remove(id);
        q.reset();
        sqlite3_bind_int64(q.get(), 1, id);
        if (q.step())
            append(q.get(), keys);
    }
    ++m_generation;
    compact();
}

// Adds the person at the end of every parallel structure, so that one index serves m_people,
// m_keys and, once made, m_plainOf. With "Ann" as first name, at[0] is 0, the separator lies at 3
// and at[1] is 4, which gives the length 4 - 0 - 1 = 3. A null column adds its separator only and
// is told from an empty text by its bit in nulls.
void PeopleIndex::append(sqlite3_stmt* row, CollationKeys& keys) {
    Person p;
    p.id = sqlite3_column_int64(row, 0);
    p.start = static_cast<qint64>(m_raw.size());
    QStringDecoder decoder(QStringDecoder::Utf8);
    for (int c = 0; c < Searched::kCount; ++c) {
        const int column = c + 1;
        p.at[c] = static_cast<qint32>(m_raw.size() - p.start);
        if (sqlite3_column_type(row, column) == SQLITE_NULL) {
            p.nulls |= 1u << c;
        } else {
            // Decoded as the pattern match decodes a value: each on its own, from its UTF-8 text.
            const auto* bytes = reinterpret_cast<const char*>(sqlite3_column_text(row, column));
            // Asked for after sqlite3_column_text(), which may convert the value: the size wanted
            // is that of the UTF-8 text.
            const int size = sqlite3_column_bytes(row, column);
            const size_t from = m_raw.size();
            // Room for the longest case: UTF-8 never decodes to more UTF-16 units than it has
            // bytes. "Öberg" has 6 bytes and 5 units, so the unused unit is cut off after
            // decoding.
            m_raw.resize(from + static_cast<size_t>(size));
            decoder.resetState();
            QChar* begin = reinterpret_cast<QChar*>(m_raw.data() + from);
            const QChar* end = decoder.appendToBuffer(begin, QByteArrayView(bytes, size));
            m_raw.resize(from + static_cast<size_t>(end - begin));
        }
        m_raw.push_back(kSeparator);
    }
    p.at[Searched::kCount] = static_cast<qint32>(m_raw.size() - p.start);
    m_folded.reserve(m_raw.capacity());
    // One folded unit for each stored unit, separators included, so the same start and at serve
    // both buffers.
    for (size_t i = static_cast<size_t>(p.start); i < m_raw.size(); ++i)
        m_folded.push_back(likeFold(QChar(m_raw[i])).unicode());
    const auto keyOf = [&](int column) {
        return OrderKey::ofColumn(row, 1 + column, keys, p.isNull(column) ? QStringView() : text(p, column));
    };
    m_keys.push_back({keyOf(Searched::LAST_NAME), keyOf(Searched::FIRST_NAME), keyOf(Searched::COMPANY)});
    m_live[p.id] = static_cast<int>(m_people.size());
    m_people.push_back(p);
    if (m_plainMade)
        appendPlain(static_cast<int>(m_people.size()) - 1);
    // Comes last because the comparison looks up the new copy in m_people and m_keys. During
    // readAll() both orders are invalid and nothing is inserted.
    placeInOrders(static_cast<int>(m_people.size()) - 1);
}

void PeopleIndex::makePlain() {
    if (m_plainMade)
        return;
    m_plain.clear();
    m_plainOf.clear();
    m_plainOf.reserve(m_people.size());
    // Replaced copies are folded too, so that m_plainOf keeps the indexes of m_people.
    for (size_t i = 0; i < m_people.size(); ++i)
        appendPlain(static_cast<int>(i));
    m_plainMade = true;
}

void PeopleIndex::appendPlain(int person) {
    const Person& p = m_people[static_cast<size_t>(person)];
    Plain plain;
    plain.start = static_cast<qint64>(m_plain.size());
    for (int c = 0; c < Searched::kCount; ++c) {
        plain.at[c] = static_cast<qint32>(m_plain.size() - static_cast<size_t>(plain.start));
        if (!p.isNull(c))
            for (QChar ch : foldAccentsAndCase(text(p, c)))
                m_plain.push_back(likeFold(ch).unicode());
        m_plain.push_back(kSeparator);
    }
    plain.at[Searched::kCount] = static_cast<qint32>(m_plain.size() - static_cast<size_t>(plain.start));
    m_plainOf.push_back(plain);
}

// The last copy that starts at or before the offset: with starts 0, 40 and 95, offset 40 finds 95
// as the first start beyond it and gives index 1. The result may be a replaced copy, so the caller
// has to look at alive.
int PeopleIndex::personAtPlain(qint64 offset) const {
    const auto it = std::upper_bound(m_plainOf.begin(), m_plainOf.end(), offset,
                                     [](qint64 at, const Plain& p) { return at < p.start; });
    return static_cast<int>(it - m_plainOf.begin()) - 1;
}

// Only marks the copy dead and counts its text; the text stays in the buffers, because cutting it
// out would shift the offsets and indexes of everybody after it. An unknown ID changes nothing.
void PeopleIndex::remove(qint64 id) {
    const auto it = m_live.find(id);
    if (it == m_live.end())
        return;
    Person& p = m_people[static_cast<size_t>(it->second)];
    p.alive = false;
    m_deadChars += p.at[Searched::kCount];
    dropFromOrders(it->second);
    m_live.erase(it);
}

// Runs once dead text makes up at least half of m_raw: with 1000 units, 499 dead ones are left
// alone and 500 are dropped. Indexes and offsets taken before are void afterwards.
void PeopleIndex::compact() {
    if (m_deadChars * 2 < static_cast<qint64>(m_raw.size()))
        return;
    std::vector<Person> kept;
    std::vector<Keys> keptKeys;
    std::u16string raw, folded;
    kept.reserve(m_live.size());
    keptKeys.reserve(m_live.size());
    for (size_t i = 0; i < m_people.size(); ++i) {
        Person& p = m_people[i];
        if (!p.alive)
            continue;
        keptKeys.push_back(std::move(m_keys[i]));
        const auto length = static_cast<size_t>(p.at[Searched::kCount]);
        const qint64 start = static_cast<qint64>(raw.size());
        raw.append(m_raw, static_cast<size_t>(p.start), length);
        folded.append(m_folded, static_cast<size_t>(p.start), length);
        // Changed only after both appends, which still need the old place.
        p.start = start;
        kept.push_back(p);
    }
    m_people = std::move(kept);
    m_keys = std::move(keptKeys);
    m_raw = std::move(raw);
    m_folded = std::move(folded);
    m_deadChars = 0;
    m_live.clear();
    for (size_t i = 0; i < m_people.size(); ++i)
        m_live[m_people[i].id] = static_cast<int>(i);
    // Made again when next asked for.
    m_plainMade = false;
    m_plain.clear();
    m_plainOf.clear();
    // The orders hold indexes into the old m_people, so they are sorted anew when next asked for.
    m_personOrderValid = m_finderOrderValid = false;
}

int PeopleIndex::personAt(qint64 offset) const {
    const auto it = std::upper_bound(m_people.begin(), m_people.end(), offset,
                                     [](qint64 at, const Person& p) { return at < p.start; });
    return static_cast<int>(it - m_people.begin()) - 1;
}

namespace {
int compareIds(qint64 a, qint64 b) {
    // Compared rather than subtracted: a difference of two 64-bit IDs can overflow and need not
    // fit an int.
    return a < b ? -1 : a > b ? 1 : 0;
}

int compareFinderOrder(const PeopleIndex& index, int a, int b) {
    const PeopleIndex::Keys &ka = index.keys(a), &kb = index.keys(b);
    for (auto key : {&PeopleIndex::Keys::last, &PeopleIndex::Keys::first, &PeopleIndex::Keys::company})
        if (const int r = compareKeys(ka.*key, kb.*key))
            return r;
    // The ID settles equal names, so no two live copies tie, and an insertion lands where a full
    // sort would put it.
    return compareIds(index.people()[static_cast<size_t>(a)].id, index.people()[static_cast<size_t>(b)].id);
}

template <class Compare> void sortLive(const PeopleIndex& index, std::vector<int>& order, Compare compare) {
    order.clear();
    for (size_t i = 0; i < index.people().size(); ++i)
        if (index.people()[i].alive)
            order.push_back(static_cast<int>(i));
    std::sort(order.begin(), order.end(), [&](int a, int b) { return compare(index, a, b) < 0; });
}
} // namespace

int comparePersonOrder(const PeopleIndex& index, int a, int b) {
    if (const int r = compareKeys(index.keys(a).last, index.keys(b).last))
        return r;
    return compareIds(index.people()[static_cast<size_t>(a)].id, index.people()[static_cast<size_t>(b)].id);
}

// A person read again takes its place in the kept orders at once: sorting everybody again after every save would
// cost a search of all people some milliseconds.
void PeopleIndex::placeInOrders(int person) {
    if (m_personOrderValid)
        m_personOrder.insert(std::upper_bound(m_personOrder.begin(), m_personOrder.end(), person,
                                              [&](int a, int b) { return comparePersonOrder(*this, a, b) < 0; }),
                             person);
    if (m_finderOrderValid)
        m_finderOrder.insert(std::upper_bound(m_finderOrder.begin(), m_finderOrder.end(), person,
                                              [&](int a, int b) { return compareFinderOrder(*this, a, b) < 0; }),
                             person);
}

void PeopleIndex::dropFromOrders(int person) {
    // Searched by index, not by key, in linear time. An order that is not valid is left alone,
    // since it is rebuilt from the live copies anyway.
    for (auto [order, valid] : {std::pair{&m_personOrder, m_personOrderValid}, {&m_finderOrder, m_finderOrderValid}})
        if (const auto at = std::find(order->begin(), order->end(), person); valid && at != order->end())
            order->erase(at);
}

// Returns the kept list itself, not a copy: a later catchUp() may change it under a caller still
// holding the reference.
const std::vector<int>& PeopleIndex::personOrder() {
    if (!m_personOrderValid) {
        sortLive(*this, m_personOrder, comparePersonOrder);
        m_personOrderValid = true;
    }
    return m_personOrder;
}

const std::vector<int>& PeopleIndex::finderOrder() {
    if (!m_finderOrderValid) {
        sortLive(*this, m_finderOrder, compareFinderOrder);
        m_finderOrderValid = true;
    }
    return m_finderOrder;
}
