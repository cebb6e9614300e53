// SPDX-License-Identifier: GPL-3.0-or-later
#include "core/search/keyword_query.h"

#include "core/db/pattern_match.h"
#include "core/search/people_index.h"
#include "core/search/run_search.h"
#include "core/text/collation.h"

#include <algorithm>

std::vector<qint64> keywordKeys(PeopleIndex& index, const QString& f, LikePattern::Letters letters) {
    index.catchUp();
    const bool plain = letters == LikePattern::Letters::IgnoreAccentsAndCase;
    if (plain)
        index.makePlain();
    const LikePattern like(f, letters);
    const std::vector<PeopleIndex::Person>& people = index.people();
    const auto matches = [&](int i) {
        const PeopleIndex::Person& p = people[static_cast<size_t>(i)];
        for (int c = 0; c < Searched::kCount; ++c) {
            if (p.isNull(c))
                continue;
            if (plain) {
                const std::u16string_view t = index.plain(i, c);
                if (like.matchesFolded(QStringView(t.data(), static_cast<qsizetype>(t.size()))))
                    return true;
            } else if (like.matches(index.text(p, c))) {
                return true;
            }
        }
        return false;
    };

    std::vector<qint64> keys;
    const LikePattern::LiteralRuns literals = like.literalRuns();
    if (literals.runs.empty()) {
        for (int i : index.personOrder())
            if (matches(i))
                keys.push_back(people[static_cast<size_t>(i)].id);
        return keys;
    }

    // The longest run is the rarest as a rule; every match holds it.
    const QString& run = *std::max_element(literals.runs.begin(), literals.runs.end(),
                                           [](const QString& a, const QString& b) { return a.size() < b.size(); });
    const RunSearch search(std::u16string_view(reinterpret_cast<const char16_t*>(run.utf16()), run.size()));
    // A keyword the way the main window asks for it, "*word*" with nothing but plain characters between: a
    // person whose folded texts hold the word within one column matches, with nothing more to test. (A hit never
    // spans two columns: the separator between them is no character of the word.)
    const QString pattern = foldedForPattern(f, letters);
    const bool runIsPattern = literals.runs.size() == 1 && !literals.anchored && pattern.size() == run.size() + 2 &&
                              pattern.startsWith(QLatin1Char('*')) && pattern.endsWith(QLatin1Char('*')) &&
                              !run.contains(QChar(PeopleIndex::kSeparator));
    const std::u16string_view all = plain ? index.plainAll() : index.foldedAll();
    std::vector<int> found;
    for (size_t from = 0;;) {
        const size_t hit = search.find(all, from);
        if (hit == std::u16string_view::npos)
            break;
        const int i = plain ? index.personAtPlain(static_cast<qint64>(hit)) : index.personAt(static_cast<qint64>(hit));
        const PeopleIndex::Person& p = people[static_cast<size_t>(i)];
        if (p.alive && (runIsPattern || matches(i)))
            found.push_back(i);
        // One look per person: on to the texts of the next one.
        from = static_cast<size_t>(plain ? index.plainEnd(i) : p.start + p.at[Searched::kCount]);
    }

    if (found.size() > people.size() / 8) {
        // Many found: picking them out of the kept order is cheaper than sorting them.
        std::vector<bool> isFound(people.size());
        for (int i : found)
            isFound[static_cast<size_t>(i)] = true;
        for (int i : index.personOrder())
            if (isFound[static_cast<size_t>(i)])
                keys.push_back(people[static_cast<size_t>(i)].id);
        return keys;
    }
    std::sort(found.begin(), found.end(), [&](int a, int b) { return comparePersonOrder(index, a, b) < 0; });
    keys.reserve(found.size());
    for (int i : found)
        keys.push_back(people[static_cast<size_t>(i)].id);
    return keys;
}

std::vector<qint64> columnMatches(PeopleIndex& index, int searchedColumn, const QString& pattern) {
    index.catchUp();
    const LikePattern like(pattern);
    const LikePattern::LiteralRuns literals = like.literalRuns();
    const QString start = literals.anchored ? literals.runs.front() : QString();
    const std::u16string_view lead(reinterpret_cast<const char16_t*>(start.utf16()), start.size());
    std::vector<qint64> ids;
    for (const PeopleIndex::Person& p : index.people()) {
        if (!p.alive || p.isNull(searchedColumn))
            continue;
        if (index.folded(p, searchedColumn).substr(0, lead.size()) == lead &&
            like.matches(index.text(p, searchedColumn)))
            ids.push_back(p.id);
    }
    return ids;
}

std::vector<qint64> initialMatches(PeopleIndex& index, QChar letter) {
    const Collation& collation = Collation::current();
    if (collation.isFileOrder())
        return columnMatches(index, Searched::LAST_NAME, QString(letter) + QLatin1Char('*'));
    index.catchUp();
    // The names filed under a letter are those whose keys lie in its range: the keys kept with the copy are
    // compared, and only names past the locale's last initial are asked one by one.
    const Collation::KeyRange range = collation.initialKeys(letter);
    std::vector<qint64> ids;
    if (range.from.isEmpty())
        return ids;
    const auto before = [](const QByteArray& a, const QByteArray& b) { return compareKeyBytes(a, b) < 0; };
    const std::vector<PeopleIndex::Person>& people = index.people();
    for (size_t i = 0; i < people.size(); ++i) {
        const PeopleIndex::Person& p = people[i];
        const OrderKey& last = index.keys(static_cast<int>(i)).last;
        if (!p.alive || last.kind != OrderKey::Text || before(last.bytes, range.from))
            continue;
        if (range.to.isEmpty() ? collation.beginsWithLetter(index.text(p, Searched::LAST_NAME), letter)
                               : before(last.bytes, range.to))
            ids.push_back(p.id);
    }
    return ids;
}

std::vector<qint64> allPeopleKeys(PeopleIndex& index) {
    index.catchUp();
    std::vector<qint64> keys;
    keys.reserve(static_cast<size_t>(index.liveCount()));
    for (int i : index.personOrder())
        keys.push_back(index.people()[static_cast<size_t>(i)].id);
    return keys;
}
