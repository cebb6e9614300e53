// SPDX-License-Identifier: GPL-3.0-or-later
#include "core/printing/envelope.h"

#include "core/app/app_settings.h"
#include "core/app/dialogs.h"
#include "core/printing/print_device.h"
#include "core/printing/prn_setup.h"

namespace {
// Leaves the printer on US Letter portrait whatever way the envelope job ends.
struct BackToLetter {
    PrintDevice& d;
    // Runs on a normal return and when an exception unwinds printEnvelope, so the paper is reset
    // on both paths.
    ~BackToLetter() {
        d.setPaperSize(PaperSize::Letter);
        d.setOrientation(Orientation::Portrait);
    }
};
const QString kEnvelopeKey = QStringLiteral("Envelope");
} // namespace

// Built on the first call and kept for the whole run, so references into it stay valid. The order
// matters: the front entry is the default for envelopeFor and keepEnvelope.
const std::vector<EnvelopeSize>& envelopeSizes() {
    // DL (220 x 110 mm) is a little smaller than No. 10 (241 x 105 mm): the block a centimetre further left. C5
    // (229 x 162 mm) is taller: the block lower, about the middle.
    static const std::vector<EnvelopeSize> sizes{
        {QStringLiteral("No. 10 (4 1/8 x 9 1/2 in)"), PaperSize::Envelope10, QPointF(10, 4.5)},
        {QStringLiteral("DL (110 x 220 mm)"), PaperSize::EnvelopeDL, QPointF(9, 4.5)},
        {QStringLiteral("C5 (162 x 229 mm)"), PaperSize::EnvelopeC5, QPointF(10, 7)},
    };
    return sizes;
}

// The name must match exactly, letter case included; a missing key matches no entry and falls
// through to the default.
const EnvelopeSize& envelopeFor(const AppSettings& settings) {
    const QString name = settings.More.value(kEnvelopeKey);
    for (const EnvelopeSize& e : envelopeSizes())
        if (e.name == name)
            return e;
    return envelopeSizes().front();
}

// The default is stored as the absence of the key, so settings that never named an envelope and
// settings put back to the default look the same.
void keepEnvelope(AppSettings& settings, const QString& name) {
    if (name == envelopeSizes().front().name)
        settings.More.remove(kEnvelopeKey);
    else
        settings.More.insert(kEnvelopeKey, name);
}

void printEnvelope(PrintDevice& d, const PersonRecord& p, const AppSettings& settings) {
    // Declared before job so that it is destroyed after it: the paper goes back to Letter only
    // once the JobScope has ended.
    BackToLetter after{d};
    JobScope job(d);
    const EnvelopeSize& envelope = envelopeFor(settings);
    d.setPaperSize(envelope.paper);
    d.setOrientation(Orientation::Landscape);
    PrnSetup(d, kScaleCentimetres, QStringLiteral("Arial"), 12, false);
    if (settings.PrintReturnAddress.toNumber() != 0) {
        d.setCurrentX(0.5);
        d.setCurrentY(0.5);
        d.print(settings.ReturnName);
        // Only the first line of a block sets Y; the later ones rely on print moving down a line,
        // and set X again to stay in the block's column.
        for (const QString& line : {settings.ReturnLine1, settings.ReturnLine2, settings.ReturnLine3}) {
            d.setCurrentX(0.5);
            d.print(line);
        }
    }
    const double x = envelope.recipient.x();
    d.setCurrentX(x);
    d.setCurrentY(envelope.recipient.y());
    // Trimming both sides of the join leaves one space between the names: "Ann  " and " Lee" give
    // "Ann Lee".
    d.print(PrintText::rtrim(p.text(Col::FIRST_NAME)) + QLatin1Char(' ') + PrintText::ltrim(p.text(Col::LAST_NAME)));
    // A company of one character counts as none, and the street address then takes its line.
    if (p.text(Col::COMPANY).size() > 1) {
        d.setCurrentX(x);
        d.print(p.text(Col::COMPANY));
    }
    d.setCurrentX(x);
    d.print(p.text(Col::ADDR));
    d.setCurrentX(x);
    // Trailing spaces of the city would otherwise stand before the comma: "Reno  ", "NV" and
    // "89501" give "Reno, NV 89501".
    d.print(PrintText::rtrim(p.text(Col::CITY)) + QStringLiteral(", ") + p.text(Col::STATE) + QLatin1Char(' ') +
            p.text(Col::ZIP));
    d.EndDoc();
}

// Works on a local name until it is accepted, so giving up leaves the settings untouched. Once the
// name is stored, cancelling an address line neither undoes it nor changes the true result.
bool askReturnAddress(AppSettings& s, Dialogs& dialogs) {
    const QString title = QStringLiteral("Return address");
    QString name;
    // The length is taken untrimmed: "Ed" is asked for again, "Eva" is accepted.
    for (int asked = 0; asked < 3; ++asked) {
        name = dialogs.input(QStringLiteral("Enter your name for the return address"), title, s.ReturnName);
        if (name.size() > 2)
            break;
    }
    if (name.size() <= 2) {
        dialogs.message(QStringLiteral("Name required. Aborting..."));
        return false;
    }
    s.ReturnName = name;
    // Cancel keeps the line as it was; an answer emptied on purpose clears it.
    auto askLine = [&dialogs](QString& line, const QString& prompt, const QString& title) {
        if (const std::optional<QString> answer = dialogs.inputOrCancel(prompt, title, line))
            line = *answer;
    };
    askLine(s.ReturnLine1, QStringLiteral("Enter first line of address"), QStringLiteral("Return address, first line"));
    askLine(s.ReturnLine2, QStringLiteral("Enter second line of address"),
            QStringLiteral("Return address, second line"));
    askLine(s.ReturnLine3, QStringLiteral("Enter third line of address"), QStringLiteral("Return address, third line"));
    return true;
}
