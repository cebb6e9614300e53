// SPDX-License-Identifier: GPL-3.0-or-later
#include "core/interchange/vcard/vcard_reader.h"

#include "core/exchange/code_page.h"

#include <QStringDecoder>

#include <algorithm>

namespace {

struct Line {
    QByteArrayView text;
    int number = 0;
};

// The physical lines (CR LF, LF or CR) with their numbers.
QList<Line> physicalLines(QByteArrayView bytes, int number) {
    QList<Line> lines;
    lines.reserve(bytes.size() / 24);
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
qsizetype valueColon(QByteArrayView line) {
    bool quoted = false;
    for (qsizetype i = 0; i < line.size(); ++i) {
        if (line[i] == '"')
            quoted = !quoted;
        else if (line[i] == ':' && !quoted)
            return i;
    }
    return -1;
}

bool isQuotedPrintable(QByteArrayView head) {
    return head.size() >= 16 && head.contains('=') &&
           QLatin1StringView(head.data(), head.size())
               .contains(QLatin1StringView("QUOTED-PRINTABLE"), Qt::CaseInsensitive);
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

QString decodeBytes(QByteArrayView bytes, const QString& charset, bool utf8File) {
    if (charset.isEmpty() && utf8File)
        return QString::fromUtf8(bytes);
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

// The text of the bytes in their character set; a NUL is nothing, so none reaches a value (or a UID).
QString decodeText(QByteArrayView bytes, const QString& charset, bool utf8File) {
    QString text = decodeBytes(bytes, charset, utf8File);
    if (bytes.contains('\0'))
        text.remove(QChar(u'\0'));
    return text;
}

bool endsCard(QByteArrayView line) {
    return QLatin1StringView(line.trimmed()).compare(QLatin1StringView("END:VCARD"), Qt::CaseInsensitive) == 0;
}

// One parameter, "P=v" or a bare "BARE", into the property's parameters.
void parseParam(QByteArrayView piece, VCardProperty& p, bool utf8File) {
    const QString text = decodeText(piece, {}, utf8File);
    const qsizetype eq = text.indexOf(QLatin1Char('='));
    QString pname = eq < 0 ? QString() : QStringView(text).left(eq).trimmed().toString().toUpper();
    QString value = (eq < 0 ? QStringView(text) : QStringView(text).mid(eq + 1)).trimmed().toString();
    if (value.size() >= 2 && value.startsWith(QLatin1Char('"')) && value.endsWith(QLatin1Char('"')))
        value = value.mid(1, value.size() - 2);
    else if (value.contains(QLatin1Char('"')))
        value.remove(QLatin1Char('"'));
    p.params.append({std::move(pname), std::move(value)});
}

// Splits "group.NAME;P=v;BARE" into the property's group, name and parameters.
void parseHead(QByteArrayView head, VCardProperty& p, bool utf8File) {
    // The pieces are separated by semicolons outside quoted values.
    bool quoted = false;
    qsizetype nameEnd = 0;
    for (; nameEnd < head.size() && (head[nameEnd] != ';' || quoted); ++nameEnd)
        if (head[nameEnd] == '"')
            quoted = !quoted;
    QString name = decodeText(head.first(nameEnd).trimmed(), {}, utf8File);
    const qsizetype dot = name.lastIndexOf(QLatin1Char('.'));
    if (dot >= 0) {
        p.group = name.left(dot);
        name = name.mid(dot + 1);
    }
    p.name = std::move(name).toUpper();
    if (nameEnd == head.size())
        return;
    qsizetype start = nameEnd + 1;
    for (qsizetype i = start; i <= head.size(); ++i) {
        if (i < head.size() && head[i] == '"')
            quoted = !quoted;
        if (i == head.size() || (head[i] == ';' && !quoted)) {
            parseParam(head.sliced(start, i - start), p, utf8File);
            start = i + 1;
        }
    }
}

} // namespace

namespace VCardReader {

QByteArrayView withoutMark(QByteArrayView bytes) {
    return bytes.startsWith(QByteArrayView(CodePage::kUtf8Bom)) ? bytes.sliced(3) : bytes;
}

Result read(QByteArrayView bytes, const std::function<void(VCard&&)>& each, bool binary) {
    bytes = withoutMark(bytes);
    return read(Piece{bytes, 1, CodePage::isValidUtf8(bytes)}, each, binary);
}

std::vector<Piece> pieces(QByteArrayView bytes, int count) {
    bytes = withoutMark(bytes);
    const bool utf8 = CodePage::isValidUtf8(bytes);
    std::vector<Piece> out;
    qsizetype start = 0;
    int startLine = 1, line = 1;
    qsizetype i = 0;
    auto isLine = [&](qsizetype at, QByteArrayView text) {
        return bytes.size() - at >= text.size() &&
               QLatin1StringView(bytes.sliced(at, text.size())).compare(QLatin1StringView(text), Qt::CaseInsensitive) ==
                   0 &&
               (bytes.size() - at == text.size() || bytes[at + text.size()] == '\r' || bytes[at + text.size()] == '\n');
    };
    for (int k = 1; k < count; ++k) {
        const qsizetype goal = bytes.size() * k / count;
        // Line by line from where the last piece began, counting them, to the first cut past the goal.
        bool ended = false; // the line before was END:VCARD
        qsizetype cut = -1;
        while (i < bytes.size()) {
            const bool begins = i >= goal && ended && isLine(i, "BEGIN:VCARD");
            if (begins) {
                cut = i;
                break;
            }
            ended = isLine(i, "END:VCARD");
            while (i < bytes.size() && bytes[i] != '\r' && bytes[i] != '\n')
                ++i;
            if (i < bytes.size() && bytes[i] == '\r' && i + 1 < bytes.size() && bytes[i + 1] == '\n')
                ++i;
            if (i < bytes.size()) {
                ++i;
                ++line;
            }
        }
        if (cut < 0)
            break;
        out.push_back({bytes.sliced(start, cut - start), startLine, utf8});
        start = cut;
        startLine = line;
    }
    out.push_back({bytes.sliced(start), startLine, utf8});
    return out;
}

Result read(const Piece& piece, const std::function<void(VCard&&)>& each, bool binary) {
    Result result;
    auto take = [&](VCard&& card) {
        if (each)
            each(std::move(card));
        else
            result.cards.append(std::move(card));
    };
    const QByteArrayView bytes = piece.bytes;
    const bool utf8File = piece.utf8;
    const QList<Line> lines = physicalLines(bytes, piece.firstLine);

    std::vector<VCard> open;  // the cards begun and not ended yet, the outermost first
    std::vector<VCard> ended; // the cards ended inside the outermost, which follow it
    // The outermost card and those inside it, in the order they begin.
    auto takeAll = [&] {
        std::stable_sort(ended.begin(), ended.end(), [](const VCard& a, const VCard& b) { return a.line < b.line; });
        for (VCard& c : ended)
            take(std::move(c));
        ended.clear();
    };
    QByteArray joined; // a logical line of several physical ones
    for (qsizetype i = 0; i < lines.size(); ++i) {
        // The line as it stands in the file, unless it is folded (or a quoted-printable value goes on): then joined.
        QByteArrayView logical = lines[i].text;
        const int number = lines[i].number;
        // Folded lines: the next line begins with a blank or a tab.
        auto folded = [&] {
            return i + 1 < lines.size() && !lines[i + 1].text.isEmpty() &&
                   (lines[i + 1].text[0] == ' ' || lines[i + 1].text[0] == '\t');
        };
        auto unfold = [&] {
            while (folded()) {
                joined += lines[i + 1].text.sliced(1);
                ++i;
            }
            logical = joined;
        };
        if (folded()) {
            joined = logical.toByteArray();
            unfold();
        }
        if (logical.trimmed().isEmpty())
            continue;
        qsizetype colon = valueColon(logical);
        if (colon < 0) {
            if (!open.empty())
                result.problems << QStringLiteral("line %1: no colon after the property's name").arg(number);
            continue;
        }
        VCardProperty p;
        p.line = number;
        parseHead(logical.first(colon), p, utf8File);
        // 2.1: a quoted-printable value goes on to the next line after a soft line break (= at its end).
        if (logical.endsWith('=') && i + 1 < lines.size() && isQuotedPrintable(logical.first(colon))) {
            if (logical.data() != joined.constData())
                joined = logical.toByteArray();
            // A soft line break before END:VCARD ends the value: the card ends there.
            while (joined.endsWith('=') && i + 1 < lines.size() && !endsCard(lines[i + 1].text)) {
                joined.chop(1);
                joined += lines[++i].text;
                unfold();
            }
            logical = joined;
        }
        QByteArray raw;
        QByteArrayView value = logical.sliced(colon + 1);
        auto isVCard = [&] {
            return QLatin1StringView(value.trimmed()).compare(QLatin1StringView("VCARD"), Qt::CaseInsensitive) == 0;
        };
        if (p.name == QLatin1String("BEGIN")) {
            if (isVCard()) {
                // A card inside another (a 2.1 AGENT) is a card of its own, of the outer one's version unless it
                // says otherwise.
                VCard c;
                c.line = number;
                if (!open.empty()) {
                    c.version = open.back().version;
                    result.problems << QStringLiteral("line %1: a card begins inside the card of line %2; it is read "
                                                      "as a card of its own")
                                           .arg(number)
                                           .arg(open.front().line);
                }
                open.push_back(std::move(c));
            }
            continue;
        }
        if (p.name == QLatin1String("END")) {
            if (isVCard() && !open.empty()) {
                ended.push_back(std::move(open.back()));
                open.pop_back();
                if (open.empty())
                    takeAll();
            }
            continue;
        }
        if (open.empty())
            continue; // outside any card
        VCard& card = open.back();
        if (!p.params.isEmpty()) {
            const QString encoding = p.param(QStringLiteral("ENCODING")).toUpper();
            if (encoding == QLatin1String("QUOTED-PRINTABLE") || p.hasType(QStringLiteral("QUOTED-PRINTABLE"))) {
                raw = quotedPrintable(value);
                value = raw;
            } else if (encoding == QLatin1String("BASE64") || encoding == QLatin1String("B") ||
                       p.hasType(QStringLiteral("BASE64"))) {
                if (!binary)
                    value = {}; // a picture or a sound: nothing the program keeps
            }
        }
        p.value = decodeText(value, p.params.isEmpty() ? QString() : p.param(QStringLiteral("CHARSET")), utf8File);
        if (p.name == QLatin1String("VERSION"))
            card.version = p.value.trimmed();
        card.properties.append(std::move(p));
    }
    if (!open.empty()) {
        result.inCard = true;
        for (VCard& c : open) {
            result.problems << QStringLiteral("line %1: the card that begins here is not ended").arg(c.line);
            ended.push_back(std::move(c)); // what it holds is read all the same
        }
        takeAll();
    }
    return result;
}

} // namespace VCardReader
