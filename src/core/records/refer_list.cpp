// SPDX-License-Identifier: GPL-3.0-or-later
#include "core/records/refer_list.h"

#include "core/db/data_connection.h"
#include "core/db/raw_statement.h"
#include "core/text/collation.h"

#include <sqlite3.h>
#include <SQLiteCpp/Database.h>

#include <algorithm>
#include <numeric>
#include <optional>
#include <string>
#include <tuple>
#include <utility>

#include <QHash>

// A row of the list, with the order keys of its last and first name (Collation: the user's language, or the
// file's own NOCASE order), so that a changed person is put back exactly where the list's order puts it.
struct ReferList::Entry {
    qint64 id = 0;
    QString name;
    QByteArray last;
    QByteArray first;
    bool lastNull = true;
    bool firstNull = true;
};

namespace {
using Entry = ReferList::Entry;

// The saved query's rows read from table Data: the ID and the three columns its name is made of, the first two of
// them its sort columns. The name and the order are made here, so neither the query's sort, nor a join of it with
// the table, nor the name's concatenation in SQL is paid for (they take longer than the rows themselves).
const QByteArray kReferRows = "SELECT ID, LAST_NAME, FIRST_NAME, COMPANY FROM Data";

// The keys of the last and first names of a list read whole. Names repeat (a list holds far fewer distinct last
// and first names than people): each distinct text's key is made once, and once all are read the distinct keys are
// put in order once, so that the people are sorted by the places of their two keys, whole numbers.
class NameKeys {
public:
    explicit NameKeys(const Collation& collation) : m_collation(collation) {}

    // The key of the column's text, and where it stands among the distinct texts (0: null).
    quint32 of(sqlite3_stmt* row, int column, QByteArray* key) {
        if (sqlite3_column_type(row, column) == SQLITE_NULL)
            return 0;
        const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(row, column));
        const int size = sqlite3_column_bytes(row, column);
        const auto known = m_distinct.constFind(QByteArray::fromRawData(text, size));
        if (known != m_distinct.constEnd()) {
            *key = m_keys[known.value() - 1];
            return known.value();
        }
        m_keys.push_back(m_collation.keyOfUtf8(text, size));
        const auto made = static_cast<quint32>(m_keys.size());
        m_distinct.insert(QByteArray(text, size), made);
        *key = m_keys.back();
        return made;
    }

    // For each distinct text (by what of() gave), its key's place in the order, from 1; texts of equal keys (the
    // same name in other letter case, say) share a place.
    std::vector<quint32> places() const {
        std::vector<quint32> byKey(m_keys.size());
        std::iota(byKey.begin(), byKey.end(), 0);
        std::sort(byKey.begin(), byKey.end(),
                  [this](quint32 a, quint32 b) { return compareKeyBytes(m_keys[a], m_keys[b]) < 0; });
        std::vector<quint32> place(m_keys.size() + 1, 0);
        quint32 at = 0;
        for (size_t i = 0; i < byKey.size(); ++i) {
            if (i == 0 || compareKeyBytes(m_keys[byKey[i - 1]], m_keys[byKey[i]]) != 0)
                ++at;
            place[byKey[i] + 1] = at;
        }
        return place;
    }

private:
    const Collation& m_collation;
    std::vector<QByteArray> m_keys;        // made in the order the texts were met
    QHash<QByteArray, quint32> m_distinct; // text -> 1 + its key in m_keys
};

// An entry from the row the statement stands on. The name is the query's own: "Last, First  Company", a missing
// part empty, its bytes decoded as SQLite hands the joined text. name is the caller's buffer, kept from row to row;
// the texts' places among the distinct names go to lastText and firstText.
Entry entryFrom(sqlite3_stmt* row, NameKeys& keys, std::string& name, quint32* lastText, quint32* firstText) {
    Entry e;
    e.id = sqlite3_column_int64(row, 0);
    *lastText = keys.of(row, 1, &e.last);
    *firstText = keys.of(row, 2, &e.first);
    e.lastNull = *lastText == 0;
    e.firstNull = *firstText == 0;
    name.clear();
    for (int column = 1; column <= 3; ++column) {
        if (column == 2)
            name += ", ";
        else if (column == 3)
            name += "  ";
        // The text first, then its size (SQLite's own rule for reading both); a null adds nothing.
        if (const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(row, column)))
            name.append(text, static_cast<size_t>(sqlite3_column_bytes(row, column)));
    }
    e.name = QString::fromUtf8(name.data(), static_cast<qsizetype>(name.size()));
    return e;
}

// The order of one column: null first, then the keys.
int compareColumn(bool nullA, const QByteArray& a, bool nullB, const QByteArray& b) {
    if (nullA || nullB)
        return int(nullB) - int(nullA);
    return compareKeyBytes(a, b);
}

bool before(const Entry& a, const Entry& b) {
    if (const int c = compareColumn(a.lastNull, a.last, b.lastNull, b.last))
        return c < 0;
    if (const int c = compareColumn(a.firstNull, a.first, b.firstNull, b.first))
        return c < 0;
    return a.id < b.id;
}

// A list read whole: its entries, and the texts of each one's names among the distinct ones.
struct ReadRows {
    std::vector<Entry> entries;
    std::vector<std::pair<quint32, quint32>> texts; // last, first, in step with entries
};

