// SPDX-License-Identifier: GPL-3.0-or-later
#include "core/records/key_cursor.h"

#include <algorithm>

// Tracks a position in a list of row keys while keys leave it. The relative moves only compute a
// Target; land() then walks from there and settles the position through setCurrent or passEnd.
// Removing the current key leaves m_pos on its follower with m_gap set, which the moves allow for.
void KeyCursor::reset(std::vector<qint64> keys) {
    m_keys.swap(keys);
    m_pos = -1;
    m_gap = false;
    m_currentGone = false;
}

qint64 KeyCursor::indexOf(qint64 key) const {
    const auto it = std::find(m_keys.begin(), m_keys.end(), key);
    return it == m_keys.end() ? -1 : it - m_keys.begin();
}

KeyCursor::Target KeyCursor::next() const {
    return {m_gap ? m_pos : std::min(m_pos + 1, count()), 1};
}

KeyCursor::Target KeyCursor::previous() const {
    return {m_gap ? m_pos - 1 : std::max<qint64>(m_pos - 1, -1), -1};
}

// With keys 10, 20, 30 and 20 removed, m_pos is 1: by(1) gives 1 - 1 + 1 = 1, key 30, and by(-1)
// gives 0, key 10.
KeyCursor::Target KeyCursor::by(int rows) const {
    // In the gap, one row forward is the row that followed the removed one.
    const qint64 base = m_gap && rows > 0 ? m_pos - 1 : m_pos;
    return {std::clamp<qint64>(base + rows, -1, count()), rows > 0 ? 1 : -1};
}

void KeyCursor::setCurrent(qint64 index) {
    m_pos = index;
    m_gap = false;
    m_currentGone = false;
}

void KeyCursor::passEnd(qint64 target) {
    m_gap = false;
    m_currentGone = false;
    // An empty set goes to -1 even after a forward move: count() would be 0, and a key appended
    // later would become current unasked.
    m_pos = target < 0 || m_keys.empty() ? -1 : count();
}

void KeyCursor::removeCurrent() {
    // Needs a current row, since m_pos is used unchecked.
    m_keys.erase(m_keys.begin() + m_pos);
    m_currentGone = false;
    m_gap = !m_keys.empty();
    if (m_keys.empty())
        m_pos = -1;
}

bool KeyCursor::leaveGoneCurrent() {
    if (!m_currentGone || !hasCurrent())
        return false;
    removeCurrent();
    return true;
}

void KeyCursor::eraseKey(qint64 key) {
    const qint64 index = indexOf(key);
    if (index < 0)
        return;
    if (hasCurrent() && index == m_pos) {
        m_currentGone = true;
        return;
    }
    m_keys.erase(m_keys.begin() + index);
    if (m_pos > index)
        --m_pos;
}

void KeyCursor::prune(const std::vector<qint64>& present) {
    if (m_keys.empty())
        return;
    std::vector<qint64> kept;
    kept.reserve(m_keys.size());
    // Counts the kept keys in front of the position: on 9 in 5, 7, 9, losing 5 gives 1, still 9.
    qint64 newPos = m_pos < 0 ? -1 : 0;
    const bool current = hasCurrent();
    for (qint64 i = 0; i < count(); ++i) {
        const qint64 key = m_keys[static_cast<size_t>(i)];
        // The search relies on present being in ascending order.
        const bool here = std::binary_search(present.begin(), present.end(), key);
        const bool isCurrent = current && i == m_pos;
        if (isCurrent && !here)
            m_currentGone = true;
        if (here || isCurrent) {
            kept.push_back(key);
            if (i < m_pos)
                ++newPos;
        }
    }
    if (m_pos >= count())
        newPos = static_cast<qint64>(kept.size());
    m_keys.swap(kept);
    m_pos = newPos;
    if (m_keys.empty()) {
        m_pos = -1;
        m_gap = false;
    }
}
