// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <optional>

#include <QList>
#include <QString>

#include "core/sync/sync_fields.h"

// One field changed on both sides since the last sync, differently.
struct SyncConflict {
    int field = 0;  // index into SyncFields
    QString mine;   // the roster's value
    QString theirs; // the address book's value
};

// What to do with one person, from three versions of it: as both sides held it after the last sync (the base;
// none when it never went through a sync), as the roster has it now and as the address book has it now (none
// when removed there, or never there).
struct SyncDecision {
    enum class Kind {
        Nothing,     // both sides agree (the state may still need the agreed fields)
        Send,        // the roster's version goes to the address book
        Take,        // the address book's version comes into the roster
        Merge,       // fields changed on one side each: the merge goes both ways
        Conflict,    // a field changed on both sides: the user decides (resolve())
        DeleteThere, // removed in the roster, unchanged there: removed from the address book
        RemoveHere,  // removed in the address book, unchanged here: removed from the roster
        Forget,      // removed on both sides: only the state goes
    };
    Kind kind = Kind::Nothing;
    // What both sides hold once done (for a conflict: the merge with the roster's values where they conflict).
    SyncFields result;
    bool send = false; // result goes to the address book
    bool take = false; // result comes into the roster
    // Removed on one side and changed on the other: kept on both sides, and the user told. keptHere: removed in
    // the roster, the address book's changed version taken back; otherwise removed there and sent again.
    bool kept = false;
    bool keptHere = false;
    bool newThere = false; // the address book has no such card: the send is a new card
    bool newHere = false;  // the roster has no such person: the take adds one
    QList<SyncConflict> conflicts;
};

// The sync rules, with no network and no file: tests drive them with a table of cases.
namespace SyncPlan {
SyncDecision decide(const std::optional<SyncFields>& base, const std::optional<SyncFields>& local,
                    const std::optional<SyncFields>& remote);
// A conflict decided: the address book's values for the conflicting fields (theirs) or the roster's (mine).
SyncDecision resolve(const SyncDecision& conflict, const SyncFields& local, const SyncFields& remote, bool theirs);
// Whether the cards of the last sync that a listing says are gone (removed, or left out of a whole listing) were
// removed there, to be removed here too; otherwise the book was emptied, made again or lost them, and the roster
// goes there again. Removals stand when they are a few (one or two, the last ones of a small book too) or take
// fewer than half of the cards.
bool removalsStand(qsizetype gone, qsizetype ofLastSync);
} // namespace SyncPlan
