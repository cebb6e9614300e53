// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QString>
#include <QStringView>

// A text with its accents and letter case folded away, for matching people's names the way a user reads them:
// "Müller", "MULLER" and "Mu\u0308ller" all give "muller". Full case folding ("Straße" gives "strasse"), the
// marks of the canonical decomposition dropped ("Ångström", "Ñandú", the dotted capital I), and the Latin letters
// that carry their stroke or ligature in the letter itself written plainly ("Łukasz" gives "lukasz", "Søren"
// "soren", "Œuvre" "oeuvre", the dotless i "i"). Every other character stays as it is, so blanks, punctuation and
// the characters with a meaning in a pattern keep it. The result may be longer or shorter than the text.
QString foldAccentsAndCase(QStringView text);
