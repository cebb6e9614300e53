// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "core/db/person_record.h"

class PrintDevice;

// Avery 5160 address labels, 3 across and 10 down, filled row by row. Labels are added one person at a time,
// so a large group is printed as it is read. A sheet is begun only for a label that goes on it. Each label is
// placed from the paper's edge on the sheet's own grid, so it lands on its label whatever the printer's margins.
class LabelSheets {
public:
    explicit LabelSheets(PrintDevice& device);
    void add(const PersonRecord& person);
    // Ends the job.
    void finish();

    // The sheet, from the paper's edge in inches: labels of 2 5/8 by 1 inch, the first 3/16 inch from the left
    // and half an inch from the top, one every 2 3/4 inches across and every inch down.
    static constexpr double kInch = 2.54;
    static constexpr double kSheetLeft = 0.1875 * kInch;
    static constexpr double kSheetTop = 0.5 * kInch;
    static constexpr double kLabelWidth = 2.625 * kInch;
    static constexpr double kLabelHeight = 1.0 * kInch;
    static constexpr double kPitchAcross = 2.75 * kInch;
    static constexpr double kPitchDown = 1.0 * kInch;
    // Where a label's text begins inside it: 1/16 inch from its left edge and 0.065 cm below its top, where the
    // first label's text has always stood on a printer with quarter-inch margins.
    static constexpr double kTextLeft = 0.0625 * kInch;
    static constexpr double kTextTop = 0.065;
    static constexpr double kLineSpacing = 0.4;

    // Where the text of the label in column c (0 to 2) and row r (0 to 9) starts, in centimetres from the paper's
    // top-left corner: the same on every printer, whatever its margins.
    static double labelX(int c) { return kSheetLeft + c * kPitchAcross + kTextLeft; }
    static double labelY(int r) { return kSheetTop + r * kPitchDown + kTextTop; }

private:
    PrintDevice& m_device;
    int m_column = 0;
    int m_row = 0;
    bool m_sheetFull = false;
};
