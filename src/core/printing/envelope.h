// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "core/db/person_record.h"

struct AppSettings;
class Dialogs;
class PrintDevice;

// One No. 10 envelope, landscape: the return address in the top-left corner when the option is on, and the
// recipient's block 10 cm from the left and 4.5 cm from the top. The printer is left on US Letter portrait
// afterwards, also when the job was refused.
void printEnvelope(PrintDevice& device, const PersonRecord& recipient, const AppSettings& settings);

// The return-address prompts: the name (asked again while it has 2 characters or fewer, three times at most),
// then the three address lines, into the settings (the caller writes the settings file); a line whose box is
// cancelled stays as it was. False when no name was given (the user has been told and nothing changed).
bool askReturnAddress(AppSettings& settings, Dialogs& dialogs);
