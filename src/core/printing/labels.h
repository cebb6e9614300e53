// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "core/db/person_record.h"
#include "core/printing/label_sheet.h"

class PrintDevice;

// Address labels, Avery 5160 (3 across and 10 down) unless another sheet is chosen, filled row by row. Labels are
// added one person at a time, so a large group is printed as it is read. A sheet is begun only for a label that
// goes on it. Each label is placed from the paper's edge on the sheet's own grid, so it lands on its label whatever
// the printer's margins; the placement's offset moves every label alike, and its start label leaves the labels
// before it on the first sheet empty.
class LabelSheets {
public:
    explicit LabelSheets(PrintDevice& device, const LabelPlacement& placement = {});
    void add(const PersonRecord& person);
    // Ends the job.
    void finish();

    // Where a label's text begins inside it: 1/16 inch from its left edge and 0.065 cm below its top, where the
    // first label's text has always stood on a printer with quarter-inch margins.
    static constexpr double kTextLeft = 0.0625 * 2.54;
    static constexpr double kTextTop = 0.065;
    static constexpr double kLineSpacing = 0.4;

    // Leaves the printer on Letter for the reports that follow.
    ~LabelSheets();
    LabelSheets(const LabelSheets&) = delete;
    LabelSheets& operator=(const LabelSheets&) = delete;

private:
    PrintDevice& m_device;
    LabelPlacement m_placement;
    int m_column = 0;
    int m_row = 0;
    bool m_sheetFull = false;
};
