// SPDX-License-Identifier: GPL-3.0-or-later
#include "core/printing/best_referrals.h"

#include "core/printing/print_device.h"
#include "core/printing/prn_setup.h"

namespace {
// Prints the ranked referrers as three columns placed in centimetres, with the heading repeated on
// each page. PrnSetup is called before the heading and again after it because the two use
// different settings. An empty list still prints a page with the heading alone.
void heading(PrintDevice& d) {
    d.setCurrentX(1);
    d.setCurrentY(0.5);
    d.print({PrintItem::zones(QStringLiteral("Name"), 3), PrintItem::zones(QStringLiteral("Company"), 3),
             PrintItem{QStringLiteral("#Referrals")}});
}
} // namespace

void printBestReferrals(PrintDevice& d, const std::vector<ReportRows::Referrer>& referrers) {
    double y = 0.5;
    PrnSetup(d, kScaleCentimetres, QStringLiteral("Arial"), 12, true);
    heading(d);
    PrnSetup(d, kScaleCentimetres, QStringLiteral("Arial"), 12, false);
    d.printLine();
    for (const ReportRows::Referrer& r : referrers) {
        // A full page is followed by the next one only when a line goes on it.
        if (y > 26) {
            // Back to the heading's height: the step below puts the first row at 1.0. Rows run
            // from 1.0 to 26.5 in steps of 0.5, which makes 52 to a page.
            y = 0.5;
            d.NewPage();
            PrnSetup(d, kScaleCentimetres, QStringLiteral("Arial"), 12, true);
            heading(d);
            PrnSetup(d, kScaleCentimetres, QStringLiteral("Arial"), 12, false);
        }
        y += 0.5;
        d.setCurrentX(1);
        d.setCurrentY(y);
        d.print(r.firstName + QLatin1Char(' ') + r.lastName);
        d.setCurrentX(8.5);
        d.setCurrentY(y);
        d.print(r.company);
        d.setCurrentX(18);
        d.setCurrentY(y);
        d.print(PrintText::number(r.count));
    }
    d.EndDoc();
}
