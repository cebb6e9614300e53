// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "core/db/person_record.h"
#include "core/db/person_statements.h"

// What is typed but not stored yet: the edit of the current row (its stored values, the edited copy and which
// columns differ from what is stored) and, while a new row is being added, that row and which of its fields were
// set. Values only: storing them, and knowing whether there is a current row, is the row set's.
class PendingEdit {
public:
    // The current row: as stored, and with the edits.
    const PersonRecord& stored() const { return m_stored; }
    const PersonRecord& edited() const { return m_edit; }
    // The columns whose edited value differs from the stored one.
    ColumnMask dirty() const { return m_dirty; }
    // A row became current, as stored: nothing is edited.
    void setStored(PersonRecord row);
    // No row is current.
    void clearRow() { setStored(PersonRecord()); }
    // The edits are dropped; the row shows as stored.
    void revert();
    // The edits are in the file, though the row could not be read back.
    void markClean() { m_dirty = 0; }

    // The pending new row: empty fields until set.
    bool isAdding() const { return m_adding; }
    const PersonRecord& added() const { return m_added; }
    // The fields of the new row that were set, even to an empty text.
    ColumnMask addedSet() const { return m_addedSet; }
    void startNew();
    void dropNew();

    // Sets a field of the new row while adding, otherwise of the edit of the current row, where a value the same
    // as the stored one (by the column's rules: in a number column an empty text is null and "12" is 12) is no
    // edit. The ID is never set: the database gives it.
    void setField(Col column, const QVariant& value);

private:
    PersonRecord m_stored;
    PersonRecord m_edit;
    ColumnMask m_dirty = 0;

    bool m_adding = false;
    PersonRecord m_added;
    ColumnMask m_addedSet = 0;
};
