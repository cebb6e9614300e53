// SPDX-License-Identifier: GPL-3.0-or-later
#include "core/search/finder_query.h"

#include "core/db/pattern_match.h"
#include "core/search/people_index.h"

#include <string_view>

namespace {
constexpr int kFinderColumns[] = {Searched::FIRST_NAME, Searched::LAST_NAME, Searched::COMPANY, Searched::PHONE};

} // namespace

QString finderText(const PeopleIndex& index, int copy) {
    const PeopleIndex::Person& p = index.people()[static_cast<size_t>(copy)];
    const QStringView last = index.text(p, Searched::LAST_NAME), first = index.text(p, Searched::FIRST_NAME),
                      company = index.text(p, Searched::COMPANY);
    QString out;
    out.reserve(last.size() + first.size() + company.size() + 5);
    out.append(last).append(QLatin1String(", ")).append(first).append(QLatin1String(" : ")).append(company);
    return out;
}

std::vector<FinderHit> finderHits(PeopleIndex& index, const QString& P) {
    index.catchUp();
    const std::vector<PeopleIndex::Person>& people = index.people();
    const std::vector<int>& order = index.finderOrder();
    std::vector<FinderHit> rows;

    const bool everybody = !P.isEmpty() && P.count(QLatin1Char('*')) == P.size();
    const LikePattern like(P + QLatin1Char('*'));
    const LikePattern::LiteralRuns literals = like.literalRuns();
    // A pattern that starts with plain characters only matches a column that starts with them, folded.
    const std::u16string_view start =
        literals.anchored ? std::u16string_view(reinterpret_cast<const char16_t*>(literals.runs.front().utf16()),
                                                literals.runs.front().size())
                          : std::u16string_view();
    // The copy's folded texts are folded as the pattern folds letter case: for a pattern that is its first run
    // and a * (the search text as typed, mostly), a column that starts with the run matches, and the pattern
    // itself need not be tried.
    const bool startDecides = literals.anchored && like.isPrefix();
    const auto matches = [&](const PeopleIndex::Person& p) {
        for (int c : kFinderColumns) {
            if (p.isNull(c))
                continue;
            const std::u16string_view folded = index.folded(p, c);
            if (!start.empty() && (folded.empty() || folded.front() != start.front()))
                continue;
            if (folded.substr(0, start.size()) == start && (startDecides || like.matches(index.text(p, c))))
                return true;
        }
        return false;
    };
    // The people are tested in the order their texts lie in memory, which reads it once from end to end, and
    // listed in the window's order afterwards.
    std::vector<bool> hit(people.size(), everybody);
    size_t hits = 0;
    if (!everybody) {
        for (size_t i = 0; i < people.size(); ++i)
            if (people[i].alive && matches(people[i])) {
                hit[i] = true;
                ++hits;
            }
    }
    rows.reserve(everybody ? order.size() : hits);
    for (int i : order)
        if (hit[static_cast<size_t>(i)])
            rows.push_back({people[static_cast<size_t>(i)].id, i});
    return rows;
}

std::vector<FinderRow> finderRows(PeopleIndex& index, const QString& P) {
    std::vector<FinderRow> rows;
    for (const FinderHit& hit : finderHits(index, P))
        rows.push_back({hit.id, finderText(index, hit.copy)});
    return rows;
}
