// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "core/db/person_record.h"

class PrintDevice;

// Avery 5160 address labels, 3 across and 10 down, filled row by row. Labels are added one person at a time,
// so a large group is printed as it is read. A sheet is begun only for a label that goes on it.
class LabelSheets {
public:
    explicit LabelSheets(PrintDevice& device);
    void add(const PersonRecord& person);
    // Ends the job.
    void finish();

    // Where the label in column c (0 to 2) and row r (0 to 9) starts, in centimetres.
    static double labelX(int c) { return c * 7.0; }
    static double labelY(int r) { return r * 2.6 + 0.7; }

private:
    PrintDevice& m_device;
    int m_column = 0;
    int m_row = 0;
    bool m_sheetFull = false;
};
