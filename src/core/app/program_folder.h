// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QString>

// The program's own folder: where zindo.ini and zindo.set live, and the default data folder.
// It is the per-user application data folder for "Zindo" (~/.local/share/Zindo), created when first asked for.
QString programFolder();
