// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QByteArray>
#include <QString>

// Writes vCard lines: each property as NAME;PARAMS:VALUE in UTF-8, folded at 75 bytes (never inside a character)
// with CR LF and a blank beginning the next line, as versions 3.0 and 4.0 have it.
class VCardWriter {
public:
    // A property whose value is already escaped (VCardText::escape for each part); params begins with ";" or is
    // empty.
    void property(const QString& name, const QString& params, const QString& value);
    const QByteArray& bytes() const { return m_out; }
    void clear() { m_out.clear(); }

private:
    QByteArray m_out;
    QByteArray m_line; // the property's line before it is folded, kept for the next one
};
