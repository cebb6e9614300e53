// SPDX-License-Identifier: GPL-3.0-or-later
#include "core/interchange/table/separated_text.h"

#include "core/exchange/code_page.h"

namespace SeparatedText {

Encoding guessEncoding(QByteArrayView bytes) {
    if (bytes.startsWith(QByteArrayView(CodePage::kUtf8Bom)))
        return Encoding::Utf8;
    return CodePage::isValidUtf8(bytes) ? Encoding::Utf8 : Encoding::Cp1252;
}

QString decode(QByteArrayView bytes, Encoding encoding) {
    if (bytes.startsWith(QByteArrayView(CodePage::kUtf8Bom)))
        bytes = bytes.sliced(3);
    if (encoding == Encoding::Utf8)
        return QString::fromUtf8(bytes);
    QByteArray utf8;
    CodePage::appendCp1252AsUtf8(utf8, bytes);
    return QString::fromUtf8(utf8);
}

QChar guessSeparator(const QString& text) {
    int comma = 0, semicolon = 0, tab = 0;
    bool quoted = false;
    for (QChar c : text) {
        if (c == QLatin1Char('"'))
            quoted = !quoted;
        else if (!quoted && (c == QLatin1Char('\n') || c == QLatin1Char('\r')))
            break;
        else if (!quoted)
            comma += c == QLatin1Char(','), semicolon += c == QLatin1Char(';'), tab += c == QLatin1Char('\t');
    }
    if (tab > comma && tab >= semicolon)
        return QLatin1Char('\t');
    if (semicolon > comma)
        return QLatin1Char(';');
    return QLatin1Char(',');
}

QList<Record> records(const QString& text, QChar sep, int maxRecords) {
    QList<Record> out;
    const qsizetype n = text.size();
    qsizetype i = 0;
    int line = 1;
    auto atLineEnd = [&](qsizetype k) {
        return k < n && (text[k] == QLatin1Char('\r') || text[k] == QLatin1Char('\n'));
    };
    auto skipLineEnd = [&] {
        if (text[i] == QLatin1Char('\r') && i + 1 < n && text[i + 1] == QLatin1Char('\n'))
            ++i;
        ++i;
        ++line;
    };
    while (i < n && (maxRecords == 0 || out.size() < maxRecords)) {
        if (atLineEnd(i)) { // a blank line
            skipLineEnd();
            continue;
        }
        Record r;
        r.line = line;
        for (;;) {
            QString field;
            if (i < n && text[i] == QLatin1Char('"')) {
                ++i;
                for (; i < n; ++i) {
                    if (text[i] == QLatin1Char('"')) {
                        if (i + 1 < n && text[i + 1] == QLatin1Char('"')) {
                            field += QLatin1Char('"');
                            ++i;
                            continue;
                        }
                        ++i;
                        break;
                    }
                    if (text[i] == QLatin1Char('\n') ||
                        (text[i] == QLatin1Char('\r') && !(i + 1 < n && text[i + 1] == QLatin1Char('\n'))))
                        ++line;
                    field += text[i];
                }
            }
            // The rest up to the separator or the line end (all of an unquoted field).
            while (i < n && text[i] != sep && !atLineEnd(i))
                field += text[i++];
            r.fields << field;
            if (i < n && text[i] == sep) {
                ++i;
                continue;
            }
            break;
        }
        out << r;
        if (i < n)
            skipLineEnd();
    }
    return out;
}

void appendRecord(QString& out, const QStringList& fields) {
    for (qsizetype k = 0; k < fields.size(); ++k) {
        if (k)
            out += QLatin1Char(',');
        const QString& f = fields[k];
        const bool quote = f.contains(QLatin1Char(',')) || f.contains(QLatin1Char('"')) ||
                           f.contains(QLatin1Char('\n')) || f.contains(QLatin1Char('\r')) ||
                           (!f.isEmpty() && (f.front().isSpace() || f.back().isSpace()));
        if (!quote) {
            out += f;
            continue;
        }
        out += QLatin1Char('"');
        for (QChar c : f) {
            if (c == QLatin1Char('"'))
                out += QLatin1Char('"');
            out += c;
        }
        out += QLatin1Char('"');
    }
    out += QStringLiteral("\r\n");
}

} // namespace SeparatedText
