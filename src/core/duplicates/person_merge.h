// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <optional>
#include <vector>

#include "core/db/person_record.h"
#include "core/db/person_statements.h"

class DataConnection;

// What merging two people changed, enough to take it back.
struct MergeRecord {
    PersonRecord kept;     // the person kept, as it was before the merge
    PersonRecord removed;  // the person removed, as it was stored
    ColumnMask filled = 0; // the kept person's empty fields filled from the removed one
    // The kept person's referrer after the merge, when the merge changed it (kept[REFERRED] is the one before).
    std::optional<qint64> referrer;
    std::vector<qint64> moved; // the people the removed one referred, now referred by the kept one
    qint64 binId = 0;          // the removed one's entry in the bin of removed people
};

// Two people entered twice made one: the kept person's empty fields take the other's values, the people the
// removed one referred name the kept one as their referrer, the kept one takes the removed one's referrer when it
// had none, and the removed one goes, kept in the bin as every removed person is. All of it in one transaction, so
// a failure leaves the file as it was.
class PersonMerge {
public:
    // The connection must outlive this.
    explicit PersonMerge(DataConnection& conn);

    // Keeps the person keep and removes remove into it. Throws DataError (nothing is changed then), also when
    // either person is no longer there or both are one.
    MergeRecord merge(qint64 keep, qint64 remove);
    // The rest of taking a merge back, inside the transaction that has just stored the removed person again with
    // the ID back (its own fields and referrer as they were): the kept person's filled fields and referrer as they
    // were before, and the people moved to it referred by back again. Only what nobody has changed since is set
    // back. Throws DataError.
    void takeBack(const MergeRecord& merge, qint64 back);

private:
    DataConnection& m_conn;
    PersonStatements m_people;
};
