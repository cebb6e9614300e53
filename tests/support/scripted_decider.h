// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "core/sync/conflict_decider.h"
#include "core/sync/sync_fields.h"

#include <QStringList>

#include <deque>

// Answers the sync's conflicts as the test says, in turn; one it did not expect waits for a later sync. What it
// was asked is kept as "person: field mine/theirs".
class ScriptedDecider : public ConflictDecider {
public:
    std::deque<Answer> answers;
    QStringList asked;
    Answer decide(const QString& person, const QList<SyncConflict>& fields) override {
        for (const SyncConflict& c : fields)
            asked << QStringLiteral("%1: %2 %3/%4").arg(person, SyncFields::label(c.field), c.mine, c.theirs);
        if (answers.empty())
            return {Choice::Later, false};
        const Answer a = answers.front();
        answers.pop_front();
        return a;
    }
};
