// SPDX-License-Identifier: GPL-3.0-or-later
#include "core/sync/sync_settings.h"

#include "core/app/app_settings.h"

namespace {
// Keeps the server URL and user name as two entries in the settings' More map, under keys shared
// by the readers and the writer.
const QString kUrl = QStringLiteral("SyncUrl");
const QString kUser = QStringLiteral("SyncUser");
} // namespace

QString SyncSettings::url(const AppSettings& s) {
    return s.More.value(kUrl);
}

QString SyncSettings::user(const AppSettings& s) {
    return s.More.value(kUser);
}

void SyncSettings::set(AppSettings& s, const QString& url, const QString& user) {
    // A line break would begin another line of the file.
    auto oneLine = [](QString v) { return v.remove(QLatin1Char('\r')).remove(QLatin1Char('\n')).trimmed(); };
    // Blank input removes the entry instead of storing an empty one; " ann" with a line break
    // after it is stored as "ann".
    if (oneLine(url).isEmpty())
        s.More.remove(kUrl);
    else
        s.More.insert(kUrl, oneLine(url));
    if (oneLine(user).isEmpty())
        s.More.remove(kUser);
    else
        s.More.insert(kUser, oneLine(user));
}
