// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QString>

// A data file with n synthetic people (names, companies, cities, phones, notes, some referrals), made for
// benchmarks. Reuses a file made earlier in the same run when it already exists.
QString benchDataFile(int people);
