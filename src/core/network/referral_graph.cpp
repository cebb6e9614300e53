// SPDX-License-Identifier: GPL-3.0-or-later
#include "core/network/referral_graph.h"

#include "core/db/data_connection.h"

#include <SQLiteCpp/Database.h>
#include <SQLiteCpp/Statement.h>

#include <algorithm>

namespace {
std::string bytes(const SQLite::Column& c) {
    return std::string(static_cast<const char*>(c.getBlob()), static_cast<size_t>(c.getBytes()));
}

QString text(const std::string& s) {
    return QString::fromUtf8(s.data(), static_cast<qsizetype>(s.size()));
}

// Last and first name with letter case ignored, as UTF-8 (whose byte order is the order of the characters):
// names in plain ASCII, most of them, are folded byte by byte; any other through Qt's case folding.
std::string foldedKey(const std::string& last, const std::string& first) {
    std::string key = last + '\t' + first;
    if (std::all_of(key.begin(), key.end(), [](char c) { return static_cast<unsigned char>(c) < 0x80; })) {
        for (char& c : key)
            if (c >= 'A' && c <= 'Z')
                c = static_cast<char>(c - 'A' + 'a');
        return key;
    }
    return text(key).toCaseFolded().toStdString();
}
} // namespace

ReferralGraph::ReferralGraph(std::vector<Person> people) : m_people(std::move(people)) {
    if (!std::is_sorted(m_people.begin(), m_people.end(), [](const Person& a, const Person& b) { return a.id < b.id; }))
        std::stable_sort(m_people.begin(), m_people.end(),
                         [](const Person& a, const Person& b) { return a.id < b.id; });
    m_people.erase(
        std::unique(m_people.begin(), m_people.end(), [](const Person& a, const Person& b) { return a.id == b.id; }),
        m_people.end());
    const size_t n = m_people.size();
    m_referrer.assign(n, -1);
    m_referred.assign(n, {});
    m_ordered.assign(n, 0);
    for (size_t i = 0; i < n; ++i) {
        const qint64 r = m_people[i].referrer;
        if (r == 0)
            continue;
        const int at = find(r);
        m_referrer[i] = at >= 0 ? at : -2;
        if (at >= 0)
            m_referred[static_cast<size_t>(at)].push_back(static_cast<int>(i));
    }
}

ReferralGraph ReferralGraph::load(const QString& dataFile) {
    return read(dataFile, nullptr);
}

ReferralGraph ReferralGraph::load(const QString& dataFile, qint64 around) {
    return read(dataFile, &around);
}

