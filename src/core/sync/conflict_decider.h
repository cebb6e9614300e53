// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QList>
#include <QString>

#include "core/sync/sync_plan.h"

// Who decides a field changed on both sides: the conflict window, or a script in tests. Called on the sync's
// thread, one person at a time; the values of "Referred by" come as names.
class ConflictDecider {
public:
    enum class Choice { Mine, Theirs, Later };
    struct Answer {
        Choice choice = Choice::Later;
        bool sameForAll = false; // the same answer for every conflict left in this sync
    };
    virtual ~ConflictDecider() = default;
    virtual Answer decide(const QString& person, const QList<SyncConflict>& fields) = 0;
};
