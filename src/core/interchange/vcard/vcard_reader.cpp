// SPDX-License-Identifier: GPL-3.0-or-later
#include "core/interchange/vcard/vcard_reader.h"

#include "core/exchange/code_page.h"

#include <QStringDecoder>

namespace {

struct Line {
    QByteArrayView text;
    int number = 0;
};

// The physical lines (CR LF, LF or CR) with their numbers.
QList<Line> physicalLines(QByteArrayView bytes) {
    QList<Line> lines;
    lines.reserve(bytes.size() / 24);
    int number = 1;
    qsizetype start = 0;
    for (qsizetype i = 0; i <= bytes.size(); ++i) {
        if (i < bytes.size() && bytes[i] != '\r' && bytes[i] != '\n')
            continue;
        lines.append({bytes.sliced(start, i - start), number++});
        if (i < bytes.size() && bytes[i] == '\r' && i + 1 < bytes.size() && bytes[i + 1] == '\n')
            ++i;
        start = i + 1;
    }
    return lines;
}

// The colon that ends a property's name and parameters: the first one outside a quoted parameter value.
qsizetype valueColon(const QByteArray& line) {
    bool quoted = false;
    for (qsizetype i = 0; i < line.size(); ++i) {
        if (line[i] == '"')
            quoted = !quoted;
        else if (line[i] == ':' && !quoted)
            return i;
    }
    return -1;
}

bool isQuotedPrintable(const QByteArray& head) {
    return head.size() >= 16 && head.contains('=') && head.toUpper().contains("QUOTED-PRINTABLE");
}

QByteArray quotedPrintable(QByteArrayView in) {
    QByteArray out;
    out.reserve(in.size());
    auto hex = [](char c) -> int {
        if (c >= '0' && c <= '9')
            return c - '0';
        if (c >= 'A' && c <= 'F')
            return c - 'A' + 10;
        if (c >= 'a' && c <= 'f')
            return c - 'a' + 10;
        return -1;
    };
    for (qsizetype i = 0; i < in.size(); ++i) {
        if (in[i] == '=' && i + 2 < in.size() + 0 && hex(in[i + 1]) >= 0 && hex(in[i + 2]) >= 0) {
            out += char(hex(in[i + 1]) * 16 + hex(in[i + 2]));
            i += 2;
        } else if (in[i] == '=' && i + 1 == in.size()) {
            // a soft line break at the very end
        } else {
            out += in[i];
        }
    }
    return out;
}

QString decodeText(const QByteArray& bytes, const QString& charset, bool utf8File) {
    const QString cs = charset.trimmed().toUpper();
    if (cs.isEmpty())
        return utf8File ? QString::fromUtf8(bytes) : [&] {
            QByteArray utf8;
            CodePage::appendCp1252AsUtf8(utf8, bytes);
            return QString::fromUtf8(utf8);
        }();
    if (cs == QLatin1String("UTF-8") || cs == QLatin1String("UTF8"))
        return QString::fromUtf8(bytes);
    if (cs == QLatin1String("US-ASCII") || cs == QLatin1String("ISO-8859-1") || cs == QLatin1String("LATIN1") ||
        cs == QLatin1String("WINDOWS-1252") || cs == QLatin1String("CP1252")) {
        // Code page 1252 is ISO 8859-1 with letters where 8859-1 has control characters: it reads both.
        QByteArray utf8;
        CodePage::appendCp1252AsUtf8(utf8, bytes);
        return QString::fromUtf8(utf8);
    }
    QStringDecoder decoder(cs.toLatin1().constData());
    if (decoder.isValid())
        return decoder.decode(bytes);
    QByteArray utf8;
    CodePage::appendCp1252AsUtf8(utf8, bytes);
    return QString::fromUtf8(utf8);
}

// Splits "group.NAME;P=v;BARE" into the property's group, name and parameters.
void parseHead(const QByteArray& head, VCardProperty& p, bool utf8File) {
    QList<QByteArray> pieces;
    if (!head.contains(';')) {
        pieces << head;
    } else {
        bool quoted = false;
        qsizetype start = 0;
        for (qsizetype i = 0; i <= head.size(); ++i) {
            if (i < head.size() && head[i] == '"')
                quoted = !quoted;
            if (i == head.size() || (head[i] == ';' && !quoted)) {
                pieces << head.mid(start, i - start);
                start = i + 1;
            }
        }
    }
    QString name = decodeText(pieces.takeFirst().trimmed(), {}, utf8File);
    const qsizetype dot = name.lastIndexOf(QLatin1Char('.'));
    if (dot >= 0) {
        p.group = name.left(dot);
        name = name.mid(dot + 1);
    }
    p.name = name.toUpper();
    for (const QByteArray& piece : pieces) {
        const QString text = decodeText(piece, {}, utf8File);
        const qsizetype eq = text.indexOf(QLatin1Char('='));
        QString pname = eq < 0 ? QString() : text.left(eq).trimmed().toUpper();
        QString value = (eq < 0 ? text : text.mid(eq + 1)).trimmed();
        if (value.size() >= 2 && value.startsWith(QLatin1Char('"')) && value.endsWith(QLatin1Char('"')))
            value = value.mid(1, value.size() - 2);
        else
            value.remove(QLatin1Char('"'));
        p.params.append({pname, value});
    }
}

} // namespace

