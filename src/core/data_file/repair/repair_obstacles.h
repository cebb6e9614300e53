// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "core/data_file/repair/repair_result.h"

#include <QString>

// Whether a failed write of a repair of the file at path was one of room on the disk. SQLite calls a full disk
// SQLITE_FULL, but other ends of room (a quota, a limit on the size of a file) reach it as a write error whose
// errno (sysErrno) it does not always keep: then the room left tells.
bool outOfRoom(int code, int sysErrno, const QString& path);

// What stopped a repair of the file at path that is not damage: the disk or the folder, which a repair cannot
// mend. Obstacle::None for damage (corrupt, not a database, a constraint its rows break...).
RepairResult::Obstacle obstacleOf(int code, int sysErrno, const QString& path);
