// SPDX-License-Identifier: GPL-3.0-or-later
#include "core/data_file/repair/leaf_pages.h"

#include "core/data_file/repair/file_header.h"

#include <algorithm>
#include <cstring>
#include <optional>

#include <QFile>

namespace {

constexpr unsigned char kTableLeaf = 0x0D;

quint32 be(const unsigned char* p, int n) {
    quint32 v = 0;
    for (int i = 0; i < n; ++i)
        v = (v << 8) | p[i];
    return v;
}

// A variable-length integer at p, reading no byte at or after end; nothing when it runs past end.
std::optional<quint64> varint(const unsigned char*& p, const unsigned char* end) {
    quint64 v = 0;
    for (int i = 0; i < 9; ++i) {
        if (p >= end)
            return std::nullopt;
        const unsigned char b = *p++;
        if (i == 8)
            return (v << 8) | b;
        v = (v << 7) | (b & 0x7F);
        if (!(b & 0x80))
            return v;
    }
    return v;
}

class PageFile {
public:
    explicit PageFile(const QString& path) : m_file(path) {}

    bool open() {
        if (!m_file.open(QIODevice::ReadOnly))
            return false;
        const QByteArray header = m_file.read(100);
        if (header.size() < 100)
            return false;
        const auto* h = reinterpret_cast<const unsigned char*>(header.constData());
        // The page size the pages show: a header that lies about it is not believed.
        m_pageSize = pageSizeFromPages(m_file.fileName());
        if (m_pageSize == 0 || h[20] >= m_pageSize)
            return false;
        m_usable = m_pageSize - h[20];
        if (m_usable < 480 || be(h + 56, 4) > 1) // 0 (not yet set) or 1: UTF-8
            return false;
        // A last page cut short still counts: what it holds up to the cut is read.
        m_pages = (m_file.size() + m_pageSize - 1) / m_pageSize;
        m_firstTrunk = be(h + 32, 4);
        return true;
    }
    qint64 pages() const { return m_pages; }
    qint64 usable() const { return m_usable; }
    qint64 firstTrunk() const { return m_firstTrunk; }

