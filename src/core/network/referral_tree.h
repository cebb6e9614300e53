// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <vector>

#include <QString>

class ReferralGraph;

// Everyone a person referred, directly and through others, as a tree: the person at its top (level 0), the people
// they referred at level 1, and so on. Each person is in it once; where the referrals come back to the top (a
// cycle, or a self-referral) that person is shown again once as a marked leaf, with nothing below it, and is not
// counted again.
struct ReferralTree {
    struct Node {
        int person = -1; // graph index
        int level = 0;
        int parent = -1;           // node index; -1 for the top
        std::vector<int> children; // node indexes, in name order
        int direct = 0;            // people this person referred (not itself)
        int all = 0;               // people below this person over all levels, each once (not itself)
        bool repeat = false;       // a cycle back to the top: shown, marked, not expanded, not counted
    };
    std::vector<Node> nodes;   // nodes[0] is the top; a parent before its children
    std::vector<int> perLevel; // perLevel[k]: the people at level k + 1
    int depth() const { return static_cast<int>(perLevel.size()); }
    int total() const; // the people below the top over all levels

    // "Bob Ray (3 / 12)"; a repeat "Ann Lee (cycle: shown above)".
    QString line(const ReferralGraph& graph, int node) const;
};

// The tree below the person at graph index person (no nodes for -1).
ReferralTree treeDown(const ReferralGraph& graph, int person);
