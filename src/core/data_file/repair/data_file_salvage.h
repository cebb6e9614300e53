// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "core/data_file/repair/repair_result.h"

#include <QString>

// Reads every readable person of table Data in from and writes them, with their IDs, into a new data file to
// (which must not exist). New IDs will continue after the highest ID ever given out. Throws DataError when the
// new file cannot be written (with code SQLITE_FULL when the disk has no room for it).
SalvageResult salvagePeople(const QString& from, const QString& to);
