// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QByteArray>
#include <QByteArrayView>

// The two encodings of the comma-separated person file: code page 1252 (one byte a character, what older files
// use) and UTF-8. Values travel as UTF-8, as SQLite stores them. And UTF-16, the "Unicode text" spreadsheet and
// mail programs write, which the files of other programs may use.
namespace CodePage {

// Appends the UTF-8 form of code page 1252 bytes. The five bytes the code page leaves undefined (0x81, 0x8D,
// 0x8F, 0x90, 0x9D) read as the control characters of the same number, so they are written back unchanged.
void appendCp1252AsUtf8(QByteArray& out, QByteArrayView cp1252);

// Appends the code page 1252 form of UTF-8 text; false (out then holds a part) when a character has none.
bool appendUtf8AsCp1252(QByteArray& out, QByteArrayView utf8);

// True when the bytes are well-formed UTF-8 (no overlong forms, no surrogates, nothing above U+10FFFF).
bool isValidUtf8(QByteArrayView bytes);
// For checking a file in pieces: the length of the well-formed start of bytes, leaving out a character cut off
// by their end (the next piece continues it); -1 when they hold a malformed sequence.
qsizetype validUtf8Prefix(QByteArrayView bytes);

inline constexpr char kUtf8Bom[] = "\xEF\xBB\xBF";

enum class Utf16 { None, LittleEndian, BigEndian };
// Whether the bytes are UTF-16 text, and in which byte order: by its byte-order mark, else by its NUL bytes (the
// high byte of every character below U+0100: the separators, line ends, digits and Latin letters of a file),
// found in a good share of the byte pairs of the start and all on one side of them, and by its line ends, each a
// character of its own. Stray NUL bytes in a file of one byte a character, whose line ends stand between two of
// its characters, are not taken for it.
Utf16 utf16Order(QByteArrayView bytes);
// Appends the UTF-8 form of UTF-16 bytes in that order (the byte-order mark at their start left out). A lone surrogate
// reads as U+FFFD; an odd byte at the end, or a surrogate the end cuts from its pair, is left out.
void appendUtf16AsUtf8(QByteArray& out, QByteArrayView utf16, Utf16 order);

} // namespace CodePage
