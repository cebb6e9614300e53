// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <vector>

#include <QString>

#include "core/printing/print_device.h"

struct AppSettings;

// A sheet of address labels by its published measures, from the paper's top-left corner in centimetres.
struct LabelSheet {
    QString name; // "Avery 5160": the name on the packet, and in the message that asks to load the sheets
    QString description;
    PaperSize paper = PaperSize::Letter;
    int columns = 3;
    int rows = 10;
    double left = 0; // the first label's left edge
    double top = 0;  // the first label's top edge
    double width = 0;
    double height = 0;
    double pitchAcross = 0; // from one label's left edge to the next one's
    double pitchDown = 0;
    int labelsPerSheet() const { return columns * rows; }
};

// The sheets Zindo prints on, Avery 5160 first (the default); the US sheets on Letter, the others on A4.
const std::vector<LabelSheet>& labelSheets();
// The sheet of this name; Avery 5160 for a name it does not know.
const LabelSheet& labelSheetNamed(const QString& name);

// How labels go on the sheets of one printer: the sheet, the calibration offset the user measured on that printer
// (added to every position: a printer that feeds the paper 1 mm low is corrected with -0.1 cm down), and the
// first label to use on the first sheet (a partly used sheet).
struct LabelPlacement {
    LabelSheet sheet = labelSheets().front();
    double offsetAcross = 0; // cm
    double offsetDown = 0;   // cm
    int startAt = 1;         // 1 to sheet.labelsPerSheet()

    // The largest offset taken, either way: beyond it a label would sit on its neighbour.
    static constexpr double kMaxOffset = 2.0;
    // The label's top-left corner on the paper, in centimetres, for column c and row r, the offset included.
    double labelLeft(int c) const { return sheet.left + c * sheet.pitchAcross + offsetAcross; }
    double labelTop(int r) const { return sheet.top + r * sheet.pitchDown + offsetDown; }
};

// The placement kept in the settings for this printer (an empty name: the PDF file), and written back: the sheet
// is one for every printer, the offsets are each printer's own. The start label is not kept: it is for one job.
LabelPlacement labelPlacementFor(const AppSettings& settings, const QString& printer);
void keepLabelPlacement(AppSettings& settings, const QString& printer, const LabelPlacement& placement);

// The calibration page: each label's outline and a cross at each of its corners, where the labels will print with
// this placement, and a line in the first label saying which sheet and offsets these are. Ends the job.
void printCalibration(PrintDevice& device, const LabelPlacement& placement);
