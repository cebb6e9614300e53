// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QString>

#include "core/db/person_record.h"

// The small aids around the main window's person fields: how much each field holds, what leaving it does, the
// referred-by list's Esc, and what the help line says for the control under the mouse pointer.
namespace FieldAids {

// The most characters a field of this column holds: the column's size in the data file, so that a field never
// takes text the file would refuse. 0 for no limit (the notes, and the two number columns).
int limit(Col column);
// The text a field is left with: cut to its limit, a telephone number laid out by FormatPhone.
QString leftText(Col column, const QString& text);
// How many characters a text holds as the data file counts them for its limits: each character once, also one
// written as a surrogate pair (an emoji).
int characters(const QString& text);
// The longest start of text that holds at most limit characters and ends between two characters as the user sees
// them: a surrogate pair or a letter with its accents is kept whole or left out whole.
QString cut(const QString& text, int limit);
// A text that has just taken an insertion before position pos (typed or pasted), brought within limit characters:
// the inserted part is cut where it lands (the text after pos stays), and pos follows. Unchanged when it fits.
QString fitAtCursor(const QString& text, int& pos, int limit);
// Leaving the field saves the person and recounts (first name, last name, organization).
bool updatesOnLeave(Col column);
// A one-line field's text as typed or pasted: each run of line breaks and tabs is one blank, as the field shows
// it, so that no address or name breaks a printed line or a label.
QString oneLine(const QString& text);

// What the referred-by list shows after Esc: a text that names nobody, the person's link cleared.
inline const QString kNoReferrer = QStringLiteral("<none>");
// What it shows for a link to a person who is not there (left so by another program), instead of a blank.
inline const QString kRemovedReferrer = QStringLiteral("(removed)");

struct HelpRule {
    enum Kind {
        Text,      // the control's own help text
        Resting,   // the position sentence (PositionText) comes back
        Unchanged, // the help line stays as it is
    };
    Kind kind = Unchanged;
    QString text;
};
// The rule for the control of this object name; the window's background is the empty name.
HelpRule helpRule(const QString& controlName);

} // namespace FieldAids