// The entries in the list's order: by the places of their keys, then by ID.
void sortEntries(ReadRows& rows, const NameKeys& keys) {
    const std::vector<quint32> place = keys.places();
    struct Sortable {
        quint32 last, first;
        qint64 id;
        size_t row;
    };
    std::vector<Sortable> order;
    order.reserve(rows.entries.size());
    for (size_t i = 0; i < rows.entries.size(); ++i)
        order.push_back({place[rows.texts[i].first], place[rows.texts[i].second], rows.entries[i].id, i});
    std::sort(order.begin(), order.end(), [](const Sortable& a, const Sortable& b) {
        return std::tie(a.last, a.first, a.id) < std::tie(b.last, b.first, b.id);
    });
    std::vector<Entry> sorted;
    sorted.reserve(rows.entries.size());
    for (const Sortable& s : order)
        sorted.push_back(std::move(rows.entries[s.row]));
    rows.entries.swap(sorted);
}
} // namespace

ReferList::ReferList(QObject* parent) : QAbstractListModel(parent) {}

ReferList::~ReferList() = default;

void ReferList::reload(DataConnection& conn) {
    ReadRows rows;
    const Collation& collation = Collation::current();
    NameKeys keys(collation);
    try {
        RawStatement q(conn.db().getHandle(), kReferRows);
        std::string name;
        quint32 last = 0, first = 0;
        while (q.step()) {
            rows.entries.push_back(entryFrom(q.get(), keys, name, &last, &first));
            rows.texts.emplace_back(last, first);
        }
    } catch (const std::exception& e) {
        throw toDataError(e, QStringLiteral("The referred-by list could not be read from %1").arg(conn.path()));
    }
    sortEntries(rows, keys);
    beginResetModel();
    m_collation = &collation;
    m_rows.swap(rows.entries);
    m_ids.clear();
    m_ids.reserve(m_rows.size());
    for (const Entry& e : m_rows)
        m_ids.push_back(e.id);
    endResetModel();
}

int ReferList::rowOfEntry(qint64 id) const {
    const auto at = std::find(m_ids.begin(), m_ids.end(), id);
    return at != m_ids.end() ? static_cast<int>(at - m_ids.begin()) : -1;
}

void ReferList::personChanged(DataConnection& conn, qint64 id) {
    std::optional<Entry> fresh;
    try {
        RawStatement q(conn.db().getHandle(), kReferRows + " WHERE ID = ?");
        sqlite3_bind_int64(q.get(), 1, id);
        if (q.step()) {
            NameKeys keys(m_collation ? *m_collation : Collation::current());
            std::string name;
            quint32 last = 0, first = 0;
            fresh = entryFrom(q.get(), keys, name, &last, &first);
        }
    } catch (const std::exception& e) {
        throw toDataError(e, QStringLiteral("The referred-by list could not be read from %1").arg(conn.path()));
    }
    if (!fresh) {
        personRemoved(id);
        return;
    }
    const Entry& e = *fresh;
    const int count = static_cast<int>(m_rows.size());
    const int r = rowOfEntry(id);
    if (r < 0) {
        const int p = static_cast<int>(std::lower_bound(m_rows.begin(), m_rows.end(), e, before) - m_rows.begin());
        beginInsertRows({}, p, p);
        m_rows.insert(m_rows.begin() + p, e);
        m_ids.insert(m_ids.begin() + p, id);
        endInsertRows();
        return;
    }
    const bool afterPrevious = r == 0 || before(m_rows[r - 1], e);
    const bool beforeNext = r == count - 1 || before(e, m_rows[r + 1]);
    if (afterPrevious && beforeNext) {
        m_rows[r] = e;
        emit dataChanged(index(r), index(r));
        return;
    }
    int now; // the row it ends on
    if (!afterPrevious) {
        const int p =
            static_cast<int>(std::lower_bound(m_rows.begin(), m_rows.begin() + r, e, before) - m_rows.begin());
        beginMoveRows({}, r, r, {}, p);
        std::rotate(m_rows.begin() + p, m_rows.begin() + r, m_rows.begin() + r + 1);
        std::rotate(m_ids.begin() + p, m_ids.begin() + r, m_ids.begin() + r + 1);
        m_rows[p] = e;
        now = p;
    } else {
        const int p =
            static_cast<int>(std::lower_bound(m_rows.begin() + r + 1, m_rows.end(), e, before) - m_rows.begin());
        beginMoveRows({}, r, r, {}, p);
        std::rotate(m_rows.begin() + r, m_rows.begin() + r + 1, m_rows.begin() + p);
        std::rotate(m_ids.begin() + r, m_ids.begin() + r + 1, m_ids.begin() + p);
        m_rows[p - 1] = e;
        now = p - 1;
    }
    endMoveRows();
    emit dataChanged(index(now), index(now));
}

void ReferList::personRemoved(qint64 id) {
    const int r = rowOfEntry(id);
    if (r < 0)
        return;
    beginRemoveRows({}, r, r);
    m_rows.erase(m_rows.begin() + r);
    m_ids.erase(m_ids.begin() + r);
    endRemoveRows();
}

int ReferList::rowCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : static_cast<int>(m_rows.size());
}

QVariant ReferList::data(const QModelIndex& index, int role) const {
    if (!index.isValid() || index.row() < 0 || index.row() >= static_cast<int>(m_rows.size()))
        return {};
    const Entry& e = m_rows[index.row()];
    switch (role) {
    case Qt::DisplayRole:
    case Qt::EditRole:
        return e.name;
    case IdRole:
        return QVariant::fromValue<qint64>(e.id);
    default:
        return {};
    }
}

int ReferList::rowOf(qint64 id) const {
    if (id <= 0)
        return -1;
    return rowOfEntry(id);
}

qint64 ReferList::idAt(int row) const {
    return row >= 0 && row < static_cast<int>(m_rows.size()) ? m_rows[row].id : 0;
}

QString ReferList::nameAt(int row) const {
    return row >= 0 && row < static_cast<int>(m_rows.size()) ? m_rows[row].name : QString();
}
