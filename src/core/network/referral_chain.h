// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <vector>

#include <QString>

class ReferralGraph;

// The chain of referrers from a person up to the first who was referred by nobody. Each person is in it once:
// a chain that comes back to someone in it (A referred B and B referred A, or a self-referral) ends there, marked,
// and a referrer whose ID is gone ends it with "(removed)".
struct ReferralChain {
    enum class End { Root, Removed, Cycle };
    std::vector<int> people; // graph indexes: the person first, then who referred them, and so on
    End end = End::Root;
    int cycleTo = -1; // End::Cycle: the index in people of the person the chain comes back to

    // "Ann Lee ← Bob Ray ← Carla Diaz", with " ← (removed)" or " ← (cycle: back to Ann Lee)" at its end.
    QString text(const ReferralGraph& graph) const;
};

// The chain of the person at graph index person (empty for -1).
ReferralChain chainUp(const ReferralGraph& graph, int person);

inline constexpr const char16_t* kChainArrow = u" \u2190 ";
