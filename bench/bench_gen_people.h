// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QString>

// A data file holding the project's generated people (tools/people_file, full layout, no edge cases) for this
// count and seed, made once per run: each field stored as the generator made it, an empty field as null.
QString genPeopleDataFile(int count = 32767, int seed = 1);
