// SPDX-License-Identifier: GPL-3.0-or-later
#include "core/duplicates/duplicate_finder.h"

#include "core/db/data_connection.h"
#include "core/interchange/duplicate_rules.h"
#include "core/text/collation.h"

#include <SQLiteCpp/Database.h>
#include <SQLiteCpp/Statement.h>

#include <QHash>
#include <QStringList>

#include <algorithm>
#include <array>
#include <optional>
#include <utility>

namespace DuplicateFinder {

namespace {
// What the finder reads of a person.
struct Keyed {
    qint64 id = 0;
    QString first, last;
    std::array<QString, 3> phones;
    QString mail;
};

// Each key and the people who have it, as chains of entries (no list of its own for each of the many keys that
// only one person has).
class Groups {
public:
    explicit Groups(qsizetype people) {
        m_head.reserve(people);
        m_entries.reserve(people);
    }
    void add(const QString& key, int person) {
        if (key.isEmpty())
            return;
        int& head = m_head[key]; // the newest entry + 1; 0 for a new key
        // The same number twice in one person (home and office alike) is one key of that person.
        if (head && m_entries[head - 1].person == person)
            return;
        m_entries.push_back({person, head - 1});
        head = int(m_entries.size());
    }
    // Calls pairUp(members) for each key that two people up to kCrowd share.
    template <class F> void eachGroup(F pairUp) const {
        std::vector<int> members;
        for (const int head : m_head) {
            if (m_entries[head - 1].next < 0)
                continue;
            members.clear();
            for (int e = head - 1; e >= 0 && int(members.size()) <= kCrowd; e = m_entries[e].next)
                members.push_back(m_entries[e].person);
            if (int(members.size()) <= kCrowd)
                pairUp(members);
        }
    }

private:
    struct Entry {
        int person;
        int next; // the entry of the same key added before, -1 for none
    };
    QHash<QString, int> m_head;
    std::vector<Entry> m_entries;
};

QString shownName(const Keyed& p) {
    return (p.first.trimmed() + QLatin1Char(' ') + p.last.trimmed()).trimmed();
}

std::vector<DuplicatePair> pairsOf(const std::vector<Keyed>& people) {
    const qsizetype n = qsizetype(people.size());
    Groups byName(n), byPhone(n), byMail(n);
    for (int i = 0; i < int(n); ++i) {
        const Keyed& p = people[i];
        byName.add(DuplicateRules::foldedNameKey(p.first, p.last), i);
        for (const QString& phone : p.phones) {
            const QString digits = DuplicateRules::phoneDigits(phone);
            if (digits.size() >= kMinPhoneDigits)
                byPhone.add(digits, i);
        }
        byMail.add(DuplicateRules::mailKey(p.mail), i);
    }

    struct Found {
        int left, right; // indexes into people, the smaller ID on the left
        unsigned reasons;
    };
    std::vector<Found> found;
    QHash<QPair<int, int>, int> seen; // the pair, its place in found
    const auto pairUp = [&](DuplicatePair::Reason reason) {
        return [&, reason](const std::vector<int>& members) {
            for (size_t a = 0; a < members.size(); ++a)
                for (size_t b = a + 1; b < members.size(); ++b) {
                    int x = members[a], y = members[b];
                    if (people[x].id > people[y].id)
                        std::swap(x, y);
                    int& at = seen[qMakePair(x, y)]; // its place + 1; 0 when new
                    if (at) {
                        found[at - 1].reasons |= reason;
                        continue;
                    }
                    found.push_back({x, y, unsigned(reason)});
                    at = int(found.size());
                }
        };
    };
    byName.eachGroup(pairUp(DuplicatePair::SameName));
    byPhone.eachGroup(pairUp(DuplicatePair::SamePhone));
    byMail.eachGroup(pairUp(DuplicatePair::SameMail));

    // In the order of the left person's last and first name in the user's language, as a user looks for it; each
    // left person's keys made once.
    const Collation& collation = Collation::current();
    std::vector<std::optional<std::pair<QByteArray, QByteArray>>> order(people.size());
    const auto key = [&](int i) -> const std::pair<QByteArray, QByteArray>& {
        auto& k = order[i];
        if (!k)
            k.emplace(collation.key(people[i].last.trimmed()), collation.key(people[i].first.trimmed()));
        return *k;
    };
    std::sort(found.begin(), found.end(), [&](const Found& a, const Found& b) {
        if (a.left != b.left) {
            const auto &ka = key(a.left), &kb = key(b.left);
            if (ka != kb)
                return ka < kb;
            return people[a.left].id < people[b.left].id;
        }
        return people[a.right].id < people[b.right].id;
    });
    std::vector<DuplicatePair> pairs;
    pairs.reserve(found.size());
    for (const Found& f : found)
        pairs.push_back(
            {people[f.left].id, people[f.right].id, f.reasons, shownName(people[f.left]), shownName(people[f.right])});
    return pairs;
}
} // namespace

std::vector<DuplicatePair> pairsAmong(const std::vector<PersonRecord>& people) {
    std::vector<Keyed> keyed;
    keyed.reserve(people.size());
    for (const PersonRecord& p : people)
        keyed.push_back({p.id(),
                         p.text(Col::FIRST_NAME),
                         p.text(Col::LAST_NAME),
                         {p.text(Col::PHONE), p.text(Col::FAX_PHONE), p.text(Col::HOME_PHONE)},
                         p.text(Col::E_MAIL)});
    return pairsOf(keyed);
}

std::vector<DuplicatePair> find(DataConnection& conn) {
    std::vector<Keyed> people;
    try {
        SQLite::Statement q(conn.db(),
                            "SELECT ID, FIRST_NAME, LAST_NAME, PHONE, FAX_PHONE, HOME_PHONE, E_MAIL FROM Data");
        const auto text = [&](int i) {
            const SQLite::Column c = q.getColumn(i);
            return c.isNull() ? QString() : QString::fromUtf8(c.getText(""), c.getBytes());
        };
        while (q.executeStep())
            people.push_back({q.getColumn(0).getInt64(), text(1), text(2), {text(3), text(4), text(5)}, text(6)});
    } catch (const std::exception& e) {
        throw toDataError(e, QStringLiteral("The people could not be read from %1").arg(conn.path()));
    }
    return pairsOf(people);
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
