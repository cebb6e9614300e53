// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QList>
#include <QString>
#include <QStringList>

// Separated-values files as spreadsheet programs and address books write them (RFC 4180, and the same with a
// semicolon or a tab between the fields): the encoding and the separator guessed, the records read, and the records
// written.
namespace SeparatedText {

// UTF-16 in either byte order is the "Unicode text" of spreadsheet and mail programs.
enum class Encoding { Utf8, Cp1252, Utf16Le, Utf16Be };

// UTF-8 when the bytes begin with its byte-order mark; UTF-16 when they begin with its mark or show its NUL bytes
// (CodePage::utf16Order); UTF-8 when they are valid UTF-8 throughout; code page 1252 otherwise.
Encoding guessEncoding(QByteArrayView bytes);
// The text of the bytes in that encoding, a byte-order mark left out.
QString decode(QByteArrayView bytes, Encoding encoding);

// The separator of the first record (empty lines before it are none): whichever of comma, semicolon and tab comes
// most often outside quotes; a comma when none does.
QChar guessSeparator(const QString& text);

struct Record {
    QStringList fields;
    int line = 0; // where it begins, from 1
};
// The records of the bytes (a byte-order mark at the start left out), read by the one reader of separated values
// (FieldReader) as spreadsheet programs write them: fields separated by sep, records by CR LF, LF or CR; a field
// that begins with a quote runs to its closing quote (a doubled quote inside is one quote; separators and line
// breaks inside belong to it), and what follows the closing quote up to the next separator is kept with it. A
// quote inside a field that does not begin with one is an ordinary character, and blanks around a field are its
// own. Empty lines are no records. A quote that opens a field and is never closed is a character of the field,
// which then ends as an unquoted one does (the reading goes on after it, and problems names its line: "line 12:
// ..."). NUL bytes are left out, and a value marked as text (fromText) is read without its mark. At most
// maxRecords are read (0: all).
QList<Record> records(QByteArrayView bytes, Encoding encoding, QChar sep, int maxRecords = 0,
                      QStringList* problems = nullptr);

// Whether every field of the record is empty or blanks: what spreadsheet programs write for an empty row.
bool isBlank(const Record& record);

// A value a spreadsheet program would take for a formula (it begins with = + - @, a tab or a CR) written so that
// the program keeps it as text: after an apostrophe; so is a value that begins with an apostrophe before one of
// those or another apostrophe, which the reading would otherwise take for the mark. fromText undoes it: the
// reading gives back every value as written.
QString asText(const QString& value);
QString fromText(const QString& field);

// One record in RFC 4180 form, ended by CR LF: every value as text (asText), a field with a comma, a quote, a line
// break or a blank at either end between quotes, with its quotes doubled; the others as they are.
void appendRecord(QString& out, const QStringList& fields);

} // namespace SeparatedText
