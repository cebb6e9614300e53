// SPDX-License-Identifier: GPL-3.0-or-later
#include "core/sync/sync_fields.h"

#include <QCryptographicHash>
#include <QJsonArray>
#include <QJsonDocument>

// Holds a person's fields as an array of strings by column index, with the referrer in one extra
// slot past the last column. Values come in from a record or from JSON, and travels() decides
// which columns are copied in both directions. Going back to a record they pass through fitted()
// first, while the JSON and the digest built on it use the values as they stand.
bool SyncFields::travels(int i) {
    if (i == kReferrer)
        return true;
    return i >= 0 && i < kColumnCount && dataColumns()[static_cast<std::size_t>(i)].text;
}

QString SyncFields::label(int i) {
    switch (i) {
    case kReferrer:
        return QStringLiteral("Referred by");
    case static_cast<int>(Col::PREFIX):
        return QStringLiteral("Prefix");
    case static_cast<int>(Col::FIRST_NAME):
        return QStringLiteral("First name");
    case static_cast<int>(Col::LAST_NAME):
        return QStringLiteral("Last name");
    case static_cast<int>(Col::SUFFIX):
        return QStringLiteral("Suffix");
    case static_cast<int>(Col::COMPANY):
        return QStringLiteral("Company");
    case static_cast<int>(Col::ADDR):
        return QStringLiteral("Address");
    case static_cast<int>(Col::CITY):
        return QStringLiteral("City");
    case static_cast<int>(Col::STATE):
        return QStringLiteral("State");
    case static_cast<int>(Col::ZIP):
        return QStringLiteral("ZIP");
    case static_cast<int>(Col::PHONE):
        return QStringLiteral("Business phone");
    case static_cast<int>(Col::FAX_PHONE):
        return QStringLiteral("Fax");
    case static_cast<int>(Col::HOME_PHONE):
        return QStringLiteral("Home phone");
    case static_cast<int>(Col::E_MAIL):
        return QStringLiteral("E-mail");
    case static_cast<int>(Col::TITLE):
        return QStringLiteral("Title");
    case static_cast<int>(Col::NOTES):
        return QStringLiteral("Notes");
    default:
        return QString::fromLatin1(dataColumns()[static_cast<std::size_t>(i)].name);
    }
}

// Columns that do not travel keep an empty string, so they never make two sets of fields differ.
SyncFields SyncFields::fromRecord(const PersonRecord& person, const QString& referrerUid) {
    SyncFields f;
    for (int i = 0; i < kColumnCount; ++i)
        if (travels(i))
            f[i] = person.text(static_cast<Col>(i));
    f[kReferrer] = referrerUid;
    return f;
}

// The referrer's slot lies past the loop's end and is not in the record, so a caller has to store
// it separately. Empty text becomes a null value.
PersonRecord SyncFields::toRecord() const {
    PersonRecord r;
    const SyncFields fit = fitted();
    for (int i = 0; i < kColumnCount; ++i)
        if (travels(i))
            r[static_cast<Col>(i)] = fit[i].isEmpty() ? QVariant() : QVariant(fit[i]);
    return r;
}

SyncFields SyncFields::fitted() const {
    SyncFields f = *this;
    for (int i = 0; i < kColumnCount; ++i) {
        const int size = dataColumns()[static_cast<std::size_t>(i)].size;
        QString& v = f[i];
        if (size <= 0 || v.size() <= size)
            continue;
        // The column counts whole characters: count code points, and never keep half of a pair.
        int units = 0, chars = 0;
        // With size 3, "a", an emoji stored as a surrogate pair, "b" and "c" give units 1, 3, 4
        // and chars 1, 2, 3, so the cut falls after "b".
        while (units < v.size() && chars < size) {
            units += (v[units].isHighSurrogate() && units + 1 < v.size()) ? 2 : 1;
            ++chars;
        }
        v.truncate(units);
    }
    return f;
}

QByteArray SyncFields::toJson() const {
    QJsonArray a;
    for (const QString& v : values)
        a.append(v);
    return QJsonDocument(a).toJson(QJsonDocument::Compact);
}

// Text that does not parse gives an empty array and so all fields empty; missing entries stay
// empty and surplus ones are ignored.
SyncFields SyncFields::fromJson(const QByteArray& json) {
    SyncFields f;
    const QJsonArray a = QJsonDocument::fromJson(json).array();
    for (int i = 0; i < kCount && i < a.size(); ++i)
        f[i] = a[i].toString();
    return f;
}

// Hashes the JSON, so the order and number of the slots count as well as their text.
QByteArray SyncFields::digest() const {
    return QCryptographicHash::hash(toJson(), QCryptographicHash::Sha1).toHex();
}
