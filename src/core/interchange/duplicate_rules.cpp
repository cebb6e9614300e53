// SPDX-License-Identifier: GPL-3.0-or-later
#include "core/interchange/duplicate_rules.h"

#include "core/db/data_connection.h"
#include "core/text/folding.h"

#include <SQLiteCpp/Database.h>
#include <SQLiteCpp/Statement.h>

#include <algorithm>

namespace DuplicateRules {

QString nameForm(const QString& name) {
    return name.simplified().toCaseFolded();
}

QString nameKey(const QString& first, const QString& last) {
    const QString f = nameForm(first), l = nameForm(last);
    if (f.isEmpty() && l.isEmpty())
        return {};
    return f + QChar(0x1F) + l;
}

QString phoneDigits(const QString& phone) {
    QString d;
    for (QChar c : phone)
        if (c.isDigit())
            d += c;
    return d;
}

QString mailKey(const QString& mail) {
    return mail.trimmed().toCaseFolded();
}

QString foldedNameKey(const QString& first, const QString& last) {
    const auto folded = [](const QString& name) {
        QString s = foldAccentsAndCase(name);
        s.removeIf([](QChar c) { return c.isSpace(); });
        return s;
    };
    const QString f = folded(first), l = folded(last);
    if (f.isEmpty() || l.isEmpty())
        return {};
    return f + QChar(0x1F) + l;
}

bool sameInformation(const PersonRecord& a, const PersonRecord& b) {
    const QString mail = mailKey(a.text(Col::E_MAIL));
    if (!mail.isEmpty() && mail == mailKey(b.text(Col::E_MAIL)))
        return true;
    for (Col x : {Col::PHONE, Col::FAX_PHONE, Col::HOME_PHONE}) {
        const QString dx = phoneDigits(a.text(x));
        if (dx.isEmpty())
            continue;
        for (Col y : {Col::PHONE, Col::FAX_PHONE, Col::HOME_PHONE})
            if (dx == phoneDigits(b.text(y)))
                return true;
    }
    return false;
}

Index::Index(DataConnection& conn) {
    try {
        SQLite::Statement q(conn.db(),
                            "SELECT ID, FIRST_NAME, LAST_NAME, E_MAIL, PHONE, FAX_PHONE, HOME_PHONE, PREFIX, "
                            "SUFFIX, COMPANY, ADDR, CITY, STATE, ZIP, TITLE, NOTES FROM Data ORDER BY ID");
        const Col cols[] = {Col::FIRST_NAME, Col::LAST_NAME, Col::E_MAIL, Col::PHONE,   Col::FAX_PHONE,
                            Col::HOME_PHONE, Col::PREFIX,    Col::SUFFIX, Col::COMPANY, Col::ADDR,
                            Col::CITY,       Col::STATE,     Col::ZIP,    Col::TITLE,   Col::NOTES};
        while (q.executeStep()) {
            const qint64 id = q.getColumn(0).getInt64();
            PersonRecord p;
            p[Col::ID] = id;
            for (int i = 0; i < int(std::size(cols)); ++i) {
                const SQLite::Column c = q.getColumn(i + 1);
                if (!c.isNull())
                    p[cols[i]] = QString::fromUtf8(c.getText(""), c.getBytes());
            }
            const QString key = nameKey(p.text(Col::FIRST_NAME), p.text(Col::LAST_NAME));
            if (!key.isEmpty())
                m_byName[key].push_back(id);
            m_people.emplace(id, std::move(p));
        }
    } catch (const std::exception& e) {
        throw toDataError(e, QStringLiteral("The people could not be read from %1").arg(conn.path()));
    }
}

std::optional<qint64> Index::match(const PersonRecord& incoming) const {
    const auto it = m_byName.find(nameKey(incoming.text(Col::FIRST_NAME), incoming.text(Col::LAST_NAME)));
    if (it == m_byName.end())
        return std::nullopt;
    for (qint64 id : *it)
        if (sameInformation(incoming, m_people.at(id)))
            return id;
    return std::nullopt;
}

const PersonRecord* Index::person(qint64 id) const {
    const auto it = m_people.find(id);
    return it == m_people.end() ? nullptr : &it->second;
}

void Index::forget(qint64 id, const QString& key) {
    const auto it = m_byName.find(key);
    if (it == m_byName.end())
        return;
    std::erase(*it, id);
    if (it->empty())
        m_byName.erase(it);
}

void Index::put(qint64 id, const PersonRecord& values, ColumnMask columns) {
    auto [it, added] = m_people.try_emplace(id);
    PersonRecord& p = it->second;
    const QString before = added ? QString() : nameKey(p.text(Col::FIRST_NAME), p.text(Col::LAST_NAME));
    if (added)
        p[Col::ID] = id;
    for (int c = 0; c < kColumnCount; ++c) {
        const Col col = static_cast<Col>(c);
        if (col != Col::ID && col != Col::REFERRED && (columns & columnBit(col)))
            p[col] = values[col];
    }
    const QString key = nameKey(p.text(Col::FIRST_NAME), p.text(Col::LAST_NAME));
    if (!added && key == before)
        return;
    if (!before.isEmpty())
        forget(id, before);
    if (key.isEmpty())
        return;
    // In ID order, as match() takes the first.
    std::vector<qint64>& ids = m_byName[key];
    ids.insert(std::lower_bound(ids.begin(), ids.end(), id), id);
}

} // namespace DuplicateRules
