// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QByteArray>
#include <QtGlobal>

class QIODevice;

// Reads separated values as a stream of fields: the comma-separated person file, and the files of spreadsheet
// programs and address books (a comma, a semicolon or a tab between the fields). The reader pays no regard to
// lines: a record with too few fields on its line takes the rest from the next one, unless the caller asks
// endedRecord() after each field. Fields come back as the file's bytes (the syntax is plain ASCII in every
// encoding such a file may have: UTF-8 and code page 1252).
//
// With the defaults (a comma, blanks trimmed), as the person file has it:
// - Blanks and tabs before a field are skipped (a tab only where it is not the separator).
// - A field that begins with a double quote runs to its closing quote; separators and line breaks inside belong
//   to it, and so does a quote that is not a closing one (see Quotes). Whatever follows the closing quote up to
//   the next separator or line end is skipped.
// - Any other field ends at the next separator or line end; trailing blanks are dropped.
// - A line end (CR LF, CR or LF) ends a field as a separator does.
//
// Memory stays bounded whatever the input: the device is read in pieces and a field keeps at most maxField()
// bytes, kMaxField unless set (the rest is read past and the field reported TooLong).
class FieldReader {
public:
    // Which quote inside a quoted field closes it: one followed, after blanks, by
    // - Rfc4180 (the common convention of spreadsheets and other programs): a comma, a line end or the end of the
    //   file; two quotes in a row inside the field are one quote of the value. A lone quote before anything else
    //   is kept as it stands, so a file that never doubles its quotes mostly reads as meant.
    // - Strict (for files whose header is quoted throughout, as the export writes it): the end of the file; a
    //   comma followed, after blanks, by a quote (the next field's), another comma, a line end or the end of the
    //   file; or a line end after which (past blank lines) the next field begins with a quote or a comma, or the
    //   file ends. So a value such as "a",b@example.com reads back whole; one holding "," cannot. The last field of a
    //   record (the notes) closes only at a line end, and only when the next line (past blank lines) begins as a record
    //   does (a comma, or a quoted field and a comma), or the file ends.
    // So notes such as He said "no", then left. or Prefers "Bill",not William. read back whole from an exported
    // file.
    // - Spreadsheet (as spreadsheet programs read their files): any quote but two in a row, which are one quote of
    //   the value; and what follows the closing quote up to the separator or the line end belongs to the field
    //   too ("ab"cd reads abcd).
    // "The separator" in all three is the one set (a comma unless told otherwise).
    enum class Quotes { Rfc4180, Strict, Spreadsheet };
    // Blanks (and tabs that are not the separator) around a field: Trimmed, as the person file wants them, skips
    // those before a field, drops those after an unquoted one, and takes a line of blanks for a blank line;
    // Kept keeps them as the field's own (RFC 4180), so only an empty line is a blank one.
    enum class Blanks { Trimmed, Kept };
    enum class Status {
        Ok,
        PastEnd,  // no field left: a read beyond the end of the file
        TooLong,  // the field was longer than kMaxField bytes; it has been read past
        ReadError // the device failed; the reader then stands at its end
    };
    static constexpr qsizetype kMaxField = 1 << 20;

    // The device must be open for reading and outlive the reader; reading starts where it stands.
    explicit FieldReader(QIODevice& in);

    void setQuotes(Quotes q) { m_quotes = q; }
    // The byte between fields: ',' (the default), ';' or '\t'.
    void setSeparator(char separator) { m_separator = separator; }
    void setBlanks(Blanks b) { m_blanks = b; }
    // Whether NUL bytes are left out as the device gives them, as if the file did not hold them (off unless set).
    void setNulsDropped(bool dropped) { m_nulsDropped = dropped; }
    // The most bytes a field keeps (kMaxField unless set).
    void setMaxField(qsizetype bytes) { m_maxField = bytes; }
    qsizetype maxField() const { return m_maxField; }
    // Skips blank lines; true when nothing else is left (so blank lines at the end add nobody).
    bool atEnd();
    // The next field into field (cleared first); last says it is the last field of its record.
    Status read(QByteArray& field, bool last = false);
    // Whether the field read last began with a quote.
    bool lastQuoted() const { return m_lastQuoted; }
    // Whether the field read last began with a quote that nothing closed: it ran to the end of the file.
    bool lastUnclosed() const { return m_unclosed; }
    // Whether the field read last was the last of its line: it ended at a line end or the end of the file, not at
    // a separator.
    bool endedRecord() const { return !m_afterSeparator; }
    // Bytes of the device taken so far.
    qint64 consumed() const { return m_taken - (m_buf.size() - m_pos); }
    // The line of the file the reader stands on, 1 for the first (CR LF, CR and LF each end a line; so do those
    // inside quoted fields).
    qint64 line() const { return m_line; }

private:
    // Byte at m_pos + ahead, reading more of the device when needed; -1 at the end.
    int peek(qsizetype ahead);
    bool fill(qsizetype wanted);
    bool blank(int c) const { return c == ' ' || (c == '\t' && m_separator != '\t'); }
    bool closesField(qsizetype quoteAt);
    // Appends the bytes up to the next separator or line end to field.
    void readPlain(QByteArray& field);
    // Consumes the rest of a field up to and including its separator or line end.
    void skipToTerminator();
    void append(QByteArray& field, const char* from, qsizetype n);
    // Counts the line ends among n bytes taken from the buffer at from.
    void countLines(const char* from, qsizetype n);

    QIODevice& m_in;
    QByteArray m_buf;
    qsizetype m_pos = 0;
    qint64 m_taken = 0;
    qint64 m_line = 1;
    bool m_afterCr = false; // the last byte counted was a CR, so an LF right after it ends no further line
    bool m_deviceEnd = false;
    bool m_failed = false;
    bool m_afterSeparator = false; // the last field ended at a separator, so one more field follows it
    bool m_lastQuoted = false;
    bool m_unclosed = false;
    bool m_tooLong = false;
    bool m_last = false; // the field being read ends its record
    bool m_nulsDropped = false;
    Quotes m_quotes = Quotes::Rfc4180;
    Blanks m_blanks = Blanks::Trimmed;
    char m_separator = ',';
    qsizetype m_maxField = kMaxField;
};
