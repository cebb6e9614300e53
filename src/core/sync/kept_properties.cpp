// SPDX-License-Identifier: GPL-3.0-or-later
#include "core/sync/kept_properties.h"

#include "core/interchange/vcard/vcard_writer.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QRegularExpression>

#include <bit>

namespace {
// A parameter value as written: quoted when a colon or a semicolon in it would end it.
QString paramValue(const QString& v) {
    if (v.contains(QLatin1Char(':')) || v.contains(QLatin1Char(';')))
        return QLatin1Char('"') + v + QLatin1Char('"');
    return v;
}

// The parameters of a property as the card's version writes them; a 2.1 card's are written as 3.0 has them (a
// bare TYPE named, the character set and quoted-printable gone with the value decoded, base64 as "b").
QString paramsText(const VCardProperty& p, bool from21) {
    QString out;
    for (auto [name, value] : p.params) {
        if (from21) {
            const QString upper = value.toUpper();
            if (name.isEmpty() || name == QLatin1String("ENCODING")) {
                if (upper == QLatin1String("QUOTED-PRINTABLE") || upper == QLatin1String("8BIT"))
                    continue;
                if (upper == QLatin1String("BASE64") || upper == QLatin1String("B")) {
                    name = QStringLiteral("ENCODING");
                    value = QStringLiteral("b");
                } else if (name.isEmpty()) {
                    name = QStringLiteral("TYPE");
                }
            } else if (name == QLatin1String("CHARSET")) {
                continue;
            }
        }
        out += QLatin1Char(';') + (name.isEmpty() ? value : name + QLatin1Char('=') + paramValue(value));
    }
    return out;
}

const QRegularExpression& lineBreak() {
    static const QRegularExpression re(QStringLiteral("\r\n|\r|\n"));
    return re;
}

// The properties a card written here takes from the person's fields and its own bookkeeping, each once; a kept
// one of these would give the card a second name or identity. (A second telephone, e-mail, address or title is
// the card's own beyond the fields, and goes back.)
bool ownedByFields(const QString& name, const QString& params) {
    static const QStringList owned = {
        QStringLiteral("BEGIN"),  QStringLiteral("END"),   QStringLiteral("VERSION"),
        QStringLiteral("PRODID"), QStringLiteral("REV"),   QStringLiteral("UID"),
        QStringLiteral("FN"),     QStringLiteral("N"),     QStringLiteral("ORG"),
        QStringLiteral("NOTE"),   QStringLiteral("AGENT"), QStringLiteral("X-ZINDO-REFERRED-BY"),
    };
    if (owned.contains(name, Qt::CaseInsensitive))
        return true;
    return name.compare(QLatin1String("RELATED"), Qt::CaseInsensitive) == 0 &&
           params.contains(VCardMapping::kReferralType, Qt::CaseInsensitive);
}

// Parameters as a card's line holds them: each after a semicolon, a quoted value closed, no colon outside quotes
// (it would begin the value), no line break.
bool wellFormedParams(const QString& params) {
    if (params.isEmpty())
        return true;
    if (!params.startsWith(QLatin1Char(';')))
        return false;
    bool quoted = false;
    for (QChar c : params) {
        if (c == QLatin1Char('\r') || c == QLatin1Char('\n') || c.unicode() == 0)
            return false;
        if (c == QLatin1Char('"'))
            quoted = !quoted;
        else if (c == QLatin1Char(':') && !quoted)
            return false;
    }
    return !quoted;
}

// The part of a note line before its value ("Birthday: "); empty when it has none.
QString labelOf(const QString& note) {
    const qsizetype at = note.indexOf(QStringLiteral(": "));
    return at > 0 ? note.left(at + 2) : QString();
}

// Whether the value a kept property's note line shows is the property's own as plain text (after "tel:" for a
// telephone written as an address), so a corrected one can take its place: what comes before it in the value.
std::optional<QString> shownPrefix(const KeptProperties::Property& p) {
    const QString shown = p.note.mid(labelOf(p.note).size());
    if (shown.isEmpty() || !p.value.endsWith(shown))
        return std::nullopt;
    const QString prefix = p.value.left(p.value.size() - shown.size());
    if (!prefix.isEmpty() && prefix.compare(QLatin1String("tel:"), Qt::CaseInsensitive) != 0)
        return std::nullopt;
    return prefix;
}

// A value a corrected line can give as it is: one the card holds as plain text, without the characters that
// would need escaping or split it into parts.
bool plainValue(const QString& v) {
    static const QRegularExpression special(QStringLiteral("[\\\\,;]"));
    return !v.contains(special);
}

// The texts of the fields of a property partly read into them, in column order.
QStringList partValues(ColumnMask part, const PersonRecord& person) {
    QStringList values;
    for (int i = 0; i < kColumnCount; ++i)
        if (part & columnBit(static_cast<Col>(i)))
            values << person.text(static_cast<Col>(i));
    return values;
}

QString withoutGroup(const QString& name) {
    return name.mid(name.indexOf(QLatin1Char('.')) + 1);
}

// The mapping's own properties a partly read one may stand in for.
bool standsInForMapped(const KeptProperties::Property& p) {
    const QString name = withoutGroup(p.name);
    return p.part && (name.compare(QLatin1String("ORG"), Qt::CaseInsensitive) == 0 ||
                      name.compare(QLatin1String("ADR"), Qt::CaseInsensitive) == 0);
}
} // namespace

