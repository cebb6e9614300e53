// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QByteArray>
#include <QByteArrayView>

// The two encodings of the comma-separated person file: code page 1252 (one byte a character, what older files
// use) and UTF-8. Values travel as UTF-8, as SQLite stores them.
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

} // namespace CodePage
