// SPDX-License-Identifier: GPL-3.0-or-later
#include "core/interchange/vcard/vcard_writer.h"

#include <QStringEncoder>

namespace {
constexpr qsizetype kLineBytes = 75;
}

void VCardWriter::property(const QString& name, const QString& params, const QString& value) {
    // The line in UTF-8, made in place of the one before.
    QStringEncoder utf8(QStringEncoder::Utf8, QStringConverter::Flag::Stateless);
    m_line.resize(utf8.requiredSpace(name.size() + params.size() + 1 + value.size()));
    char* end = utf8.appendToBuffer(m_line.data(), name);
    end = utf8.appendToBuffer(end, params);
    *end++ = ':';
    end = utf8.appendToBuffer(end, value);
    m_line.truncate(end - m_line.constData());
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
