// SPDX-License-Identifier: GPL-3.0-or-later
#include "core/exchange/field_reader.h"

#include <algorithm>
#include <cstring>

#include <QIODevice>

namespace {
constexpr qsizetype kPiece = 64 * 1024;
// How far past a quote and a line end the reader looks for the next field's start; beyond that, blanks and blank
// lines count as the end of the file.
constexpr qsizetype kLookAhead = 4096;

bool lineEnd(int c) {
    return c == '\r' || c == '\n';
}
} // namespace

FieldReader::FieldReader(QIODevice& in) : m_in(in) {}

bool FieldReader::fill(qsizetype wanted) {
    while (m_buf.size() - m_pos < wanted && !m_deviceEnd) {
        if (m_pos > 0 && m_pos >= m_buf.size() / 2) {
            m_buf.remove(0, m_pos);
            m_pos = 0;
        }
        const qsizetype old = m_buf.size();
        m_buf.resize(old + kPiece);
        const qint64 n = m_in.read(m_buf.data() + old, kPiece);
        m_buf.resize(old + qMax<qint64>(n, 0));
        if (m_nulsDropped && n > 0 && std::memchr(m_buf.constData() + old, '\0', static_cast<size_t>(n))) {
            char* from = m_buf.data() + old;
            m_buf.resize(std::remove(from, from + n, '\0') - m_buf.data());
        }
        if (n < 0) {
            m_failed = true;
            m_deviceEnd = true;
        } else if (n == 0) {
            // A sequential device with nothing more to give now has ended, as a file has.
            m_deviceEnd = true;
        }
        m_taken += qMax<qint64>(n, 0);
    }
    return m_buf.size() - m_pos >= wanted;
}

int FieldReader::peek(qsizetype ahead) {
    if (m_pos + ahead >= m_buf.size() && !fill(ahead + 1))
        return -1;
    return static_cast<unsigned char>(m_buf[m_pos + ahead]);
}

void FieldReader::countLines(const char* from, qsizetype n) {
    if (n <= 0)
        return;
    const auto size = static_cast<size_t>(n);
    if (!std::memchr(from, '\n', size) && !std::memchr(from, '\r', size)) {
        m_afterCr = false;
        return;
    }
    for (qsizetype i = 0; i < n; ++i) {
        if (from[i] == '\r' || (from[i] == '\n' && !m_afterCr))
            ++m_line;
        m_afterCr = from[i] == '\r';
    }
}

bool FieldReader::atEnd() {
    for (;;) {
        const int c = peek(0);
        if (c < 0)
            return true;
        if (!lineEnd(c) && !(m_blanks == Blanks::Trimmed && blank(c)))
            return false;
        countLines(m_buf.constData() + m_pos, 1);
        ++m_pos;
        m_afterSeparator = false;
    }
}

bool FieldReader::closesField(qsizetype at) {
    qsizetype i = at + 1;
    while (blank(peek(i)) && i - at < kLookAhead)
        ++i;
    int c = peek(i);
    if (c < 0)
        return true;
    if (m_quotes == Quotes::Rfc4180)
        return c == m_separator || lineEnd(c);
    if (m_last) {
        // The notes end their record: a separator after a quote is prose, a line end closes them only before the next
        // record's start.
        if (!lineEnd(c))
            return false;
        while ((blank(peek(i)) || lineEnd(peek(i))) && i - at < kLookAhead)
            ++i;
        c = peek(i);
        if (c < 0 || c == m_separator || i - at >= kLookAhead)
            return true;
        if (c != '"')
            return false;
        // The next record's first field: a quote, and on the same line a quote and a separator (its value may hold
        // quotes of its own).
        for (++i; (c = peek(i)) >= 0 && !lineEnd(c); ++i) {
            if (i - at >= kLookAhead)
                return true;
            if (c != '"')
                continue;
            qsizetype j = i + 1;
            while (blank(peek(j)) && j - at < kLookAhead)
                ++j;
            if (peek(j) == m_separator)
                return true;
        }
        return false;
    }
    if (c == m_separator) {
        // The file quotes every field: a separator ends this one only where the next begins, with its quote (or
        // is empty). A quote and a separator before anything else are the value's own ("a",b@example.com).
        ++i;
        while (blank(peek(i)) && i - at < kLookAhead)
            ++i;
        c = peek(i);
        return c < 0 || c == '"' || c == m_separator || lineEnd(c) || i - at >= kLookAhead;
    }
    if (lineEnd(c)) {
        while ((blank(peek(i)) || lineEnd(peek(i))) && i - at < kLookAhead)
            ++i;
        c = peek(i);
        return c < 0 || c == '"' || c == m_separator || i - at >= kLookAhead;
    }
    return false;
}

