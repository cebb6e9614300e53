// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "core/data_file/repair/repair_result.h"

#include <QString>

// Repair of a damaged data file. SQLite has no recovery tool here, so the repair reads what can be read:
// first it mends the indexes in place (REINDEX; an index whose pages are broken is dropped and built again) and
// builds any index or view that is missing, and when table Data itself does not read, or lacks columns, it
// salvages every readable person (by the columns there are), range by range of ID, into a fresh file with the
// full schema, which then takes the damaged file's place. A damaged run of the table is stepped over from the IDs
// the indexes still give; the people under a broken interior page are read from their leaf pages directly. A header
// that lies is mended from the pages first (see file_header.h), and people that still do not read come from the
// backup by ID. The caller keeps a copy of the damaged file before calling; nothing here waits or loops without bound.

// Repairs the data file at path. Where the salvage cannot read some people, they are taken by ID from backup (the
// automatic backup of the previous start) where it holds them; an empty backup path takes nobody.
RepairResult repairDataFile(const QString& path, const QString& backup = QString());
