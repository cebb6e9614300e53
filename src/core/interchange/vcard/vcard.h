// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QList>
#include <QPair>
#include <QString>
#include <QStringList>

// A vCard as read from a file (versions 2.1, 3.0 and 4.0): its properties in file order, with their values
// decoded to text (quoted-printable and the character set undone) but their backslash escapes still in place, as
// the escapes of a structured value (N, ADR) separate its parts.
struct VCardProperty {
    QString group; // "item1" of item1.TEL, empty when none
    QString name;  // upper case
    // Parameters in file order: the name upper case (empty for a 2.1 parameter written without one, TEL;WORK),
    // the value as written, without its quotes.
    QList<QPair<QString, QString>> params;
    QString value;
    int line = 0; // where the property begins in the file, from 1

    // The first value of a parameter, letter case of the name ignored; empty when there is none.
    QString param(const QString& name) const;
    // Whether a type is among the TYPE values (comma-separated, any letter case) or the 2.1 bare parameters.
    bool hasType(const QString& type) const;
};

struct VCard {
    QString version; // as written: "2.1", "3.0", "4.0"
    QList<VCardProperty> properties;
    int line = 0; // of its BEGIN

    QList<const VCardProperty*> all(const QString& name) const;
    const VCardProperty* first(const QString& name) const;
};

// The text rules of property values.
namespace VCardText {
// Escapes a text for a value: backslash, comma, semicolon and line breaks (CR LF, CR or LF each become \n).
QString escape(const QString& text);
// Undoes the escapes: \n and \N are line breaks (written as CR LF, the program's own line end), \, \; \\ the
// characters; a backslash before anything else stands for itself.
QString unescape(const QString& raw);
// The parts of a structured value (separated by semicolons that are not escaped), each unescaped.
QStringList components(const QString& raw);
} // namespace VCardText