void FieldReader::append(QByteArray& field, const char* from, qsizetype n) {
    if (m_tooLong)
        return;
    if (field.size() + n > m_maxField) {
        m_tooLong = true;
        field.clear();
        return;
    }
    field.append(from, n);
}

void FieldReader::skipToTerminator() {
    for (;;) {
        const int c = peek(0);
        if (c < 0) {
            m_afterSeparator = false;
            return;
        }
        ++m_pos;
        if (c == m_separator) {
            m_afterCr = false;
            m_afterSeparator = true;
            return;
        }
        if (lineEnd(c)) {
            ++m_line;
            m_afterCr = false;
            if (c == '\r' && peek(0) == '\n')
                ++m_pos;
            m_afterSeparator = false;
            return;
        }
    }
}

void FieldReader::readPlain(QByteArray& field) {
    for (;;) {
        if (m_pos >= m_buf.size() && !fill(1))
            return;
        const char* start = m_buf.constData() + m_pos;
        const char* end = m_buf.constData() + m_buf.size();
        const char* p = start;
        while (p < end && *p != m_separator && *p != '\r' && *p != '\n')
            ++p;
        append(field, start, p - start);
        m_pos += p - start;
        if (p < end)
            return;
    }
}

FieldReader::Status FieldReader::read(QByteArray& field, bool last) {
    field.clear();
    m_afterCr = false; // a field never begins inside a CR LF pair
    m_last = last;
    m_tooLong = false;
    m_lastQuoted = false;
    m_unclosed = false;
    int c = peek(0);
    while (m_blanks == Blanks::Trimmed && blank(c)) {
        ++m_pos;
        c = peek(0);
    }
    if (c < 0) {
        // A separator just before the end of the file still promises a field: an empty one.
        const bool promised = m_afterSeparator;
        m_afterSeparator = false;
        if (m_failed)
            return Status::ReadError;
        return promised ? Status::Ok : Status::PastEnd;
    }
    if (c == '"') {
        m_lastQuoted = true;
        ++m_pos;
        for (;;) {
            if (m_pos >= m_buf.size() && !fill(1)) {
                m_afterSeparator = false; // the file ends inside the quotes: the field is what came before
                m_unclosed = true;
                break;
            }
            const char* start = m_buf.constData() + m_pos;
            const qsizetype left = m_buf.size() - m_pos;
            const auto* quote = static_cast<const char*>(std::memchr(start, '"', static_cast<size_t>(left)));
            if (!quote) {
                append(field, start, left);
                countLines(start, left);
                m_pos = m_buf.size();
                continue;
            }
            const qsizetype run = quote - start;
            append(field, start, run);
            countLines(start, run);
            m_afterCr = false; // the quote comes next
            m_pos += run;
            // m_pos is at the quote; the look-ahead may move the buffer, so positions are offsets from m_pos.
            if (m_quotes != Quotes::Strict && peek(1) == '"') {
                append(field, "\"", 1);
                m_pos += 2;
                continue;
            }
            if (m_quotes == Quotes::Spreadsheet) {
                ++m_pos;
                readPlain(field); // what follows the closing quote is the field's too
                skipToTerminator();
                break;
            }
            if (closesField(0)) {
                ++m_pos;
                skipToTerminator();
                break;
            }
            append(field, "\"", 1);
            ++m_pos;
        }
    } else {
        readPlain(field);
        skipToTerminator();
        if (m_blanks == Blanks::Trimmed) {
            qsizetype n = field.size();
            while (n > 0 && blank(field[n - 1]))
                --n;
            field.truncate(n);
        }
    }
    if (m_failed)
        return Status::ReadError;
    return m_tooLong ? Status::TooLong : Status::Ok;
}
