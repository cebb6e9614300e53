// SPDX-License-Identifier: GPL-3.0-or-later
#include "core/records/pending_edit.h"

namespace {
// Holds typed values until they are stored: an edited copy beside the stored row, or a separate
// new row while adding. setField picks between them and keeps the dirty bits by comparing with the
// stored value, as numbers where the column is numeric and both sides convert, otherwise by null
// and text.
bool sameValue(Col c, const QVariant& a, const QVariant& b) {
    if (!columnInfo(c).text) {
        bool okA = false, okB = false;
        const std::optional<qint64> na = numberValue(a, &okA), nb = numberValue(b, &okB);
        if (okA && okB)
            return na == nb;
    }
    if (a.isNull() || b.isNull())
        return a.isNull() == b.isNull();
    return a.toString() == b.toString();
}
} // namespace

void PendingEdit::setStored(PersonRecord row) {
    m_stored = std::move(row);
    m_edit = m_stored;
    m_dirty = 0;
}

void PendingEdit::revert() {
    m_edit = m_stored;
    m_dirty = 0;
}

void PendingEdit::startNew() {
    // The current row's edit and its dirty bits are left untouched while adding.
    m_adding = true;
    m_added = PersonRecord();
    m_addedSet = 0;
}

void PendingEdit::dropNew() {
    m_adding = false;
    m_added = PersonRecord();
    m_addedSet = 0;
}

void PendingEdit::setField(Col column, const QVariant& value) {
    if (column == Col::ID)
        return;
    const int i = static_cast<int>(column);
    if (m_adding) {
        m_added.values[i] = value;
        m_addedSet |= columnBit(column);
        return;
    }
    m_edit.values[i] = value;
    // Typing a stored value back clears its bit: 12 changed to 13 sets it, 12 again clears it.
    if (sameValue(column, value, m_stored.values[i]))
        m_dirty &= ~columnBit(column);
    else
        m_dirty |= columnBit(column);
}
