// SPDX-License-Identifier: GPL-3.0-or-later
#include "core/interchange/duplicate_rules.h"

#include "core/db/data_connection.h"
#include "core/text/folding.h"

#include <SQLiteCpp/Database.h>
#include <SQLiteCpp/Statement.h>

namespace DuplicateRules {

QString nameKey(const QString& first, const QString& last) {
    const QString f = first.simplified().toCaseFolded(), l = last.simplified().toCaseFolded();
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

} // namespace DuplicateRules
