// SPDX-License-Identifier: GPL-3.0-or-later
#include "core/interchange/duplicate_rules.h"

#include "core/db/data_connection.h"
#include "core/text/folding.h"

#include <SQLiteCpp/Database.h>
#include <SQLiteCpp/Statement.h>

#include <algorithm>

namespace DuplicateRules {

// Decides whether two people are the same by comparing normalized keys built from name, mail and
// phone numbers. The index reads table Data once, then answers from memory: people are grouped by
// name key, and within a group a shared mail or phone number settles the match. Later changes
// reach it through put() and forget(), which keep the groups in step with the records held. Keys
// are compared exactly, so both sides must come from the same functions here.
QString nameForm(const QString& name) {
    return name.simplified().toCaseFolded();
}

// The separator keeps the boundary between the names: "Mary Ann" + "Lee" and "Mary" + "Ann Lee"
// give different keys. One name alone still makes a key; only two blank ones give the empty key.
QString nameKey(const QString& first, const QString& last) {
    const QString f = nameForm(first), l = nameForm(last);
    if (f.isEmpty() && l.isEmpty())
        return {};
    return f + QChar(0x1F) + l;
}

// "(555) 010-1234" becomes "5550101234". A country code stays in, so the same number written with
// and without it differs.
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

// Looser than nameKey(): accents and all spaces go, so "De La Cruz" equals "Delacruz". In return
// both names must be present.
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

Keys keysOf(const PersonRecord& p) {
    return {
        nameKey(p.text(Col::FIRST_NAME), p.text(Col::LAST_NAME)),
        mailKey(p.text(Col::E_MAIL)),
        {phoneDigits(p.text(Col::PHONE)), phoneDigits(p.text(Col::FAX_PHONE)), phoneDigits(p.text(Col::HOME_PHONE))}};
}

bool sameInformation(const Keys& a, const Keys& b) {
    if (!a.mail.isEmpty() && a.mail == b.mail)
        return true;
    // Numbers are compared across kinds, so one person's home phone may equal the other's fax.
    // Skipping an empty x also keeps two missing numbers from counting as equal.
    for (const QString& x : a.phones) {
        if (x.isEmpty())
            continue;
        for (const QString& y : b.phones)
            if (x == y)
                return true;
    }
    return false;
}

bool sameInformation(const PersonRecord& a, const PersonRecord& b) {
    return sameInformation(keysOf(a), keysOf(b));
}

Index::Index(DataConnection& conn) {
    try {
        SQLite::Statement q(conn.db(),
                            "SELECT ID, FIRST_NAME, LAST_NAME, E_MAIL, PHONE, FAX_PHONE, HOME_PHONE, PREFIX, "
                            "SUFFIX, COMPANY, ADDR, CITY, STATE, ZIP, TITLE, NOTES FROM Data ORDER BY ID");
        // Must stay in the order of the SELECT after ID: cols[i] is filled from result column i +
        // 1.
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
            Keys keys = keysOf(p);
            // Someone without a name is kept in m_people but not in m_byName, so match() cannot
            // find them.
            if (!keys.name.isEmpty())
                m_byName[keys.name].push_back(id);
            m_people.emplace(id, Known{std::move(p), std::move(keys)});
        }
    } catch (const std::exception& e) {
        throw toDataError(e, QStringLiteral("The people could not be read from %1").arg(conn.path()));
    }
}

std::optional<qint64> Index::match(const Keys& incoming) const {
    const auto it = m_byName.find(incoming.name);
    if (it == m_byName.end())
        return std::nullopt;
    for (qint64 id : *it)
        if (sameInformation(incoming, m_people.at(id).keys))
            return id;
    return std::nullopt;
}

const PersonRecord* Index::person(qint64 id) const {
    const auto it = m_people.find(id);
    return it == m_people.end() ? nullptr : &it->second.record;
}

// Only the name entry goes; the record stays available through person().
void Index::forget(qint64 id, const QString& key) {
    const auto it = m_byName.find(key);
    if (it == m_byName.end())
        return;
    std::erase(*it, id);
    if (it->empty())
        m_byName.erase(it);
}

void Index::put(qint64 id, const PersonRecord& values, ColumnMask columns, const Keys& keys) {
    auto [it, added] = m_people.try_emplace(id);
    Known& known = it->second;
    PersonRecord& p = known.record;
    // A copy, because known.keys is overwritten below while the old key is still needed to leave
    // its group.
    const QString before = added ? QString() : known.keys.name;
    if (added)
        p[Col::ID] = id;
    bool others = false; // values outside the mask, which the person does not take
    for (int c = 0; c < kColumnCount; ++c) {
        const Col col = static_cast<Col>(c);
        if (col == Col::ID || col == Col::REFERRED)
            continue;
        if (columns & columnBit(col))
            p[col] = values[col];
        else
            others = others || !values[col].isNull();
    }
    // The caller's keys fit only a new person who took every value given; otherwise they are
    // rebuilt from the merged record.
    known.keys = added && !others ? keys : keysOf(p);
    const QString& key = known.keys.name;
    // The group is unchanged, and match() reads new mail and phone keys from m_people.
    if (!added && key == before)
        return;
    if (!before.isEmpty())
        forget(id, before);
    if (key.isEmpty())
        return;
    // In ID order, as match() takes the first.
    std::vector<qint64>& ids = m_byName[key];
    // Putting 5 into {3, 9} gives {3, 5, 9}.
    ids.insert(std::lower_bound(ids.begin(), ids.end(), id), id);
}

} // namespace DuplicateRules
