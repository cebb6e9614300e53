// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QString>

// For the tests of what a normal user may not do and root may (write into a folder without write permission):
// runs the given test function of this test program again, as user and group 65534, from a copy of the program
// in a folder that user can read (the build folder may not be). ok when it ran and passed without a skip;
// output holds what it printed.
struct NormalUserRun {
    bool ok = false;
    QString output;
};
NormalUserRun runAsNormalUser(const QString& testFunction);
