// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QString>

class QIODevice;

// Writes records of the comma-separated person file: every field between double quotes, fields separated by a
// comma, each record ended by CR LF. Quotes and line breaks inside a value are written unchanged, as the file's
// readers expect; an empty (or null) value is an empty field.
class RecordWriter {
public:
    enum class Encoding {
        Cp1252, // one byte a character
        Utf8    // with a byte-order mark at the start
    };

    // The device must be open for writing and outlive the writer. The UTF-8 writer starts with the mark.
    RecordWriter(QIODevice& out, Encoding encoding);
    ~RecordWriter();

    // Writes one record of UTF-8 values. False, with nothing of the record written, when the encoding is code
    // page 1252 and a value holds a character it has no byte for.
    bool write(const QByteArrayView* values, int count);
    // Writes what is still held back; false when the device refused any of it (failure() says why).
    bool finish();
    // Why the device refused, in the words a user knows ("the disk is full").
    QString failure() const;

private:
    bool flush();

    QIODevice& m_out;
    Encoding m_encoding;
    QByteArray m_pending; // whole records not yet written
    bool m_failed = false;
    int m_errno = 0; // of the write that failed
};