    // Page pageNo (1-based), as far as the file holds it (shorter than a page only for a last page cut short);
    // empty when it does not read.
    QByteArray page(qint64 pageNo) {
        if (pageNo < 1 || pageNo > m_pages || !m_file.seek((pageNo - 1) * m_pageSize))
            return QByteArray();
        return m_file.read(m_pageSize);
    }

private:
    QFile m_file;
    qint64 m_pageSize = 0, m_usable = 0, m_pages = 0, m_firstTrunk = 0;
};

// The payload of a cell whose first local bytes are at p: those bytes and, when it spills, its overflow chain.
std::optional<QByteArray> payload(PageFile& file, const unsigned char* p, const unsigned char* end, quint64 size) {
    const qint64 u = file.usable();
    const qint64 x = u - 35;
    qint64 local = static_cast<qint64>(size);
    if (static_cast<qint64>(size) > x) {
        const qint64 m = ((u - 12) * 32 / 255) - 23;
        const qint64 k = m + (static_cast<qint64>(size) - m) % (u - 4);
        local = k <= x ? k : m;
    }
    const bool spills = static_cast<qint64>(size) > local;
    if (end - p < local + (spills ? 4 : 0))
        return std::nullopt;
    QByteArray out(reinterpret_cast<const char*>(p), static_cast<int>(local));
    if (!spills)
        return out;
    qint64 next = be(p + local, 4);
    // A chain is never longer than the file; a loop in a damaged one ends there.
    for (qint64 guard = 0; out.size() < static_cast<qint64>(size); ++guard) {
        if (guard > file.pages())
            return std::nullopt;
        const QByteArray over = file.page(next);
        const qint64 want = std::min<qint64>(u - 4, static_cast<qint64>(size) - out.size());
        if (over.size() < 4 + want)
            return std::nullopt;
        out.append(over.constData() + 4, static_cast<int>(want));
        next = be(reinterpret_cast<const unsigned char*>(over.constData()), 4);
    }
    return out;
}

// The values of a record; nothing when its header or a value runs past its end.
std::optional<std::vector<CellValue>> record(const QByteArray& bytes) {
    const auto* start = reinterpret_cast<const unsigned char*>(bytes.constData());
    const unsigned char* end = start + bytes.size();
    const unsigned char* p = start;
    const auto headerSize = varint(p, end);
    if (!headerSize || *headerSize > static_cast<quint64>(bytes.size()) || *headerSize < 1)
        return std::nullopt;
    const unsigned char* headerEnd = start + *headerSize;
    std::vector<quint64> types;
    while (p < headerEnd) {
        const auto t = varint(p, headerEnd);
        if (!t || *t == 10 || *t == 11)
            return std::nullopt;
        types.push_back(*t);
    }
    static constexpr int intSize[] = {0, 1, 2, 3, 4, 6, 8};
    std::vector<CellValue> values;
    const unsigned char* v = headerEnd;
    for (quint64 t : types) {
        CellValue c;
        quint64 len = 0;
        if (t >= 1 && t <= 6) {
            len = intSize[t];
            if (static_cast<quint64>(end - v) < len)
                return std::nullopt;
            quint64 raw = 0;
            for (quint64 i = 0; i < len; ++i)
                raw = (raw << 8) | v[i];
            const int shift = 64 - static_cast<int>(len) * 8; // sign-extends the big-endian value
            c.type = CellValue::Type::Integer;
            c.integer = shift > 0 ? static_cast<qint64>(raw << shift) >> shift : static_cast<qint64>(raw);
        } else if (t == 7) {
            len = 8;
            if (end - v < 8)
                return std::nullopt;
            quint64 raw = 0;
            for (int i = 0; i < 8; ++i)
                raw = (raw << 8) | v[i];
            c.type = CellValue::Type::Real;
            std::memcpy(&c.real, &raw, sizeof raw);
        } else if (t == 8 || t == 9) {
            c.type = CellValue::Type::Integer;
            c.integer = t == 9 ? 1 : 0;
        } else if (t >= 12) {
            len = (t - 12) / 2;
            if (static_cast<quint64>(end - v) < len)
                return std::nullopt;
            c.type = t % 2 ? CellValue::Type::Text : CellValue::Type::Blob;
            c.bytes = QByteArray(reinterpret_cast<const char*>(v), static_cast<int>(len));
        }
        v += len;
        values.push_back(std::move(c));
    }
    return values;
}

// The pages on the free list. A free page may still hold rows that were deleted (unless SQLite wipes them), and a
// deleted person must not come back.
std::set<qint64> freePages(PageFile& file) {
    std::set<qint64> pages;
    for (qint64 trunk = file.firstTrunk(); trunk != 0 && !pages.count(trunk);) {
        const QByteArray page = file.page(trunk);
        if (page.size() < 8)
            break;
        pages.insert(trunk);
        const auto* p = reinterpret_cast<const unsigned char*>(page.constData());
        const qint64 leaves = std::min<qint64>(be(p + 4, 4), (std::min<qint64>(file.usable(), page.size()) - 8) / 4);
        for (qint64 i = 0; i < leaves; ++i)
            pages.insert(be(p + 8 + 4 * i, 4));
        trunk = be(p, 4);
    }
    return pages;
}

} // namespace

bool readLeafRows(const QString& path, const std::set<qint64>& skip, const std::function<void(const LeafRow&)>& take) {
    PageFile file(path);
    if (!file.open())
        return false;
    const std::set<qint64> free = freePages(file);
    for (qint64 pageNo = 2; pageNo <= file.pages(); ++pageNo) { // page 1 holds the schema
        if (skip.count(pageNo) || free.count(pageNo))
            continue;
        const QByteArray page = file.page(pageNo);
        // Only what the file holds of the page is read: a cell that reaches past a cut is left out.
        const qint64 held = std::min<qint64>(file.usable(), page.size());
        if (held < 8)
            continue;
        const auto* base = reinterpret_cast<const unsigned char*>(page.constData());
        const unsigned char* end = base + held;
        if (base[0] != kTableLeaf)
            continue;
        const quint32 cells = be(base + 3, 2);
        if (8 + 2 * static_cast<qint64>(cells) > held)
            continue;
        for (quint32 i = 0; i < cells; ++i) {
            const quint32 at = be(base + 8 + 2 * i, 2);
            if (at < 8 + 2 * cells || at >= held)
                continue;
            const unsigned char* p = base + at;
            const auto size = varint(p, end);
            const auto rowid = varint(p, end);
            if (!size || !rowid || *size > 1000000000)
                continue;
            const auto bytes = payload(file, p, end, *size);
            if (!bytes)
                continue;
            auto values = record(*bytes);
            if (!values)
                continue;
            take(LeafRow{static_cast<qint64>(*rowid), std::move(*values)});
        }
    }
    return true;
}
