// SPDX-License-Identifier: GPL-3.0-or-later
#include "core/interchange/table/separated_text.h"

#include "core/exchange/code_page.h"
#include "core/exchange/field_reader.h"

#include <algorithm>

#include <QBuffer>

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

QList<Record> records(QByteArrayView bytes, Encoding encoding, QChar sep, int maxRecords) {
    if (bytes.startsWith(QByteArrayView(CodePage::kUtf8Bom)))
        bytes = bytes.sliced(3);
    QByteArray data = QByteArray::fromRawData(bytes.data(), bytes.size());
    QBuffer in(&data);
    in.open(QIODevice::ReadOnly);
    FieldReader reader(in);
    reader.setSeparator(sep.toLatin1());
    reader.setQuotes(FieldReader::Quotes::Spreadsheet);
    reader.setBlanks(FieldReader::Blanks::Kept);
    // The bytes are held whole already: a field may be as long as they are.
    reader.setMaxField(std::max<qsizetype>(bytes.size(), FieldReader::kMaxField));
    QList<Record> out;
    QByteArray field;
    QByteArray utf8;
    while ((maxRecords == 0 || out.size() < maxRecords) && !reader.atEnd()) {
        Record r;
        r.line = int(reader.line());
        do {
            if (reader.read(field) != FieldReader::Status::Ok)
                break;
            if (encoding == Encoding::Utf8) {
                r.fields << QString::fromUtf8(field);
            } else {
                utf8.clear();
                CodePage::appendCp1252AsUtf8(utf8, field);
                r.fields << QString::fromUtf8(utf8);
            }
        } while (!reader.endedRecord());
        out << r;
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
