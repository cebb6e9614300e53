// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <array>
#include <string_view>

// Finds a run of characters in a long text (Horspool's method). The skip table is keyed by the low byte of a
// character, each entry the smallest skip of the characters sharing it, so it stays small and exact for any
// text; the library's searcher hashes every 16-bit character instead, which is several times slower here.
class RunSearch {
public:
    explicit RunSearch(std::u16string_view run);
    // The offset of the first occurrence at or after from; npos when there is none.
    size_t find(std::u16string_view text, size_t from) const;

private:
    std::u16string_view m_run;
    std::array<size_t, 256> m_skip{};
};
