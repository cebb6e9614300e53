// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <array>

#include <QByteArray>
#include <QString>

#include "core/db/person_record.h"

// What of a person travels to the address book and back, field by field: the text columns of table Data (not the
// ID) and who referred the person, by identity (UID), in place of the REFERRED column. The sync rules compare
// these; the state of the last sync keeps them.
struct SyncFields {
    static constexpr int kReferrer = kColumnCount; // the index of the referrer's UID
    static constexpr int kCount = kColumnCount + 1;

    std::array<QString, kCount> values; // by column index; ID and REFERRED stay empty

    QString& operator[](int i) { return values[static_cast<std::size_t>(i)]; }
    const QString& operator[](int i) const { return values[static_cast<std::size_t>(i)]; }
    bool operator==(const SyncFields&) const = default;

    // The fields compared and written: the text columns and the referrer.
    static bool travels(int i);
    // The name of a field in the user's words ("First name", "Referred by").
    static QString label(int i);

    static SyncFields fromRecord(const PersonRecord& person, const QString& referrerUid);
    // The text columns of a record (ID and REFERRED left null), each cut to what its column holds.
    PersonRecord toRecord() const;
    // Cuts each value to what its column holds, never inside a character (a longer value on the server would
    // otherwise read as changed at every sync).
    SyncFields fitted() const;

    // A stable text of the fields for the state of the last sync, and back.
    QByteArray toJson() const;
    static SyncFields fromJson(const QByteArray& json);
    // A short digest of the fields, to tell whether a person changed without reading the whole state.
    QByteArray digest() const;
};
