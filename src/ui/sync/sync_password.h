// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QString>

// The password of the address book server: in the desktop's secret store (the Secret Service, through
// QtKeychain) where one runs; where none does, kept in memory for this run only, so it is asked once a run. It is
// never written to a file, and never shown.
namespace SyncPassword {
// The password for this user at this address: from memory, else from the secret store; empty when neither has it.
QString load(const QString& url, const QString& user);
// Keeps it in memory and, where a secret store runs, there. False when only in memory.
bool keep(const QString& url, const QString& user, const QString& password);
// Forgets it in memory (a password the server refused).
void forget(const QString& url, const QString& user);
} // namespace SyncPassword
