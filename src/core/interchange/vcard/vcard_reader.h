// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <functional>
#include <optional>
#include <vector>

#include <QByteArrayView>
#include <QList>
#include <QStringList>

#include "core/interchange/vcard/vcard.h"

// Reads the cards of a vCard file, versions 2.1, 3.0 and 4.0: lines unfolded (a line that begins with a blank or
// a tab continues the one before), several cards a file, properties in groups (item1.TEL), parameter names and
// values in any letter case, quoted parameter values; in 2.1 the bare parameters (TEL;WORK;FAX), QUOTED-PRINTABLE
// values with their soft line breaks and the CHARSET of a value. Values are UTF-8 otherwise; a file that is not
// valid UTF-8 throughout is read as code page 1252; a NUL in a value is nothing. A card nested in another (a 2.1
// AGENT) is a card of its own, after the one it is in (and named in problems); a soft line break just before
// END:VCARD ends its value, not the card. Binary values (a PHOTO in base64) are left empty. Memory stays within a
// few times the file's size.
namespace VCardReader {

struct Result {
    QList<VCard> cards;
    QStringList problems; // "line 12: ..." for what could not be read as expected (a line without a colon, a card
                          // not ended, a card inside another)
    bool inCard = false;  // the bytes end inside a card (which is read all the same, and named in problems)
};
// With each, every card is handed to it as soon as it is read (and cards stays empty): a large file then never
// holds all of its cards at once. With binary, a binary value is kept as written (base64) rather than left empty,
// for a card whose properties are written back as they came.
Result read(QByteArrayView bytes, const std::function<void(VCard&&)>& each = {}, bool binary = false);

// A piece of a file read apart from the rest: its first line's number in the file, and the file's encoding (UTF-8
// or not, as judged by the whole file), which a piece alone may not show.
struct Piece {
    QByteArrayView bytes;
    int firstLine = 1;
    bool utf8 = true;
};
Result read(const Piece& piece, const std::function<void(VCard&&)>& each = {}, bool binary = false);
// The file (its byte-order mark left out) cut into at most count pieces of about the same size, to be read apart,
// each cut at the start of a line "BEGIN:VCARD" that follows a line "END:VCARD". A cut is a guess: where it falls
// inside a card (a card nested in another), the piece before it ends inside a card, and the file is to be read
// whole instead. Read one after the other, the pieces give what the file gives read whole.
std::vector<Piece> pieces(QByteArrayView bytes, int count);

} // namespace VCardReader
