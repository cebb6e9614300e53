// SPDX-License-Identifier: GPL-3.0-or-later
#include "core/sync/sync_plan.h"

namespace {
using Kind = SyncDecision::Kind;

void settle(SyncDecision& d, const SyncFields& local, const SyncFields& remote) {
    d.send = d.result != remote;
    d.take = d.result != local;
    if (!d.conflicts.isEmpty())
        d.kind = Kind::Conflict;
    else if (d.send && d.take)
        d.kind = Kind::Merge;
    else
        d.kind = d.send ? Kind::Send : d.take ? Kind::Take : Kind::Nothing;
}

// Field by field: the same on both sides stays, a field changed on one side only takes that change, a field
// changed on both sides differently is a conflict. With no base (both sides met for the first time) an empty
// base stands in, so a value on one side only is taken and two different values conflict.
SyncDecision merge(const SyncFields& base, const SyncFields& local, const SyncFields& remote) {
    SyncDecision d;
    d.result = local;
    for (int i = 0; i < SyncFields::kCount; ++i) {
        if (!SyncFields::travels(i) || local[i] == remote[i])
            continue;
        if (local[i] == base[i])
            d.result[i] = remote[i];
        else if (remote[i] != base[i])
            d.conflicts.append({i, local[i], remote[i]});
    }
    settle(d, local, remote);
    return d;
}
} // namespace

SyncDecision SyncPlan::decide(const std::optional<SyncFields>& base, const std::optional<SyncFields>& local,
                              const std::optional<SyncFields>& remote) {
    SyncDecision d;
    if (!local && !remote) {
        d.kind = base ? Kind::Forget : Kind::Nothing;
        return d;
    }
    if (!base) {
        if (local && remote)
            return merge(SyncFields{}, *local, *remote);
        d.result = local ? *local : *remote;
        d.kind = local ? Kind::Send : Kind::Take;
        d.send = local.has_value();
        d.newThere = local.has_value();
        d.take = remote.has_value();
        d.newHere = remote.has_value();
        return d;
    }
    if (!local) {
        if (*remote == *base) {
            d.kind = Kind::DeleteThere;
            return d;
        }
        // Removed here, changed there: the change is not lost.
        d.kind = Kind::Take;
        d.result = *remote;
        d.take = d.newHere = d.kept = d.keptHere = true;
        return d;
    }
    if (!remote) {
        if (*local == *base) {
            d.kind = Kind::RemoveHere;
            return d;
        }
        d.kind = Kind::Send;
        d.result = *local;
        d.send = d.newThere = d.kept = true;
        return d;
    }
    return merge(*base, *local, *remote);
}

SyncDecision SyncPlan::resolve(const SyncDecision& conflict, const SyncFields& local, const SyncFields& remote,
                               bool theirs) {
    SyncDecision d = conflict;
    for (const SyncConflict& c : conflict.conflicts)
        d.result[c.field] = theirs ? c.theirs : c.mine;
    d.conflicts.clear();
    settle(d, local, remote);
    return d;
}

bool SyncPlan::removalsStand(qsizetype gone, qsizetype ofLastSync) {
    constexpr qsizetype kFew = 2; // what a user removes by hand between two syncs: the last of a small book too
    return gone <= kFew || gone * 2 < ofLastSync;
}
