// SPDX-License-Identifier: GPL-3.0-or-later
#include "core/network/referral_graph.h"

#include "core/db/data_connection.h"

#include <SQLiteCpp/Database.h>
#include <SQLiteCpp/Statement.h>

#include <algorithm>

namespace {
QString text(const SQLite::Column& c) {
    return QString::fromUtf8(static_cast<const char*>(c.getBlob()), c.getBytes());
}
} // namespace

ReferralGraph::ReferralGraph(std::vector<Person> people) : m_people(std::move(people)) {
    std::stable_sort(m_people.begin(), m_people.end(), [](const Person& a, const Person& b) { return a.id < b.id; });
    m_people.erase(
        std::unique(m_people.begin(), m_people.end(), [](const Person& a, const Person& b) { return a.id == b.id; }),
        m_people.end());
    const size_t n = m_people.size();
    m_referrer.assign(n, -1);
    m_referred.assign(n, {});
    for (size_t i = 0; i < n; ++i) {
        const qint64 r = m_people[i].referrer;
        if (r == 0)
            continue;
        const int at = find(r);
        m_referrer[i] = at >= 0 ? at : -2;
        if (at >= 0)
            m_referred[static_cast<size_t>(at)].push_back(static_cast<int>(i));
    }
    for (std::vector<int>& list : m_referred) {
        std::sort(list.begin(), list.end(), [this](int a, int b) {
            const Person& pa = m_people[static_cast<size_t>(a)];
            const Person& pb = m_people[static_cast<size_t>(b)];
            return pa.key != pb.key ? pa.key < pb.key : pa.id < pb.id;
        });
    }
}

ReferralGraph ReferralGraph::load(const QString& dataFile) {
    std::vector<Person> people;
    try {
        DataConnection conn(dataFile, DataConnection::Mode::ReadOnly);
        SQLite::Statement q(conn.db(), "SELECT ID, REFERRED, FIRST_NAME, LAST_NAME, COMPANY FROM Data ORDER BY ID");
        while (q.executeStep()) {
            Person p;
            p.id = q.getColumn(0).getInt64();
            // A referral stored as text or a fraction by another tool names nobody the program knows.
            p.referrer = q.getColumn(1).isInteger() ? q.getColumn(1).getInt64() : 0;
            const QString first = text(q.getColumn(2)), last = text(q.getColumn(3)), company = text(q.getColumn(4));
            p.name = displayName(first, last, company);
            p.key = (last + QLatin1Char('\t') + first).toCaseFolded().toStdString();
            people.push_back(std::move(p));
        }
    } catch (const std::exception& e) {
        throw toDataError(e, QStringLiteral("The referrals could not be read from %1").arg(dataFile));
    }
    return ReferralGraph(std::move(people));
}

int ReferralGraph::find(qint64 id) const {
    const auto it =
        std::lower_bound(m_people.begin(), m_people.end(), id, [](const Person& p, qint64 v) { return p.id < v; });
    return it != m_people.end() && it->id == id ? static_cast<int>(it - m_people.begin()) : -1;
}

int ReferralGraph::referrerOf(int index) const {
    return m_referrer[static_cast<size_t>(index)];
}

const std::vector<int>& ReferralGraph::referredBy(int index) const {
    return m_referred[static_cast<size_t>(index)];
}

QString ReferralGraph::displayName(const QString& first, const QString& last, const QString& company) {
    const QString name = (first.trimmed() + QLatin1Char(' ') + last.trimmed()).trimmed();
    if (!name.isEmpty())
        return name;
    if (!company.trimmed().isEmpty())
        return company.trimmed();
    return QStringLiteral("(no name)");
}
