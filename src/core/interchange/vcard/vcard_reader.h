// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <functional>

#include <QByteArrayView>
#include <QList>
#include <QStringList>

#include "core/interchange/vcard/vcard.h"

// Reads the cards of a vCard file, versions 2.1, 3.0 and 4.0: lines unfolded (a line that begins with a blank or
// a tab continues the one before), several cards a file, properties in groups (item1.TEL), parameter names and
// values in any letter case, quoted parameter values; in 2.1 the bare parameters (TEL;WORK;FAX), QUOTED-PRINTABLE
// values with their soft line breaks and the CHARSET of a value. Values are UTF-8 otherwise; a file that is not
// valid UTF-8 throughout is read as code page 1252. A card nested in another (a 2.1 AGENT) is passed over with
// it, binary values (a PHOTO in base64) are left empty. Memory stays within a few times the file's size.
namespace VCardReader {

struct Result {
    QList<VCard> cards;
    QStringList problems; // "line 12: ..." for what could not be read (a line without a colon, a card not ended)
};
// With each, every card is handed to it as soon as it is read (and cards stays empty): a large file then never
// holds all of its cards at once.
Result read(QByteArrayView bytes, const std::function<void(VCard&&)>& each = {});

} // namespace VCardReader
