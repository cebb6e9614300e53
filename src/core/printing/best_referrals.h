// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <vector>

#include "core/printing/report_rows.h"

class PrintDevice;

// The best referrers, one line each with the number of people referred, 52 lines to a page under the same
// heading on every page. A page is begun only for a line that goes on it.
void printBestReferrals(PrintDevice& device, const std::vector<ReportRows::Referrer>& referrers);
