// SPDX-License-Identifier: GPL-3.0-or-later
#include "core/interchange/table/separated_text.h"

#include "core/exchange/code_page.h"
#include "core/exchange/field_reader.h"

#include <algorithm>
#include <memory>

#include <QBuffer>

namespace {
// After this many quotes that never close, the next one runs to the end of the file as read.
constexpr int kMostUnclosed = 64;

// A character a spreadsheet program takes for the start of a formula at the start of a value (or drops there).
bool formulaStart(QChar c) {
    return c == QLatin1Char('=') || c == QLatin1Char('+') || c == QLatin1Char('-') || c == QLatin1Char('@') ||
           c == QLatin1Char('\t') || c == QLatin1Char('\r');
}

// Whether the value begins with the apostrophe that keeps it text: before a formula's start or another apostrophe.
bool markedAsText(QStringView v) {
    return v.size() >= 2 && v[0] == QLatin1Char('\'') && (formulaStart(v[1]) || v[1] == QLatin1Char('\''));
}
// The bytes without the byte-order mark of their encoding; UTF-16 in its UTF-8 form, held in converted. The
// syntax of the file then stands in single bytes whatever its encoding.
QByteArrayView asUtf8(QByteArrayView bytes, SeparatedText::Encoding encoding, QByteArray& converted) {
    using SeparatedText::Encoding;
    if (encoding == Encoding::Utf16Le || encoding == Encoding::Utf16Be) {
        CodePage::appendUtf16AsUtf8(converted, bytes,
                                    encoding == Encoding::Utf16Le ? CodePage::Utf16::LittleEndian
                                                                  : CodePage::Utf16::BigEndian);
        bytes = converted;
    }
    return bytes.startsWith(QByteArrayView(CodePage::kUtf8Bom)) ? bytes.sliced(3) : bytes;
}
} // namespace

namespace SeparatedText {

QString asText(const QString& value) {
    if ((!value.isEmpty() && formulaStart(value.front())) || markedAsText(value))
        return QLatin1Char('\'') + value;
    return value;
}

QString fromText(const QString& field) {
    return markedAsText(field) ? field.mid(1) : field;
}

Encoding guessEncoding(QByteArrayView bytes) {
    if (bytes.startsWith(QByteArrayView(CodePage::kUtf8Bom)))
        return Encoding::Utf8;
    switch (CodePage::utf16Order(bytes)) {
    case CodePage::Utf16::LittleEndian:
        return Encoding::Utf16Le;
    case CodePage::Utf16::BigEndian:
        return Encoding::Utf16Be;
    case CodePage::Utf16::None:
        break;
    }
    return CodePage::isValidUtf8(bytes) ? Encoding::Utf8 : Encoding::Cp1252;
}

QString decode(QByteArrayView bytes, Encoding encoding) {
    QByteArray utf8;
    bytes = asUtf8(bytes, encoding, utf8);
    if (encoding != Encoding::Cp1252)
        return QString::fromUtf8(bytes);
    QByteArray text;
    CodePage::appendCp1252AsUtf8(text, bytes);
    return QString::fromUtf8(text);
}

QChar guessSeparator(const QString& text) {
    int comma = 0, semicolon = 0, tab = 0;
    bool quoted = false, begun = false; // empty lines before the first record are none
    for (QChar c : text) {
        const bool lineEnd = c == QLatin1Char('\n') || c == QLatin1Char('\r');
        if (!begun && lineEnd)
            continue;
        begun = true;
        if (c == QLatin1Char('"'))
            quoted = !quoted;
        else if (!quoted && lineEnd)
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

QList<Record> records(QByteArrayView bytes, Encoding encoding, QChar sep, int maxRecords, QStringList* problems) {
    QByteArray data;
    bytes = asUtf8(bytes, encoding, data);
    if (encoding != Encoding::Cp1252)
        encoding = Encoding::Utf8;
    // A NUL byte is nothing: none reaches a value.
    if (bytes.contains('\0')) {
        data = bytes.toByteArray();
        data.removeIf([](char c) { return c == '\0'; });
    } else if (data.isEmpty()) {
        data = QByteArray::fromRawData(bytes.data(), bytes.size());
    } else {
        data.remove(0, bytes.data() - data.constData()); // the converted bytes without their mark
    }
    const QByteArrayView all(data);
    const char separator = sep.toLatin1();
    QBuffer in(&data);
    in.open(QIODevice::ReadOnly);
    auto readerAt = [&](qint64 at) {
        in.seek(at);
        auto reader = std::make_unique<FieldReader>(in);
        reader->setSeparator(separator);
        reader->setQuotes(FieldReader::Quotes::Spreadsheet);
        reader->setBlanks(FieldReader::Blanks::Kept);
        // The bytes are held whole already: a field may be as long as they are.
        reader->setMaxField(std::max<qsizetype>(all.size(), FieldReader::kMaxField));
        return reader;
    };
    std::unique_ptr<FieldReader> reader = readerAt(0);
    qint64 begun = 0;       // where the reader began
    qint64 linesBefore = 0; // the lines of the file before the one it began on
    int unclosed = 0;
    QList<Record> out;
    QByteArray field;
    QByteArray utf8;
    auto text = [&](QByteArrayView bytes) {
        if (encoding == Encoding::Utf8)
            return fromText(QString::fromUtf8(bytes));
        utf8.clear();
        CodePage::appendCp1252AsUtf8(utf8, bytes);
        return fromText(QString::fromUtf8(utf8));
    };
    while ((maxRecords == 0 || out.size() < maxRecords) && !reader->atEnd()) {
        Record r;
        r.line = int(linesBefore + reader->line());
        for (;;) {
            const qint64 at = begun + reader->consumed();
            const qint64 line = linesBefore + reader->line();
            if (reader->read(field) != FieldReader::Status::Ok)
                break;
            if (!reader->lastUnclosed() || ++unclosed > kMostUnclosed) {
                r.fields << text(field);
                if (reader->endedRecord())
                    break;
                continue;
            }
            // A quote that never closes would take the rest of the file into one value: it is a character of the
            // value instead, which ends at the next separator or line end, and the reading goes on after it.
            qsizetype end = qsizetype(at) + 1;
            while (end < all.size() && all[end] != separator && all[end] != '\r' && all[end] != '\n')
                ++end;
            const bool more = end < all.size() && all[end] == separator;
            qsizetype next = end;
            if (next < all.size())
                next += all[next] == '\r' && next + 1 < all.size() && all[next + 1] == '\n' ? 2 : 1;
            linesBefore = line - 1 + (!more && end < all.size() ? 1 : 0);
            reader = readerAt(next);
            begun = next;
            r.fields << text(all.sliced(qsizetype(at), end - qsizetype(at)));
            if (problems)
                *problems << QStringLiteral("line %1: the value %2 begins with a quote that is never closed, which "
                                            "was read as a character of it")
                                 .arg(line)
                                 .arg(r.fields.last());
            if (!more)
                break;
        }
        out << r;
    }
    return out;
}

bool isBlank(const Record& record) {
    return std::all_of(record.fields.begin(), record.fields.end(),
                       [](const QString& v) { return v.trimmed().isEmpty(); });
}

void appendRecord(QString& out, const QStringList& fields) {
    for (qsizetype k = 0; k < fields.size(); ++k) {
        if (k)
            out += QLatin1Char(',');
        const QString f = asText(fields[k]);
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
