// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QString>

// A data file holding the people of ../shared/tools/gen_people.py for this count and seed (the program's shared
// synthetic roster, in its long layout), made once per run: the generator's file is read and stored the way it
// lays out its fields, an empty field as null.
QString genPeopleDataFile(int count = 32767, int seed = 1);
