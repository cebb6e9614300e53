// SPDX-License-Identifier: GPL-3.0-or-later
#include "core/network/referral_tree.h"

#include "core/network/referral_graph.h"

#include <numeric>

ReferralTree treeDown(const ReferralGraph& graph, int person) {
    ReferralTree tree;
    if (person < 0)
        return tree;
    tree.nodes.push_back({person, 0, -1, {}, 0, 0, false});
    // Level by level: a node's children follow it, so a walk backwards sees every child before its parent. The
    // referrals of a person go to one place only, so the only person met twice is the top, through a cycle.
    for (size_t at = 0; at < tree.nodes.size(); ++at) {
        if (tree.nodes[at].repeat)
            continue;
        const int self = tree.nodes[at].person;
        const int level = tree.nodes[at].level + 1;
        for (int child : graph.referredBy(self)) {
            const bool repeat = child == person;
            tree.nodes[at].children.push_back(static_cast<int>(tree.nodes.size()));
            if (child != self)
                ++tree.nodes[at].direct;
            tree.nodes.push_back({child, level, static_cast<int>(at), {}, 0, 0, repeat});
            if (!repeat) {
                if (static_cast<int>(tree.perLevel.size()) < level)
                    tree.perLevel.push_back(0);
                ++tree.perLevel[static_cast<size_t>(level - 1)];
            }
        }
    }
    const int total = tree.total();
    // Below a node on the way round a cycle is everyone of the tree: the cycle leads back to the top.
    std::vector<char> leadsBack(tree.nodes.size(), 0);
    for (size_t i = tree.nodes.size(); i-- > 0;) {
        ReferralTree::Node& n = tree.nodes[i];
        if (n.repeat) {
            leadsBack[i] = 1;
        } else {
            for (int c : n.children) {
                if (!tree.nodes[static_cast<size_t>(c)].repeat)
                    n.all += 1 + tree.nodes[static_cast<size_t>(c)].all;
                leadsBack[i] |= leadsBack[static_cast<size_t>(c)];
            }
        }
    }
    for (size_t i = 0; i < tree.nodes.size(); ++i) {
        if (!tree.nodes[i].repeat && leadsBack[i])
            tree.nodes[i].all = total; // everyone but the node itself, and the top in its place
        if (tree.nodes[i].repeat) {
            tree.nodes[i].direct = tree.nodes[0].direct;
            tree.nodes[i].all = tree.nodes[0].all;
        }
    }
    return tree;
}

int ReferralTree::total() const {
    return std::accumulate(perLevel.begin(), perLevel.end(), 0);
}

QString ReferralTree::line(const ReferralGraph& graph, int node) const {
    const Node& n = nodes[static_cast<size_t>(node)];
    const QString& name = graph.name(n.person);
    if (n.repeat)
        return n.person == nodes[static_cast<size_t>(n.parent)].person
                   ? QStringLiteral("%1 (referred by self)").arg(name)
                   : QStringLiteral("%1 (cycle: shown above)").arg(name);
    return QStringLiteral("%1 (%2 / %3)").arg(name).arg(n.direct).arg(n.all);
}
