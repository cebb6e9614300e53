// SPDX-License-Identifier: GPL-3.0-or-later
#include "core/duplicates/duplicate_finder.h"

#include "core/db/data_connection.h"
#include "core/interchange/duplicate_rules.h"

#include <SQLiteCpp/Database.h>
#include <SQLiteCpp/Statement.h>

#include <QHash>
#include <QStringList>

#include <algorithm>

namespace DuplicateFinder {

namespace {
QString shownName(const PersonRecord& p) {
    return (p.text(Col::FIRST_NAME).trimmed() + QLatin1Char(' ') + p.text(Col::LAST_NAME).trimmed()).trimmed();
}

// Every key of one kind and the people (indexes into the list) who have it.
using Groups = QHash<QString, std::vector<int>>;

void addKey(Groups& groups, const QString& key, int person) {
    if (key.isEmpty())
        return;
    std::vector<int>& members = groups[key];
    // The same number twice in one person (home and office alike) is one key of that person.
    if (members.empty() || members.back() != person)
        members.push_back(person);
}
} // namespace

std::vector<DuplicatePair> pairsAmong(const std::vector<PersonRecord>& people) {
    Groups byName, byPhone, byMail;
    for (int i = 0; i < int(people.size()); ++i) {
        const PersonRecord& p = people[i];
        addKey(byName, DuplicateRules::foldedNameKey(p.text(Col::FIRST_NAME), p.text(Col::LAST_NAME)), i);
        for (Col c : {Col::PHONE, Col::FAX_PHONE, Col::HOME_PHONE}) {
            const QString digits = DuplicateRules::phoneDigits(p.text(c));
            if (digits.size() >= kMinPhoneDigits)
                addKey(byPhone, digits, i);
        }
        addKey(byMail, DuplicateRules::mailKey(p.text(Col::E_MAIL)), i);
    }

    std::vector<DuplicatePair> pairs;
    QHash<QPair<qint64, qint64>, int> seen; // the pair of IDs, its place in pairs
    const auto pairUp = [&](const Groups& groups, DuplicatePair::Reason reason) {
        for (const std::vector<int>& members : groups) {
            if (members.size() < 2 || int(members.size()) > kCrowd)
                continue;
            for (size_t a = 0; a < members.size(); ++a)
                for (size_t b = a + 1; b < members.size(); ++b) {
                    const PersonRecord* x = &people[members[a]];
                    const PersonRecord* y = &people[members[b]];
                    if (x->id() > y->id())
                        std::swap(x, y);
                    const QPair<qint64, qint64> key(x->id(), y->id());
                    if (const auto it = seen.constFind(key); it != seen.constEnd()) {
                        pairs[*it].reasons |= reason;
                        continue;
                    }
                    seen.insert(key, int(pairs.size()));
                    pairs.push_back({x->id(), y->id(), unsigned(reason), shownName(*x), shownName(*y)});
                }
        }
    };
    pairUp(byName, DuplicatePair::SameName);
    pairUp(byPhone, DuplicatePair::SamePhone);
    pairUp(byMail, DuplicatePair::SameMail);

    // In the order of the left person's name, as a user looks for it.
    QHash<qint64, QString> order;
    for (const PersonRecord& p : people)
        order.insert(
            p.id(),
            (p.text(Col::LAST_NAME).trimmed() + QChar(0x1F) + p.text(Col::FIRST_NAME).trimmed()).toCaseFolded());
    std::sort(pairs.begin(), pairs.end(), [&](const DuplicatePair& a, const DuplicatePair& b) {
        const QString &ka = order[a.left], &kb = order[b.left];
        if (ka != kb)
            return ka < kb;
        return a.left != b.left ? a.left < b.left : a.right < b.right;
    });
    return pairs;
}

std::vector<DuplicatePair> find(DataConnection& conn) {
    std::vector<PersonRecord> people;
    try {
        SQLite::Statement q(conn.db(),
                            "SELECT ID, FIRST_NAME, LAST_NAME, PHONE, FAX_PHONE, HOME_PHONE, E_MAIL FROM Data");
        const Col cols[] = {Col::FIRST_NAME, Col::LAST_NAME, Col::PHONE, Col::FAX_PHONE, Col::HOME_PHONE, Col::E_MAIL};
        while (q.executeStep()) {
            PersonRecord& p = people.emplace_back();
            p[Col::ID] = static_cast<qint64>(q.getColumn(0).getInt64());
            for (int i = 0; i < int(std::size(cols)); ++i) {
                const SQLite::Column c = q.getColumn(i + 1);
                if (!c.isNull())
                    p[cols[i]] = QString::fromUtf8(c.getText(""), c.getBytes());
            }
        }
    } catch (const std::exception& e) {
        throw toDataError(e, QStringLiteral("The people could not be read from %1").arg(conn.path()));
    }
    return pairsAmong(people);
}

QString reasonText(unsigned reasons) {
    QStringList words;
    if (reasons & DuplicatePair::SameName)
        words << QStringLiteral("same name");
    if (reasons & DuplicatePair::SamePhone)
        words << QStringLiteral("same telephone");
    if (reasons & DuplicatePair::SameMail)
        words << QStringLiteral("same e-mail");
    return words.join(QStringLiteral(", "));
}

} // namespace DuplicateFinder
