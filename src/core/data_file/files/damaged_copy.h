// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QString>

enum class DamagedCopy { Copy, Move };

// Keeps a file aside, unchanged, as <name>.<tag>-<date>-<time>.<ext> beside it (a counter is added when that name
// is taken). Copy leaves the file in place; Move takes it out of the way (a folder can only be moved). Returns
// the kept copy's path; throws DataError when the copy could not be made.
QString keepCopyAside(const QString& file, const QString& tag, DamagedCopy how = DamagedCopy::Copy);

// Keeps a damaged data file aside as roster.damaged-<date>-<time>.mdb: Copy before a repair, Move before a
// replacement.
QString keepDamagedCopy(const QString& dataFile, DamagedCopy how = DamagedCopy::Copy);
