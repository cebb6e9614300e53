// SPDX-License-Identifier: GPL-3.0-or-later
#include "core/network/referral_chain.h"

#include "core/network/referral_graph.h"

#include <unordered_map>

#include <QStringList>

// Follows referrerOf upward from the person, noting each one's position so that a repeat stops the
// walk; text then joins the names and marks how it ended.
ReferralChain chainUp(const ReferralGraph& graph, int person) {
    ReferralChain chain;
    std::unordered_map<int, int> place; // graph index -> position in the chain
    for (int at = person; at >= 0;) {
        if (const auto seen = place.find(at); seen != place.end()) {
            chain.end = ReferralChain::End::Cycle;
            chain.cycleTo = seen->second;
            return chain;
        }
        // Taken before the push, the size is the index this person gets.
        place.emplace(at, static_cast<int>(chain.people.size()));
        chain.people.push_back(at);
        const int up = graph.referrerOf(at);
        // Both -2 and -1 (nobody) end the loop; -1 leaves end at Root.
        if (up == -2)
            chain.end = ReferralChain::End::Removed;
        at = up;
    }
    return chain;
}

QString ReferralChain::text(const ReferralGraph& graph) const {
    QStringList names;
    for (int p : people)
        names << graph.name(p);
    // If 0 and 1 referred each other, chainUp from 0 gives people {0, 1} and cycleTo 0.
    if (end == End::Removed)
        names << QStringLiteral("(removed)");
    else if (end == End::Cycle)
        names << QStringLiteral("(cycle: back to %1)").arg(graph.name(people[static_cast<size_t>(cycleTo)]));
    return names.join(QString::fromUtf16(kChainArrow));
}
