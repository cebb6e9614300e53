#pragma once

#include <QString>

enum class DamagedCopy { Copy, Move };

// Keeps a damaged data file aside, unchanged, as roster.damaged-<date>-<time>.mdb beside it (a counter is added
// when that name is taken). Copy leaves the file in place (for a repair); Move takes it out of the way (for a
// replacement). Returns the kept copy's path; throws DataError when the copy could not be made.
QString keepDamagedCopy(const QString& dataFile, DamagedCopy how = DamagedCopy::Copy);
