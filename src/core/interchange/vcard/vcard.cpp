// SPDX-License-Identifier: GPL-3.0-or-later
#include "core/interchange/vcard/vcard.h"

#include <algorithm>

// Looks up the parameters and properties of a card that has been read, and converts property
// values between plain text and their backslash-escaped form. The lookups are linear and take the
// first match in file order, or collect all matches. A structured value must go through
// components() while still escaped: once unescape() has run, a semicolon inside a part looks like
// one between parts.
QString VCardProperty::param(const QString& name) const {
    for (const auto& [n, v] : params)
        if (n.compare(name, Qt::CaseInsensitive) == 0)
            return v;
    return {};
}

// A bare parameter must match as a whole, while a TYPE value is tried piece by piece: "home, work"
// is compared as "home", then as "work" with its blank trimmed.
bool VCardProperty::hasType(const QString& type) const {
    for (const auto& [n, v] : params) {
        if (n.isEmpty() && v.compare(type, Qt::CaseInsensitive) == 0)
            return true;
        if (n != QLatin1String("TYPE"))
            continue;
        // The comma-separated values, compared in place.
        qsizetype start = 0;
        while (start <= v.size()) {
            qsizetype end = v.indexOf(QLatin1Char(','), start);
            if (end < 0)
                end = v.size();
            if (QStringView(v).sliced(start, end - start).trimmed().compare(type, Qt::CaseInsensitive) == 0)
                return true;
            start = end + 1;
        }
    }
    return false;
}

// The pointers lead into properties, so they hold only while the card lives and that list is
// unchanged. The name must be given in upper case, as the comparison is exact.
QList<const VCardProperty*> VCard::all(const QString& name) const {
    QList<const VCardProperty*> found;
    for (const VCardProperty& p : properties)
        if (p.name == name)
            found << &p;
    return found;
}

const VCardProperty* VCard::first(const QString& name) const {
    for (const VCardProperty& p : properties)
        if (p.name == name)
            return &p;
    return nullptr;
}

namespace VCardText {

QString escape(const QString& text) {
    const auto special = [](QChar c) {
        return c == QLatin1Char('\\') || c == QLatin1Char(',') || c == QLatin1Char(';') || c == QLatin1Char('\r') ||
               c == QLatin1Char('\n');
    };
    if (std::none_of(text.begin(), text.end(), special))
        return text; // nothing to escape
    QString out;
    out.reserve(text.size() + 8);
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text[i];
        switch (c.unicode()) {
        case '\\':
            out += QLatin1String("\\\\");
            break;
        case ',':
            out += QLatin1String("\\,");
            break;
        case ';':
            out += QLatin1String("\\;");
            break;
        case '\r':
            // Skips the LF of a CR LF pair, which would otherwise become a second line break.
            if (i + 1 < text.size() && text[i + 1] == QLatin1Char('\n'))
                ++i;
            out += QLatin1String("\\n");
            break;
        case '\n':
            out += QLatin1String("\\n");
            break;
        default:
            out += c;
        }
    }
    return out;
}

namespace {
// Unescapes raw[from, to).
QString unescapeRange(const QString& raw, qsizetype from, qsizetype to) {
    // A range without a backslash needs no rebuilding, and when it spans the whole value raw
    // itself is returned.
    if (QStringView(raw).sliced(from, to - from).indexOf(QLatin1Char('\\')) < 0)
        return from == 0 && to == raw.size() ? raw : raw.sliced(from, to - from); // nothing escaped
    QString out;
    out.reserve(to - from);
    for (qsizetype i = from; i < to; ++i) {
        const QChar c = raw[i];
        // A backslash at the end of the range has nothing to escape and is kept; looking further
        // would reach into the next part.
        if (c != QLatin1Char('\\') || i + 1 >= to) {
            out += c;
            continue;
        }
        // An unknown escape keeps both characters, so "\x" stays "\x", while "\:" loses its
        // backslash although escape() never writes it.
        const QChar next = raw[++i];
        if (next == QLatin1Char('n') || next == QLatin1Char('N'))
            out += QLatin1String("\r\n");
        else if (next == QLatin1Char(',') || next == QLatin1Char(';') || next == QLatin1Char('\\') ||
                 next == QLatin1Char(':'))
            out += next;
        else
            out += c, out += next;
    }
    return out;
}
} // namespace

QString unescape(const QString& raw) {
    return unescapeRange(raw, 0, raw.size());
}

// Splits before unescaping, so "a\;b;c" gives "a;b" and "c". Empty parts keep their place, and an
// empty value gives one empty part.
QStringList components(const QString& raw) {
    QStringList parts;
    parts.reserve(raw.count(QLatin1Char(';')) + 1);
    qsizetype start = 0;
    for (qsizetype i = 0; i < raw.size(); ++i) {
        // Steps over the escaped character, so that neither an escaped semicolon nor the second of
        // two backslashes is taken for syntax.
        if (raw[i] == QLatin1Char('\\')) {
            ++i;
        } else if (raw[i] == QLatin1Char(';')) {
            parts << unescapeRange(raw, start, i);
            start = i + 1;
        }
    }
    parts << unescapeRange(raw, start, raw.size());
    return parts;
}

} // namespace VCardText