namespace VCardReader {

Result read(QByteArrayView bytes) {
    Result result;
    if (bytes.startsWith(QByteArrayView(CodePage::kUtf8Bom)))
        bytes = bytes.sliced(3);
    const bool utf8File = CodePage::isValidUtf8(bytes);
    const QList<Line> lines = physicalLines(bytes);

    VCard card;
    int depth = 0; // 1 inside a card, more inside a card nested in it
    for (qsizetype i = 0; i < lines.size(); ++i) {
        QByteArray logical = lines[i].text.toByteArray();
        const int number = lines[i].number;
        // Folded lines: the next line begins with a blank or a tab.
        auto unfold = [&] {
            while (i + 1 < lines.size() && !lines[i + 1].text.isEmpty() &&
                   (lines[i + 1].text[0] == ' ' || lines[i + 1].text[0] == '\t')) {
                logical += lines[i + 1].text.sliced(1);
                ++i;
            }
        };
        unfold();
        if (logical.trimmed().isEmpty())
            continue;
        qsizetype colon = valueColon(logical);
        if (colon < 0) {
            if (depth > 0)
                result.problems << QStringLiteral("line %1: no colon after the property's name").arg(number);
            continue;
        }
        QByteArray head = logical.left(colon);
        // 2.1: a quoted-printable value goes on to the next line after a soft line break (= at its end).
        if (isQuotedPrintable(head)) {
            while (logical.endsWith('=') && i + 1 < lines.size()) {
                logical.chop(1);
                logical += lines[++i].text;
                unfold();
            }
        }
        VCardProperty p;
        p.line = number;
        parseHead(head, p, utf8File);
        QByteArray raw = logical.mid(colon + 1);
        if (p.name == QLatin1String("BEGIN")) {
            if (raw.trimmed().toUpper() == "VCARD") {
                if (depth++ == 0) {
                    card = VCard();
                    card.line = number;
                }
            }
            continue;
        }
        if (p.name == QLatin1String("END")) {
            if (raw.trimmed().toUpper() == "VCARD" && depth > 0 && --depth == 0)
                result.cards.append(card);
            continue;
        }
        if (depth != 1)
            continue; // outside any card, or inside one nested in it
        const QString encoding = p.param(QStringLiteral("ENCODING")).toUpper();
        if (encoding == QLatin1String("QUOTED-PRINTABLE") || p.hasType(QStringLiteral("QUOTED-PRINTABLE")))
            raw = quotedPrintable(raw);
        else if (encoding == QLatin1String("BASE64") || encoding == QLatin1String("B") ||
                 p.hasType(QStringLiteral("BASE64")))
            raw.clear(); // a picture or a sound: nothing the program keeps
        p.value = decodeText(raw, p.param(QStringLiteral("CHARSET")), utf8File);
        if (p.name == QLatin1String("VERSION"))
            card.version = p.value.trimmed();
        card.properties.append(p);
    }
    if (depth > 0) {
        result.problems << QStringLiteral("line %1: the card that begins here is not ended").arg(card.line);
        result.cards.append(card); // what it holds is read all the same
    }
    return result;
}

} // namespace VCardReader
