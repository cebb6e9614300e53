// SPDX-License-Identifier: GPL-3.0-or-later
#include "core/printing/person_summary.h"

#include "core/printing/print_device.h"
#include "core/printing/prn_setup.h"

#include <utility>

#include <QRegularExpression>

namespace {
void bold(PrintDevice& d) {
    PrnSetup(d, kScaleCentimetres, QStringLiteral("Arial"), 12, true);
}
void regular(PrintDevice& d) {
    PrnSetup(d, kScaleCentimetres, QStringLiteral("Arial"), 12, false);
}
} // namespace

void printSummary(PrintDevice& d, const PersonRecord& p, const std::vector<ReportRows::Referred>& referred) {
    const QString blank = QStringLiteral(" ");
    bold(d);
    d.print(p.text(Col::PREFIX) + blank + p.text(Col::FIRST_NAME) + blank + p.text(Col::LAST_NAME) + blank +
            p.text(Col::SUFFIX));
    regular(d);
    d.print(p.text(Col::COMPANY));
    d.print(p.text(Col::TITLE));
    d.printLine();
    d.print(p.text(Col::ADDR));
    d.print(p.text(Col::CITY) + QStringLiteral(", ") + p.text(Col::STATE) + blank + p.text(Col::ZIP));
    d.printLine();
    // The captions are padded to one length, which lines the values up only in a font of one width: the values
    // begin at one place, a blank past the widest caption.
    const std::pair<QString, Col> numbers[] = {{QStringLiteral("Phone:  "), Col::PHONE},
                                               {QStringLiteral("Fax:    "), Col::FAX_PHONE},
                                               {QStringLiteral("Home:   "), Col::HOME_PHONE},
                                               {QStringLiteral("E-mail: "), Col::E_MAIL}};
    double valueX = 0;
    for (const auto& [caption, column] : numbers)
        valueX = qMax(valueX, d.textWidth(caption.trimmed() + blank));
    for (const auto& [caption, column] : numbers) {
        d.print({PrintItem::joined(caption)});
        d.setCurrentX(valueX);
        d.print(p.text(column));
    }
    d.printLine();
    // Notes longer than the page go on to the next one instead of running off its bottom.
    static const QRegularExpression lineBreak(QStringLiteral("\r\n|\r|\n"));
    for (const QString& line : p.text(Col::NOTES).split(lineBreak)) {
        if (!d.lineFits())
            d.NewPage();
        d.print(line);
    }
    d.printLine();
    d.printLine();

    d.NewPage();
    bold(d);
    d.print((referred.empty() ? QStringLiteral("No clients referred by ") : QStringLiteral("Clients referred by ")) +
            p.text(Col::FIRST_NAME));
    regular(d);
    int counter = 0;
    for (const ReportRows::Referred& r : referred) {
        // The next page is begun only when a line goes on it, so a full page is never followed by one holding
        // only its heading; and before the bottom of the paper, where the lines of a full page of 61 would be
        // lost on Letter paper.
        if (counter == kReferredPerPage || !d.lineFits()) {
            d.NewPage();
            bold(d);
            d.print(QStringLiteral("Clients referred by ") + p.text(Col::FIRST_NAME) + blank + p.text(Col::LAST_NAME));
            regular(d);
            counter = 0;
        }
        QString line = PrintText::trim(r.name);
        if (r.company && !r.company->isEmpty())
            line += QStringLiteral(" of ") + *r.company;
        d.print(line);
        ++counter;
    }
    d.EndDoc();
}
