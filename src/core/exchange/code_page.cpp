// SPDX-License-Identifier: GPL-3.0-or-later
#include "core/exchange/code_page.h"

#include <algorithm>
#include <array>

#include <QString>
#include <QStringDecoder>

namespace {
// Code page 1252's characters for the bytes 0x80 to 0x9F; the rest of the page is Latin-1.
constexpr std::array<char16_t, 32> kHigh = {
    0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160,
    0x2039, 0x0152, 0x008D, 0x017D, 0x008F, 0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022,
    0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178,
};

char32_t cp1252Char(unsigned char b) {
    return b >= 0x80 && b < 0xA0 ? kHigh[b - 0x80] : b;
}

void appendUtf8(QByteArray& out, char32_t c) {
    if (c < 0x80) {
        out.append(char(c));
    } else if (c < 0x800) {
        out.append(char(0xC0 | (c >> 6)));
        out.append(char(0x80 | (c & 0x3F)));
    } else {
        out.append(char(0xE0 | (c >> 12)));
        out.append(char(0x80 | ((c >> 6) & 0x3F)));
        out.append(char(0x80 | (c & 0x3F)));
    }
}

// The code page byte of a character; -1 when it has none.
int cp1252Byte(char32_t c) {
    if (c < 0x80 || (c >= 0xA0 && c <= 0xFF))
        return int(c);
    for (int i = 0; i < 32; ++i)
        if (kHigh[i] == c)
            return 0x80 + i;
    return -1;
}

// Length of the well-formed sequence starting at p (end is the end of the bytes): 0 when malformed, -1 when it
// is cut off by the end. c receives the character.
int sequence(const unsigned char* p, const unsigned char* end, char32_t& c) {
    const unsigned char b = p[0];
    int n;
    char32_t min;
    if (b < 0x80) {
        c = b;
        return 1;
    } else if ((b & 0xE0) == 0xC0) {
        n = 2, c = b & 0x1F, min = 0x80;
    } else if ((b & 0xF0) == 0xE0) {
        n = 3, c = b & 0x0F, min = 0x800;
    } else if ((b & 0xF8) == 0xF0) {
        n = 4, c = b & 0x07, min = 0x10000;
    } else {
        return 0;
    }
    for (int i = 1; i < n; ++i) {
        if (p + i >= end)
            return -1;
        if ((p[i] & 0xC0) != 0x80)
            return 0;
        c = (c << 6) | (p[i] & 0x3F);
    }
    if (c < min || c > 0x10FFFF || (c >= 0xD800 && c <= 0xDFFF))
        return 0;
    return n;
}
} // namespace

namespace CodePage {

void appendCp1252AsUtf8(QByteArray& out, QByteArrayView cp1252) {
    const auto* p = reinterpret_cast<const unsigned char*>(cp1252.data());
    const auto* end = p + cp1252.size();
    while (p < end) {
        // Runs of plain ASCII, the bulk of every file, go over in one piece.
        const auto* run = p;
        while (p < end && *p < 0x80)
            ++p;
        if (p > run)
            out.append(reinterpret_cast<const char*>(run), p - run);
        if (p < end)
            appendUtf8(out, cp1252Char(*p++));
    }
}

bool appendUtf8AsCp1252(QByteArray& out, QByteArrayView utf8) {
    const auto* p = reinterpret_cast<const unsigned char*>(utf8.data());
    const auto* end = p + utf8.size();
    while (p < end) {
        const auto* run = p;
        while (p < end && *p < 0x80)
            ++p;
        if (p > run)
            out.append(reinterpret_cast<const char*>(run), p - run);
        if (p == end)
            break;
        char32_t c = 0;
        const int n = sequence(p, end, c);
        const int b = n > 0 ? cp1252Byte(c) : -1;
        if (b < 0)
            return false;
        out.append(char(b));
        p += n;
    }
    return true;
}

qsizetype validUtf8Prefix(QByteArrayView bytes) {
    const auto* begin = reinterpret_cast<const unsigned char*>(bytes.data());
    const auto* p = begin;
    const auto* end = p + bytes.size();
    while (p < end) {
        if (*p < 0x80) {
            ++p;
            continue;
        }
        char32_t c = 0;
        const int n = sequence(p, end, c);
        if (n == 0)
            return -1;
        if (n < 0)
            break;
        p += n;
    }
    return p - begin;
}

bool isValidUtf8(QByteArrayView bytes) {
    return validUtf8Prefix(bytes) == bytes.size();
}

Utf16 utf16Order(QByteArrayView bytes) {
    if (bytes.startsWith("\xFF\xFE"))
        return Utf16::LittleEndian;
    if (bytes.startsWith("\xFE\xFF"))
        return Utf16::BigEndian;
    constexpr qsizetype kLooked = 64 * 1024;
    const auto* p = reinterpret_cast<const unsigned char*>(bytes.data());
    const qsizetype pairs = std::min(bytes.size(), kLooked) / 2;
    auto lineEnd = [](unsigned char b) { return b == '\r' || b == '\n'; };
    // For each order: the pairs whose high byte alone is NUL; the line ends that stand as characters of their own
    // (a CR or an LF, then NUL), and the CR and LF bytes in the place of a low byte that do not.
    struct Side {
        qsizetype nul = 0, lineEnds = 0, strayLineEnds = 0;
    } little, big;
    qsizetype bothNul = 0;
    for (qsizetype i = 0; i < pairs; ++i) {
        const unsigned char first = p[2 * i], second = p[2 * i + 1];
        little.nul += second == 0 && first != 0;
        big.nul += first == 0 && second != 0;
        bothNul += first == 0 && second == 0;
        if (lineEnd(first))
            ++(second == 0 ? little.lineEnds : little.strayLineEnds);
        if (lineEnd(second))
            ++(first == 0 ? big.lineEnds : big.strayLineEnds);
    }
    // One character in eight below U+0100 (a sheet of names in another script still has its separators, line ends
    // and digits); at most one NUL in eight of theirs on the other side (where a character such as U+4E00 has it);
    // and its lines ended by characters of their own, save one CR or LF byte in four that is part of a letter (as
    // in U+540D). A file of one byte a character has its line ends between two of its characters, as CR LF.
    const qsizetype text = pairs - bothNul;
    auto is = [&](const Side& these, const Side& others) {
        return these.nul >= 2 && these.nul * 8 >= text && others.nul * 8 <= these.nul && these.lineEnds > 0 &&
               these.strayLineEnds * 4 <= these.lineEnds;
    };
    if (is(little, big))
        return Utf16::LittleEndian;
    if (is(big, little))
        return Utf16::BigEndian;
    return Utf16::None;
}

void appendUtf16AsUtf8(QByteArray& out, QByteArrayView utf16, Utf16 order) {
    const bool little = order != Utf16::BigEndian;
    if (utf16.startsWith(little ? "\xFF\xFE" : "\xFE\xFF"))
        utf16 = utf16.sliced(2);
    QStringDecoder decoder(little ? QStringDecoder::Utf16LE : QStringDecoder::Utf16BE);
    // In pieces, so a large file never stands whole as UTF-16 text and as UTF-8 at once; a piece ends between
    // two bytes of a character, and the decoder carries the rest over.
    constexpr qsizetype kPiece = 1 << 20;
    out.reserve(out.size() + utf16.size() / 2 * 3 / 2);
    for (qsizetype at = 0; at < utf16.size(); at += kPiece)
        out += QString(decoder.decode(utf16.sliced(at, std::min(kPiece, utf16.size() - at)))).toUtf8();
}

} // namespace CodePage
