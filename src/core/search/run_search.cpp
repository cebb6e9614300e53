// SPDX-License-Identifier: GPL-3.0-or-later
#include "core/search/run_search.h"

#include <algorithm>
#include <cstring>

// Tabulates how far the search may jump for the character under the run's last place, then
// compares the run only where that character fits. The run is viewed, not copied, so its
// characters must outlive the object.
RunSearch::RunSearch(std::u16string_view run) : m_run(run) {
    const size_t m = run.size();
    m_skip.fill(m);
    // The last character is left out, so skips stay at least 1: "anna" gives 3 for a, 1 for n and
    // 4 for other low bytes.
    for (size_t i = 0; i + 1 < m; ++i) {
        size_t& skip = m_skip[run[i] & 0xFF];
        skip = std::min(skip, m - 1 - i);
    }
}

size_t RunSearch::find(std::u16string_view text, size_t from) const {
    const size_t m = m_run.size(), n = text.size();
    if (m == 0)
        return from <= n ? from : std::u16string_view::npos;
    const char16_t last = m_run[m - 1];
    const char16_t* t = text.data();
    for (size_t at = from; at + m <= n;) {
        const char16_t c = t[at + m - 1];
        if (c == last && std::memcmp(t + at, m_run.data(), (m - 1) * sizeof(char16_t)) == 0)
            return at;
        at += m_skip[c & 0xFF];
    }
    return std::u16string_view::npos;
}