ReferralGraph ReferralGraph::read(const QString& dataFile, const qint64* around) {
    std::vector<Person> people;
    try {
        DataConnection conn(dataFile, DataConnection::Mode::ReadOnly);
        // The file mapped into memory is read without a copy of every page; the table in its own order (by ID,
        // as a rowid table is stored), not through the index on ID. One read transaction for the whole, so the
        // names read after it see the same state of the file.
        conn.db().exec("PRAGMA mmap_size = 1073741824");
        conn.db().exec("BEGIN");
        SQLite::Statement q(conn.db(), around ? "SELECT ID, REFERRED FROM Data NOT INDEXED"
                                              : "SELECT ID, REFERRED, FIRST_NAME, LAST_NAME, COMPANY FROM Data "
                                                "NOT INDEXED");
        while (q.executeStep()) {
            Person p;
            p.id = q.getColumn(0).getInt64();
            // A referral stored as text or a fraction by another tool names nobody the program knows.
            p.referrer = q.getColumn(1).isInteger() ? q.getColumn(1).getInt64() : 0;
            if (!around) {
                p.first = bytes(q.getColumn(2));
                p.last = bytes(q.getColumn(3));
                p.company = bytes(q.getColumn(4));
            }
            people.push_back(std::move(p));
        }
        ReferralGraph graph(std::move(people));
        if (around) {
            // Reading the names of all people costs more than the referrals themselves: only those around the
            // person are read. A few of many through the table's own key, their IDs bound as one list (a JSON
            // array) that SQLite looks up in ID order; a look-up costs about two rows of a scan, so where they
            // are half the file or more, the table is read again in its own order.
            const std::vector<int> wanted = graph.around(graph.find(*around));
            std::vector<char> named(graph.m_people.size(), 0);
            std::string ids = "[";
            for (int i : wanted) {
                named[static_cast<size_t>(i)] = 1;
                ids += std::to_string(graph.m_people[static_cast<size_t>(i)].id) + ',';
            }
            ids.back() = ']';
            const bool scan = wanted.size() * 2 >= graph.m_people.size();
            SQLite::Statement n(conn.db(), scan ? "SELECT ID, FIRST_NAME, LAST_NAME, COMPANY FROM Data NOT INDEXED"
                                                : "SELECT ID, FIRST_NAME, LAST_NAME, COMPANY FROM Data WHERE ID IN "
                                                  "(SELECT value FROM json_each(?1))");
            if (!scan)
                n.bind(1, ids);
            while (!wanted.empty() && n.executeStep()) {
                const int at = graph.find(n.getColumn(0).getInt64());
                if (at < 0 || !named[static_cast<size_t>(at)])
                    continue;
                Person& p = graph.m_people[static_cast<size_t>(at)];
                p.first = bytes(n.getColumn(1));
                p.last = bytes(n.getColumn(2));
                p.company = bytes(n.getColumn(3));
            }
        }
        conn.db().exec("COMMIT");
        return graph;
    } catch (const std::exception& e) {
        throw toDataError(e, QStringLiteral("The referrals could not be read from %1").arg(dataFile));
    }
}

std::vector<int> ReferralGraph::around(int index) const {
    std::vector<int> found;
    if (index < 0)
        return found;
    std::vector<char> seen(m_people.size(), 0);
    auto take = [&](int i) {
        if (seen[static_cast<size_t>(i)])
            return false;
        seen[static_cast<size_t>(i)] = 1;
        found.push_back(i);
        return true;
    };
    take(index);
    for (size_t at = 0; at < found.size(); ++at)
        for (int child : m_referred[static_cast<size_t>(found[at])])
            take(child);
    // Up to the top, or to someone met already: a chain round a cycle runs through people below the person.
    for (int up = m_referrer[static_cast<size_t>(index)]; up >= 0 && take(up); up = m_referrer[static_cast<size_t>(up)])
        ;
    return found;
}

int ReferralGraph::find(qint64 id) const {
    const auto it =
        std::lower_bound(m_people.begin(), m_people.end(), id, [](const Person& p, qint64 v) { return p.id < v; });
    return it != m_people.end() && it->id == id ? static_cast<int>(it - m_people.begin()) : -1;
}

QString ReferralGraph::name(int index) const {
    const Person& p = at(index);
    return displayName(text(p.first), text(p.last), text(p.company));
}

int ReferralGraph::referrerOf(int index) const {
    return m_referrer[static_cast<size_t>(index)];
}

const std::vector<int>& ReferralGraph::referredBy(int index) const {
    std::vector<int>& list = m_referred[static_cast<size_t>(index)];
    if (!m_ordered[static_cast<size_t>(index)] && list.size() > 1) {
        std::vector<std::pair<std::string, int>> keyed;
        keyed.reserve(list.size());
        for (int i : list) {
            const Person& p = at(i);
            keyed.emplace_back(foldedKey(p.last, p.first), i);
        }
        std::sort(keyed.begin(), keyed.end(), [this](const auto& a, const auto& b) {
            return a.first != b.first ? a.first < b.first : at(a.second).id < at(b.second).id;
        });
        for (size_t k = 0; k < keyed.size(); ++k)
            list[k] = keyed[k].second;
    }
    m_ordered[static_cast<size_t>(index)] = 1;
    return list;
}

QString ReferralGraph::displayName(const QString& first, const QString& last, const QString& company) {
    const QString name = (first.trimmed() + QLatin1Char(' ') + last.trimmed()).trimmed();
    if (!name.isEmpty())
        return name;
    if (!company.trimmed().isEmpty())
        return company.trimmed();
    return QStringLiteral("(no name)");
}
