// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// Ending the program: every window closes and no further events run. Tests read ended() instead of losing
// their process.
namespace ProgramEnd {
void end(int exitCode = 0);
bool ended();
int exitCode();
void reset(); // for tests
} // namespace ProgramEnd
