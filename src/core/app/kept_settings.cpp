// SPDX-License-Identifier: GPL-3.0-or-later
#include "core/app/kept_settings.h"

#include "core/app/app_settings.h"

namespace {
// Looks the key up in More and parses its trimmed value. A value outside 0 to most is not clamped
// but replaced by the fallback: "BackupsKept=1001" gives 7, not 1000, while 0 and 1000 themselves
// are accepted.
int wholeNumber(const AppSettings& s, const char* key, int fallback, int most) {
    const auto it = s.More.constFind(QString::fromLatin1(key));
    if (it == s.More.cend())
        return fallback;
    bool ok = false;
    const int n = it.value().trimmed().toInt(&ok);
    return ok && n >= 0 && n <= most ? n : fallback;
}
} // namespace

int backupsKept(const AppSettings& s) {
    return wholeNumber(s, kBackupsKeptKey, kDefaultBackupsKept, 1000);
}

int removedDaysKept(const AppSettings& s) {
    return wholeNumber(s, kRemovedDaysKey, kDefaultRemovedDays, 36500);
}
