// SPDX-License-Identifier: GPL-3.0-or-later
#include "core/sync/kept_properties.h"

#include "core/interchange/vcard/vcard_writer.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QRegularExpression>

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
} // namespace

KeptProperties KeptProperties::of(const VCard& card, const QList<VCardMapping::Unmapped>& unmapped) {
    KeptProperties kept;
    const bool from21 = card.version == QLatin1String("2.1");
    kept.version = card.version == QLatin1String("4.0") ? VCardMapping::Version::V4 : VCardMapping::Version::V3;
    for (const VCardMapping::Unmapped& u : unmapped) {
        if (u.property < 0 || u.property >= card.properties.size())
            continue;
        const VCardProperty& p = card.properties[u.property];
        QString value = p.value;
        value.replace(lineBreak(), QStringLiteral("\\n")); // a decoded 2.1 value may hold them
        kept.properties.append(
            {p.group.isEmpty() ? p.name : p.group + QLatin1Char('.') + p.name, paramsText(p, from21), value, u.note});
    }
    if (kept.properties.isEmpty())
        kept.version = VCardMapping::Version::V4; // nothing to keep: the card is written as any other
    return kept;
}

QString KeptProperties::noteFor(const QString& notes, KeptProperties* written) const {
    QStringList lines = notes.isEmpty() ? QStringList() : notes.split(lineBreak());
    written->version = version;
    written->properties.clear();
    // The lines were added after the card's own note: each is looked for from the end.
    std::vector<bool> goes(static_cast<std::size_t>(properties.size()), false);
    for (qsizetype i = properties.size() - 1; i >= 0; --i) {
        const Property& p = properties[i];
        if (p.note.isEmpty()) {
            goes[static_cast<std::size_t>(i)] = true;
            continue;
        }
        const qsizetype at = lines.lastIndexOf(p.note);
        if (at >= 0) {
            lines.removeAt(at);
            goes[static_cast<std::size_t>(i)] = true;
        }
    }
    for (qsizetype i = 0; i < properties.size(); ++i)
        if (goes[static_cast<std::size_t>(i)])
            written->properties.append(properties[i]);
    return lines.join(QStringLiteral("\r\n"));
}

void KeptProperties::write(VCardWriter& out) const {
    for (const Property& p : properties)
        out.property(p.name, p.params, p.value);
}

QByteArray KeptProperties::toJson() const {
    if (properties.isEmpty())
        return {};
    QJsonArray list;
    for (const Property& p : properties)
        list.append(QJsonObject{{QStringLiteral("name"), p.name},
                                {QStringLiteral("params"), p.params},
                                {QStringLiteral("value"), p.value},
                                {QStringLiteral("note"), p.note}});
    return QJsonDocument(
               QJsonObject{{QStringLiteral("version"),
                            version == VCardMapping::Version::V4 ? QStringLiteral("4.0") : QStringLiteral("3.0")},
                           {QStringLiteral("properties"), list}})
        .toJson(QJsonDocument::Compact);
}

KeptProperties KeptProperties::fromJson(const QByteArray& json) {
    KeptProperties kept;
    if (json.isEmpty())
        return kept;
    const QJsonObject o = QJsonDocument::fromJson(json).object();
    kept.version = o.value(QStringLiteral("version")).toString() == QLatin1String("4.0") ? VCardMapping::Version::V4
                                                                                         : VCardMapping::Version::V3;
    for (const QJsonValue& v : o.value(QStringLiteral("properties")).toArray()) {
        const QJsonObject p = v.toObject();
        const QString name = p.value(QStringLiteral("name")).toString();
        if (name.isEmpty())
            continue;
        kept.properties.append({name, p.value(QStringLiteral("params")).toString(),
                                p.value(QStringLiteral("value")).toString(),
                                p.value(QStringLiteral("note")).toString()});
    }
    return kept;
}
