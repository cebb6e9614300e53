// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QString>

struct AppSettings;

// The address book server in zindo.ini: its URL and the user name, as lines after the program's own
// ("SyncUrl=...", "SyncUser=..."). The password is never among them.
namespace SyncSettings {
QString url(const AppSettings& s);
QString user(const AppSettings& s);
void set(AppSettings& s, const QString& url, const QString& user);
} // namespace SyncSettings
