// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <functional>

#include <QString>

#include "core/printing/label_sheet.h"

class Dialogs;
class PrintDevice;

// The five reports from the data file to a printer. Each reads through its own connection, prints, and ends the
// job. Errors: DataError from the data file, PrintError from the printer; nothing is printed after either.
namespace Reports {

// The summary of the stored person with ID who. A person who is not there (an empty table) is told and nothing is
// printed: PrintError.
void PrintMe(PrintDevice& device, const QString& dataFile, qint64 who);

// The best referrers of the whole file.
void PrnBestReferal(PrintDevice& device, const QString& dataFile);

// Labels for the keyword group of pattern ("*" for everybody), after telling the user to load the label sheets, on
// the sheets of the placement (Avery 5160 unless another was chosen). ignoreAccents: the keyword search's option
// the group was found with.
void PrintLabels(PrintDevice& device, Dialogs& dialogs, const QString& dataFile, const QString& pattern,
                 const LabelPlacement& placement = {}, bool ignoreAccents = false);

// The telephone list of the keyword group of pattern; pageDone runs after each full page.
void PrintList(PrintDevice& device, const QString& dataFile, const QString& pattern,
               const std::function<void()>& pageDone = {}, bool ignoreAccents = false);

} // namespace Reports
