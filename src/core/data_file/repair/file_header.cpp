// SPDX-License-Identifier: GPL-3.0-or-later
#include "core/data_file/repair/file_header.h"

#include <algorithm>
#include <cstring>

#include <QFile>
#include <QFileInfo>

namespace {

constexpr int kHeaderSize = 100;
constexpr char kMagic[] = "SQLite format 3"; // and its ending zero byte: 16 bytes
// As much of the file as the page size is guessed from; a few thousand pages tell it beyond doubt.
constexpr qint64 kSample = 16 << 20;

quint32 be(const unsigned char* p, int n) {
    quint32 v = 0;
    for (int i = 0; i < n; ++i)
        v = (v << 8) | p[i];
    return v;
}

void putBe(unsigned char* p, int n, quint32 v) {
    for (int i = n - 1; i >= 0; --i, v >>= 8)
        p[i] = static_cast<unsigned char>(v & 0xFF);
}

// The page size the header gives, 0 when it is no valid size.
int headerPageSize(const unsigned char* h) {
    const quint32 raw = be(h + 16, 2);
    const quint32 size = raw == 1 ? 65536 : raw;
    return size >= 512 && size <= 65536 && (size & (size - 1)) == 0 ? static_cast<int>(size) : 0;
}

// Whether the bytes of one page (its b-tree header at offset at, 100 on page 1) have a b-tree page's structure:
// a known page type, and the cell pointers, the cell area and the free blocks inside the page's usable part.
bool looksLikeBtreePage(const unsigned char* page, int at, int usable) {
    const unsigned char type = page[at];
    if (type != 2 && type != 5 && type != 10 && type != 13)
        return false;
    const int headerLength = type == 2 || type == 5 ? 12 : 8;
    const int cells = static_cast<int>(be(page + at + 3, 2));
    const int pointersEnd = at + headerLength + 2 * cells;
    const quint32 rawContent = be(page + at + 5, 2);
    const int content = rawContent == 0 ? 65536 : static_cast<int>(rawContent);
    const int freeBlock = static_cast<int>(be(page + at + 1, 2));
    if (pointersEnd > usable || content < pointersEnd || content > usable || page[at + 7] > 60)
        return false;
    if (freeBlock != 0 && (freeBlock < content || freeBlock > usable - 4))
        return false;
    if (headerLength == 12 && be(page + at + 8, 4) == 0)
        return false; // an interior page always has a right-most child
    for (int i = 0; i < cells; ++i) {
        const int cell = static_cast<int>(be(page + at + headerLength + 2 * i, 2));
        if (cell < content || cell >= usable)
            return false;
    }
    return true;
}

// How many of the pages in bytes have a b-tree page's structure, for pages of size bytes.
int btreePagesAt(const QByteArray& bytes, int size, int reserved) {
    const int usable = size - (reserved < size - 480 ? reserved : 0);
    const auto* data = reinterpret_cast<const unsigned char*>(bytes.constData());
    int found = 0;
    for (qint64 offset = 0; offset + size <= bytes.size(); offset += size)
        found += looksLikeBtreePage(data + offset, offset == 0 ? kHeaderSize : 0, usable) ? 1 : 0;
    return found;
}

int pageSizeOf(const QByteArray& bytes) {
    if (bytes.size() < kHeaderSize)
        return 0;
    const auto* h = reinterpret_cast<const unsigned char*>(bytes.constData());
    const int stated = headerPageSize(h);
    int best = 0, bestScore = 0;
    for (int size = 512; size <= 65536; size *= 2) {
        const int score = btreePagesAt(bytes, size, h[20]);
        if (score > bestScore || (score == bestScore && score > 0 && size == stated)) {
            best = size;
            bestScore = score;
        }
    }
    // A file shorter than one page: only its own word for it.
    if (best == 0 && stated > 0 && bytes.size() < stated &&
        looksLikeBtreePage(h, kHeaderSize, static_cast<int>(std::min<qint64>(stated, bytes.size()))))
        best = stated;
    return best;
}

QByteArray readSample(const QString& path) {
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        return QByteArray();
    return f.read(kSample);
}

bool writeHeader(const QString& path, const QByteArray& header) {
    QFile f(path);
    return f.open(QIODevice::ReadWrite) && f.write(header) == header.size() && f.flush();
}

} // namespace

int pageSizeFromPages(const QString& path) {
    return pageSizeOf(readSample(path));
}

HeaderMend mendFileHeader(const QString& path) {
    HeaderMend mend;
    const QByteArray bytes = readSample(path);
    if (bytes.size() < kHeaderSize)
        return mend;
    mend.read = true;
    mend.original = bytes.left(kHeaderSize);
    QByteArray header = mend.original;
    auto* h = reinterpret_cast<unsigned char*>(header.data());

    const int pageSize = pageSizeOf(bytes);
    mend.pageSize = pageSize > 0 ? pageSize : headerPageSize(h);
    if (pageSize == 0)
        return mend; // no page of it looks like a page: nothing here to mend the header from
    std::memcpy(h, kMagic, sizeof kMagic);
    putBe(h + 16, 2, pageSize == 65536 ? 1 : static_cast<quint32>(pageSize));
    // The format numbers: 1 (rollback journal) or 2 (WAL); anything else stops SQLite from reading or writing.
    for (int at : {18, 19}) {
        if (h[at] != 1 && h[at] != 2)
            h[at] = 1;
    }
    h[21] = 64; // the payload fractions have one allowed value each
    h[22] = 32;
    h[23] = 32;
    // The page count: the whole pages the file holds. A last page cut short is left out: SQLite would read what
    // is missing of it as zeros, and take the zeros for rows (the salvage reads its intact cells itself). The
    // count is valid only when the version-valid-for number equals the change counter.
    const qint64 size = QFileInfo(path).size();
    const quint32 pages = static_cast<quint32>(size / pageSize);
    if (be(h + 28, 4) != pages || std::memcmp(h + 24, h + 92, 4) != 0) {
        putBe(h + 28, 4, pages);
        std::memcpy(h + 92, h + 24, 4);
    }
    const quint32 schemaFormat = be(h + 44, 4);
    if (schemaFormat < 1 || schemaFormat > 4)
        putBe(h + 44, 4, 4);
    if (be(h + 56, 4) > 3)
        putBe(h + 56, 4, 1); // a text encoding SQLite knows; the program writes UTF-8
    if (header == mend.original)
        return mend;
    mend.changed = writeHeader(path, header);
    return mend;
}

bool restoreHeader(const QString& path, const HeaderMend& mend) {
    return !mend.changed || writeHeader(path, mend.original);
}