KeptProperties KeptProperties::of(const VCard& card, const QList<VCardMapping::Unmapped>& unmapped,
                                  const PersonRecord& read) {
    KeptProperties kept;
    const bool from21 = card.version == QLatin1String("2.1");
    kept.version = card.version == QLatin1String("4.0") ? VCardMapping::Version::V4 : VCardMapping::Version::V3;
    for (const VCardMapping::Unmapped& u : unmapped) {
        if (u.property < 0 || u.property >= card.properties.size())
            continue;
        const VCardProperty& p = card.properties[u.property];
        QString value = p.value;
        value.replace(lineBreak(), QStringLiteral("\\n")); // a decoded 2.1 value may hold them
        kept.properties.append({p.group.isEmpty() ? p.name : p.group + QLatin1Char('.') + p.name, paramsText(p, from21),
                                value, u.note, u.part, partValues(u.part, read)});
    }
    if (kept.properties.isEmpty())
        kept.version = VCardMapping::Version::V4; // nothing to keep: the card is written as any other
    return kept;
}

QString KeptProperties::noteFor(const PersonRecord& person, KeptProperties* written) const {
    const QString notes = person.text(Col::NOTES);
    QStringList lines = notes.isEmpty() ? QStringList() : notes.split(lineBreak());
    written->version = version;
    written->properties.clear();
    // The lines were added after the card's own note: each is looked for from the end.
    std::vector<std::optional<Property>> goes(static_cast<std::size_t>(properties.size()));
    // A property partly read into fields that changed here: the mapping writes it, its line stays a note.
    std::vector<bool> fieldsChanged(static_cast<std::size_t>(properties.size()), false);
    for (qsizetype i = 0; i < properties.size(); ++i)
        fieldsChanged[static_cast<std::size_t>(i)] =
            properties[i].part && partValues(properties[i].part, person) != properties[i].partValues;
    for (qsizetype i = properties.size() - 1; i >= 0; --i) {
        const Property& p = properties[i];
        if (fieldsChanged[static_cast<std::size_t>(i)])
            continue;
        if (p.note.isEmpty()) {
            goes[static_cast<std::size_t>(i)] = p;
            continue;
        }
        const qsizetype at = lines.lastIndexOf(p.note);
        if (at >= 0) {
            lines.removeAt(at);
            goes[static_cast<std::size_t>(i)] = p;
        }
    }
    // The lines the user corrected after their label: the value a plain one says goes back; another stays as
    // it was, its corrected line in the note beside it. A line whose value was cleared takes its property away.
    for (qsizetype i = properties.size() - 1; i >= 0; --i) {
        const Property& p = properties[i];
        if (goes[static_cast<std::size_t>(i)] || p.note.isEmpty() || fieldsChanged[static_cast<std::size_t>(i)])
            continue;
        const QString label = labelOf(p.note);
        qsizetype at = -1;
        for (qsizetype k = lines.size() - 1; k >= 0 && !label.isEmpty(); --k)
            if (lines[k].startsWith(label) || lines[k] == label.trimmed()) {
                at = k;
                break;
            }
        if (at < 0)
            continue;
        const QString corrected = lines[at].mid(label.size()).trimmed();
        const std::optional<QString> prefix = shownPrefix(p);
        if (corrected.isEmpty()) {
            lines.removeAt(at);
        } else if (prefix && plainValue(corrected) && plainValue(p.value.mid(prefix->size()))) {
            Property now = p;
            now.value = *prefix + corrected;
            now.note = label + corrected;
            lines.removeAt(at);
            goes[static_cast<std::size_t>(i)] = now;
        } else {
            goes[static_cast<std::size_t>(i)] = p;
        }
    }
    for (const std::optional<Property>& p : goes)
        if (p)
            written->properties.append(*p);
    return lines.join(QStringLiteral("\r\n"));
}

