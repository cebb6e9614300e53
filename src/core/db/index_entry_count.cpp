// SPDX-License-Identifier: GPL-3.0-or-later
#include "core/db/index_entry_count.h"

#include <sqlite3.h>

#include <algorithm>
#include <array>
#include <vector>

namespace {
// The b-tree page kinds of an index (the file format's page header, first byte).
constexpr unsigned char kInteriorIndex = 0x02;
constexpr unsigned char kLeafIndex = 0x0a;
// A tree deeper than this is not a tree of a file SQLite wrote.
constexpr int kMaxDepth = 40;
// Leaf pages that lie one after the other in the file are read together, this many at most.
constexpr quint32 kPagesReadTogether = 16;

quint32 be2(const unsigned char* p) {
    return quint32(p[0]) << 8 | p[1];
}
quint32 be4(const unsigned char* p) {
    return quint32(p[0]) << 24 | quint32(p[1]) << 16 | quint32(p[2]) << 8 | p[3];
}

class PageReader {
public:
    PageReader(sqlite3_file* file, quint32 pageSize, quint32 pages)
        : m_file(file), m_pageSize(pageSize), m_pages(pages) {}

    // Counts the tree under root; false when a page is not an index page or cannot be read.
    bool count(quint32 root, qint64& entries) {
        std::vector<quint32> level{root};
        for (int depth = 0; !level.empty(); ++depth) {
            if (depth > kMaxDepth)
                return false;
            std::vector<quint32> below;
            if (!countLevel(level, entries, below))
                return false;
            level = std::move(below);
        }
        return true;
    }

private:
    bool read(void* into, qint64 size, quint32 page, qint64 at = 0) {
        if (page < 2 || page > m_pages)
            return false;
        return m_file->pMethods->xRead(m_file, into, int(size), qint64(page - 1) * m_pageSize + at) == SQLITE_OK;
    }

    // The pages of one level of the tree: the entries of each added, the pages of the next level gathered.
    bool countLevel(std::vector<quint32>& pages, qint64& entries, std::vector<quint32>& below) {
        std::sort(pages.begin(), pages.end());
        if (std::adjacent_find(pages.begin(), pages.end()) != pages.end())
            return false; // a page twice: not a tree
        m_seen += pages.size();
        if (m_seen > m_pages)
            return false;
        for (size_t i = 0; i < pages.size();) {
            size_t j = i + 1;
            while (j < pages.size() && pages[j] == pages[j - 1] + 1 && j - i < kPagesReadTogether)
                ++j;
            if (!countRun(pages.data() + i, j - i, entries, below))
                return false;
            i = j;
        }
        return true;
    }

    // Pages first, first + 1, ... read at once when more than one, a lone leaf by its header alone.
    bool countRun(const quint32* run, size_t n, qint64& entries, std::vector<quint32>& below) {
        if (n == 1) {
            std::array<unsigned char, 8> header{};
            if (!read(header.data(), qint64(header.size()), run[0]))
                return false;
            if (header[0] == kLeafIndex) {
                entries += be2(header.data() + 3);
                return true;
            }
        }
        m_buffer.resize(size_t(m_pageSize) * n);
        if (!read(m_buffer.data(), qint64(m_buffer.size()), run[0]))
            return false;
        for (size_t k = 0; k < n; ++k)
            if (!countPage(m_buffer.data() + k * m_pageSize, entries, below))
                return false;
        return true;
    }

    bool countPage(const unsigned char* page, qint64& entries, std::vector<quint32>& below) {
        const quint32 cells = be2(page + 3);
        if (page[0] == kLeafIndex) {
            entries += cells;
            return true;
        }
        if (page[0] != kInteriorIndex || 12 + 2 * cells > m_pageSize)
            return false;
        // Each cell of an interior index page is an entry too, with the page of the smaller ones before it.
        entries += cells;
        for (quint32 c = 0; c < cells; ++c) {
            const quint32 at = be2(page + 12 + 2 * c);
            if (at < 12 + 2 * cells || at + 4 > m_pageSize)
                return false;
            below.push_back(be4(page + at));
        }
        below.push_back(be4(page + 8));
        return true;
    }

    sqlite3_file* m_file;
    quint32 m_pageSize;
    quint32 m_pages;
    quint64 m_seen = 0;
    std::vector<unsigned char> m_buffer;
};
} // namespace

std::optional<qint64> indexEntryCount(sqlite3* db, quint32 rootPage) {
    sqlite3_file* file = nullptr;
    sqlite3_file* journal = nullptr;
    if (sqlite3_file_control(db, "main", SQLITE_FCNTL_FILE_POINTER, &file) != SQLITE_OK || !file || !file->pMethods)
        return std::nullopt;
    // A write-ahead log the connection reads through holds pages newer than the file's.
    if (sqlite3_file_control(db, "main", SQLITE_FCNTL_JOURNAL_POINTER, &journal) != SQLITE_OK ||
        (journal && journal->pMethods))
        return std::nullopt;
    std::array<unsigned char, 100> header{};
    if (file->pMethods->xRead(file, header.data(), int(header.size()), 0) != SQLITE_OK)
        return std::nullopt;
    // Written and read as a rollback-journal file (1), not a write-ahead log one (2).
    if (header[18] != 1 || header[19] != 1)
        return std::nullopt;
    const quint32 pageSize = be2(header.data() + 16) == 1 ? 65536 : be2(header.data() + 16);
    if (pageSize < 512 || pageSize > 65536 || (pageSize & (pageSize - 1)) != 0)
        return std::nullopt;
    sqlite3_int64 bytes = 0;
    if (file->pMethods->xFileSize(file, &bytes) != SQLITE_OK)
        return std::nullopt;
    const auto pages = quint32(std::min<sqlite3_int64>(bytes / pageSize, 0xffffffff));
    qint64 entries = 0;
    PageReader reader(file, pageSize, pages);
    if (!reader.count(rootPage, entries))
        return std::nullopt;
    return entries;
}
