// SPDX-License-Identifier: GPL-3.0-or-later
#include "core/records/refer_list.h"

#include "core/db/data_connection.h"
#include "core/db/schema.h"
#include "core/text/collation.h"

#include <sqlite3.h>
#include <SQLiteCpp/Database.h>
#include <SQLiteCpp/Statement.h>

#include <algorithm>
#include <cstring>
#include <optional>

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

// The saved query's rows, the ID and the name, read from table Data with the query's own name, and the two sort
// columns beside them: the order is made here, so neither the query's sort nor a join of it with the table is paid
// for (they take three times as long as the rows themselves).
const std::string kReferRows = std::string("SELECT ID, ") + kReferName + ", LAST_NAME, FIRST_NAME FROM Data";

QByteArray orderKey(CollationKeys& keys, const SQLite::Column& c, bool* isNull) {
    *isNull = c.isNull();
    if (*isNull)
        return {};
    return keys.keyOfUtf8(c.getText(), c.getBytes());
}

Entry entryFrom(SQLite::Statement& q, int first, CollationKeys& keys) {
    Entry e;
    e.id = q.getColumn(first).getInt64();
    const SQLite::Column name = q.getColumn(first + 1);
    const char* text = name.getText();
    e.name = QString::fromUtf8(text, name.getBytes());
    e.last = orderKey(keys, q.getColumn(first + 2), &e.lastNull);
    e.first = orderKey(keys, q.getColumn(first + 3), &e.firstNull);
    return e;
}

// The order of one column: null first, then the keys' bytes, unsigned, shorter first on a tie.
int compareColumn(bool nullA, const QByteArray& a, bool nullB, const QByteArray& b) {
    if (nullA || nullB)
        return int(nullB) - int(nullA);
    const qsizetype n = std::min(a.size(), b.size());
    const int c = n ? std::memcmp(a.constData(), b.constData(), static_cast<size_t>(n)) : 0;
    if (c != 0)
        return c;
    return a.size() < b.size() ? -1 : (a.size() > b.size() ? 1 : 0);
}

bool before(const Entry& a, const Entry& b) {
    if (const int c = compareColumn(a.lastNull, a.last, b.lastNull, b.last))
        return c < 0;
    if (const int c = compareColumn(a.firstNull, a.first, b.firstNull, b.first))
        return c < 0;
    return a.id < b.id;
}
} // namespace

ReferList::ReferList(QObject* parent) : QAbstractListModel(parent) {}

ReferList::~ReferList() = default;

void ReferList::reload(DataConnection& conn) {
    std::vector<Entry> rows;
    const Collation& collation = Collation::current();
    try {
        SQLite::Statement q(conn.db(), kReferRows);
        CollationKeys keys(collation);
        while (q.executeStep())
            rows.push_back(entryFrom(q, 0, keys));
    } catch (const std::exception& e) {
        throw toDataError(e, QStringLiteral("The referred-by list could not be read from %1").arg(conn.path()));
    }
    std::sort(rows.begin(), rows.end(), before);
    beginResetModel();
    m_collation = &collation;
    m_rows.swap(rows);
    m_entryOfId.clear();
    m_entryOfId.reserve(static_cast<qsizetype>(m_rows.size()));
    for (const Entry& e : m_rows)
        m_entryOfId.insert(e.id, e);
    endResetModel();
}

int ReferList::rowOfEntry(qint64 id) const {
    const auto found = m_entryOfId.constFind(id);
    if (found == m_entryOfId.constEnd())
        return -1;
    const auto at = std::lower_bound(m_rows.begin(), m_rows.end(), found.value(), before);
    return at != m_rows.end() && at->id == id ? static_cast<int>(at - m_rows.begin()) : -1;
}

void ReferList::personChanged(DataConnection& conn, qint64 id) {
    std::optional<Entry> fresh;
    try {
        SQLite::Statement q(conn.db(), kReferRows + " WHERE ID = ?");
        q.bind(1, static_cast<int64_t>(id));
        if (q.executeStep()) {
            CollationKeys keys(m_collation ? *m_collation : Collation::current());
            fresh = entryFrom(q, 0, keys);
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
    m_entryOfId.insert(id, e);
    if (r < 0) {
        const int p = static_cast<int>(std::lower_bound(m_rows.begin(), m_rows.end(), e, before) - m_rows.begin());
        beginInsertRows({}, p, p);
        m_rows.insert(m_rows.begin() + p, e);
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
        m_rows[p] = e;
        now = p;
    } else {
        const int p =
            static_cast<int>(std::lower_bound(m_rows.begin() + r + 1, m_rows.end(), e, before) - m_rows.begin());
        beginMoveRows({}, r, r, {}, p);
        std::rotate(m_rows.begin() + r, m_rows.begin() + r + 1, m_rows.begin() + p);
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
    m_entryOfId.remove(id);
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
