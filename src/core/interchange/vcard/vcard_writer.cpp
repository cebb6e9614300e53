// SPDX-License-Identifier: GPL-3.0-or-later
#include "core/interchange/vcard/vcard_writer.h"

#include <algorithm>

#include <QStringEncoder>

namespace {
constexpr qsizetype kLineBytes = 75;

// Whatever a value holds, it never ends the line it is on: a line break (CR LF, CR or LF) becomes the escape
// "\n" that every version reads as one, and a NUL is dropped. Values the mapping escaped hold none already; this
// keeps a value from elsewhere (an identity another program put in the file) from making a card of its own.
void breakFree(QByteArray& line) {
    const auto unsafe = [](char c) { return c == '\r' || c == '\n' || c == '\0'; };
    if (std::none_of(line.cbegin(), line.cend(), unsafe))
        return;
    QByteArray safe;
    safe.reserve(line.size() + 16);
    for (qsizetype i = 0; i < line.size(); ++i) {
        const char c = line.at(i);
        if (c == '\r' || c == '\n') {
            safe.append("\\n");
            if (c == '\r' && i + 1 < line.size() && line.at(i + 1) == '\n')
                ++i;
        } else if (c != '\0') {
            safe.append(c);
        }
    }
    line = safe;
}
} // namespace

void VCardWriter::property(const QString& name, const QString& params, const QString& value) {
    // The line in UTF-8, made in place of the one before.
    QStringEncoder utf8(QStringEncoder::Utf8, QStringConverter::Flag::Stateless);
    m_line.resize(utf8.requiredSpace(name.size() + params.size() + 1 + value.size()));
    char* end = utf8.appendToBuffer(m_line.data(), name);
    end = utf8.appendToBuffer(end, params);
    *end++ = ':';
    end = utf8.appendToBuffer(end, value);
    m_line.truncate(end - m_line.constData());
    breakFree(m_line);
    const QByteArray& line = m_line;
    qsizetype start = 0;
    qsizetype room = kLineBytes;
    while (line.size() - start > room) {
        qsizetype cut = start + room;
        // Never inside a character: back to the first byte of the one that would be split.
        while (cut > start && (static_cast<unsigned char>(line[cut]) & 0xC0) == 0x80)
            --cut;
        m_out.append(line.constData() + start, cut - start);
        m_out.append("\r\n ");
        start = cut;
        room = kLineBytes - 1; // the blank that begins the folded line counts
    }
    m_out.append(line.constData() + start, line.size() - start);
    m_out.append("\r\n");
}
