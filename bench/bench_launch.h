// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// The benchmark program run with this argument shows a minimal Qt window and waits: the reference for the
// program's own memory.
inline constexpr const char* kMinimalQtWindow = "--minimal-qt-window";
int minimalQtWindow(int argc, char** argv);
