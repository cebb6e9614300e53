// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <vector>

#include "core/db/person_record.h"
#include "core/printing/report_rows.h"

class PrintDevice;

// The summary of one person: page 1 with the person's fields, then from a new page the people they referred,
// 61 to a page at most (fewer where the paper ends first) under a heading. A page is begun only for a line that goes on
// it.
void printSummary(PrintDevice& device, const PersonRecord& person, const std::vector<ReportRows::Referred>& referred);

// How many referred people fit on one page of the summary.
inline constexpr int kReferredPerPage = 61;
