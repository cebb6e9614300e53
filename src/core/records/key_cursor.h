// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <vector>

#include <QtGlobal>

// The keys of a row set in delivery order and where the set stands among them. Plain keys and indexes: what a
// key's row holds, and whether it is still in the file, is the caller's to find out.
//
// The position is -1 before the first key and count() after the last; in between it is the current row, or, in
// the gap a removed row leaves, the row that followed it (there is no current row until the next move). The
// current row may be marked gone (deleted elsewhere): it stays until the set moves off it, then leaves the way a
// removed row does.
class KeyCursor {
public:
    // Where a move goes: the index to land on, and which way to go on past rows that are gone (+1 or -1).
    struct Target {
        qint64 index;
        int direction;
    };

    // Takes new keys; the position is before the first.
    void reset(std::vector<qint64> keys);

    const std::vector<qint64>& keys() const { return m_keys; }
    qint64 count() const { return static_cast<qint64>(m_keys.size()); }
    qint64 position() const { return m_pos; }
    bool inGap() const { return m_gap; }
    bool hasCurrent() const { return !m_gap && m_pos >= 0 && m_pos < count(); }
    qint64 currentKey() const { return m_keys[static_cast<size_t>(m_pos)]; }
    // Both are set for an empty set; neither in the gap.
    bool atStart() const { return m_keys.empty() || (!m_gap && m_pos < 0); }
    bool atEnd() const { return m_keys.empty() || (!m_gap && m_pos >= count()); }
    bool currentGone() const { return m_currentGone; }
    void markCurrentGone() { m_currentGone = true; }
    // The index of a key; -1 when it is not in the set.
    qint64 indexOf(qint64 key) const;

    Target first() const { return {0, 1}; }
    Target last() const { return {count() - 1, -1}; }
    // From the gap, next is the row that followed the removed one (which now has its index).
    Target next() const;
    Target previous() const;
    // Relative to the current row; a count past either end stops just outside it.
    Target by(int rows) const;

    // Makes the row at the target current, dropping the keys that present(key) says are gone on the way in the
    // target's direction; when the target (or what is left in its direction) is outside the keys, the position is
    // at the start or the end. Returns whether a row is current. A present() that throws leaves the keys dropped
    // so far dropped and the position as it was (the gap closed).
    template <class Present> bool land(Target target, Present&& present);
    // The row at index becomes current.
    void setCurrent(qint64 index);

    // The current row leaves the set and leaves the gap behind (or an empty set).
    void removeCurrent();
    // A current row marked gone leaves as removeCurrent() has it; returns whether it did.
    bool leaveGoneCurrent();
    // A row known to be gone: the current row is marked gone, any other key leaves at once and the position stays
    // on the same row. A key not in the set is left alone.
    void eraseKey(qint64 key);
    void append(qint64 key) { m_keys.push_back(key); }
    // Keeps the keys found in present (sorted), and the current row in any case (marked gone when it is not
    // there); the position stays on the same row, or in the same gap or end.
    void prune(const std::vector<qint64>& present);

private:
    void passEnd(qint64 target);

    std::vector<qint64> m_keys;
    qint64 m_pos = -1;
    bool m_gap = false;
    bool m_currentGone = false;
};

template <class Present> bool KeyCursor::land(Target target, Present&& present) {
    m_gap = false;
    qint64 at = target.index;
    while (at >= 0 && at < count()) {
        if (present(m_keys[static_cast<size_t>(at)])) {
            setCurrent(at);
            return true;
        }
        m_keys.erase(m_keys.begin() + at);
        if (target.direction < 0)
            --at;
    }
    passEnd(at);
    return false;
}
