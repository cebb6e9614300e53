// SPDX-License-Identifier: GPL-3.0-or-later
#include "core/printing/reports.h"

#include "core/app/dialogs.h"
#include "core/printing/best_referrals.h"
#include "core/printing/labels.h"
#include "core/printing/person_summary.h"
#include "core/printing/print_device.h"
#include "core/printing/report_rows.h"
#include "core/printing/telephone_list.h"

namespace Reports {

// Runs each report by reading rows from the data file and drawing them on a device within a
// JobScope. The summary and the referral ranking fetch their rows before the scope is made, so a
// failed read or a missing person never gets that far. Labels and the telephone list make the
// scope first and draw while people are being read, so an error there can come after part of the
// output was drawn.
void PrintMe(PrintDevice& device, const QString& dataFile, qint64 who) {
    const std::optional<PersonRecord> person = ReportRows::person(dataFile, who);
    if (!person)
        throw PrintError(QStringLiteral("There is nobody to print a summary of: the person is not in the data file."));
    const auto referred = ReportRows::referredBy(dataFile, who);
    JobScope job(device);
    printSummary(device, *person, referred);
}

void PrnBestReferal(PrintDevice& device, const QString& dataFile) {
    const auto referrers = ReportRows::bestReferrers(dataFile);
    JobScope job(device);
    printBestReferrals(device, referrers);
}

void PrintLabels(PrintDevice& device, Dialogs& dialogs, const QString& dataFile, const QString& pattern,
                 const LabelPlacement& placement, bool ignoreAccents) {
    // Comes before the scope and the sheets are made, so the user can load the paper before
    // anything is drawn.
    dialogs.message(QStringLiteral("Load %1 labels in printer").arg(placement.sheet.name));
    JobScope job(device);
    LabelSheets sheets(device, placement);
    ReportRows::forEachInGroup(
        dataFile, pattern, [&](const PersonRecord& p) { sheets.add(p); }, ignoreAccents);
    sheets.finish();
}

void PrintList(PrintDevice& device, const QString& dataFile, const QString& pattern,
               const std::function<void()>& pageDone, bool ignoreAccents) {
    JobScope job(device);
    TelephoneList list(device, pageDone);
    ReportRows::forEachInGroup(
        dataFile, pattern, [&](const PersonRecord& p) { list.add(p); }, ignoreAccents);
    // An exception while reading skips this call. A group with nobody in it still gets here, and
    // its job ends with just the heading the constructor drew.
    list.finish();
}

} // namespace Reports