QStringList KeptProperties::inPlaceOfMapped() const {
    QStringList names;
    for (const Property& p : properties)
        if (standsInForMapped(p))
            names << withoutGroup(p.name).toUpper();
    return names;
}

void KeptProperties::write(VCardWriter& out) const {
    for (const Property& p : properties)
        out.property(p.name, p.params, p.value);
}

QByteArray KeptProperties::toJson() const {
    QJsonArray list;
    for (const Property& p : properties) {
        QJsonObject o{{QStringLiteral("name"), p.name},
                      {QStringLiteral("params"), p.params},
                      {QStringLiteral("value"), p.value},
                      {QStringLiteral("note"), p.note}};
        if (p.part) {
            o.insert(QStringLiteral("part"), static_cast<qint64>(p.part));
            o.insert(QStringLiteral("partValues"), QJsonArray::fromStringList(p.partValues));
        }
        list.append(o);
    }
    return QJsonDocument(
               QJsonObject{{QStringLiteral("version"),
                            version == VCardMapping::Version::V4 ? QStringLiteral("4.0") : QStringLiteral("3.0")},
                           {QStringLiteral("properties"), list}})
        .toJson(QJsonDocument::Compact);
}

std::optional<KeptProperties> KeptProperties::fromJson(const QByteArray& json) {
    QJsonParseError error;
    const QJsonDocument doc = QJsonDocument::fromJson(json, &error);
    if (error.error != QJsonParseError::NoError || !doc.isObject())
        return std::nullopt;
    const QJsonObject o = doc.object();
    const QJsonValue list = o.value(QStringLiteral("properties"));
    const QString v = o.value(QStringLiteral("version")).toString();
    if (!list.isArray() || (v != QLatin1String("4.0") && v != QLatin1String("3.0")))
        return std::nullopt;
    KeptProperties kept;
    kept.version = v == QLatin1String("4.0") ? VCardMapping::Version::V4 : VCardMapping::Version::V3;
    for (const QJsonValue& each : list.toArray()) {
        const QJsonObject p = each.toObject();
        const auto field = [&p](const char* name) -> std::optional<QString> {
            const QJsonValue f = p.value(QLatin1String(name));
            if (!f.isString())
                return std::nullopt;
            return f.toString();
        };
        const auto name = field("name"), params = field("params"), value = field("value"), note = field("note");
        if (!name || !params || !value || !note)
            return std::nullopt;
        Property read{*name, *params, *value, *note, 0, {}};
        if (p.contains(QLatin1String("part"))) {
            // A part whose values do not match its columns is no part of a card read here.
            read.part = static_cast<ColumnMask>(p.value(QLatin1String("part")).toInteger());
            for (const QJsonValue& v : p.value(QLatin1String("partValues")).toArray())
                read.partValues << v.toString();
            if ((read.part & ~kAllColumns) || read.part == 0 || read.partValues.size() != std::popcount(read.part))
                return std::nullopt;
        }
        if (!writable(read))
            return std::nullopt;
        kept.properties.append(std::move(read));
    }
    return kept;
}

bool KeptProperties::writable(const Property& p) {
    static const QRegularExpression name(QStringLiteral("^(?:[A-Za-z0-9-]+\\.)?([A-Za-z0-9-]+)$"));
    const QRegularExpressionMatch m = name.match(p.name);
    if (!m.hasMatch() || (ownedByFields(m.captured(1), p.params) && !standsInForMapped(p)) ||
        !wellFormedParams(p.params))
        return false;
    return !p.value.contains(QLatin1Char('\r')) && !p.value.contains(QLatin1Char('\n'));
}
