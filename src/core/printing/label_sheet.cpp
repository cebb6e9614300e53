// SPDX-License-Identifier: GPL-3.0-or-later
#include "core/printing/label_sheet.h"

#include "core/app/app_settings.h"
#include "core/printing/prn_setup.h"

#include <algorithm>
#include <cmath>

namespace {
// Describes label sheets in centimetres, keeps the chosen sheet and a print offset for each
// printer in the settings, and prints a page that outlines every label for checking the alignment.
// The sheet choice is shared by all printers, while the offset has a key of its own for each.
// labelPlacementFor and keepLabelPlacement are a pair: they must agree on the keys and on the text
// form of the offset, which is in millimetres although the code works in centimetres.
constexpr double kInch = 2.54;
constexpr double kMm = 0.1;

// Takes inches. The top margin is fixed at half an inch and the row pitch equals the label height,
// so rows touch: ten rows of 1 in end at 10.5 of the 11 in. The values are filled in by position
// and must follow the order of LabelSheet's fields.
LabelSheet us(const char* name, const char* description, int columns, int rows, double left, double width,
              double height, double pitchAcross) {
    return {QString::fromLatin1(name),
            QString::fromLatin1(description),
            PaperSize::Letter,
            columns,
            rows,
            left * kInch,
            0.5 * kInch,
            width * kInch,
            height * kInch,
            pitchAcross * kInch,
            height * kInch};
}

// Takes millimetres. Both A4 sheets share seven touching rows of 38.1 mm; with 15.15 mm above and
// below, they fill the 297 mm exactly.
LabelSheet a4(const char* name, const char* description, int columns, double left, double width, double pitchAcross) {
    return {QString::fromLatin1(name),
            QString::fromLatin1(description),
            PaperSize::A4,
            columns,
            7,
            left * kMm,
            15.15 * kMm,
            width * kMm,
            38.1 * kMm,
            pitchAcross * kMm,
            38.1 * kMm};
}

// An empty printer name means the PDF file, which so gets an offset of its own.
QString offsetKey(const QString& printer) {
    return QStringLiteral("LabelOffset[") + (printer.isEmpty() ? QStringLiteral("PDF file") : printer) +
           QLatin1Char(']');
}

// Rounds to a tenth of a millimetre: 0.154 cm becomes 15.4, then 15, and is written as "1.5".
QString millimetres(double cm) {
    return QString::number(std::round(cm * 100) / 10, 'f', 1);
}
} // namespace

// The names are also what the settings store, so renaming a sheet makes an earlier choice fall
// back to the first entry.
const std::vector<LabelSheet>& labelSheets() {
    static const std::vector<LabelSheet> sheets{
        us("Avery 5160", "Letter, 30 address labels of 2 5/8 x 1 in", 3, 10, 0.1875, 2.625, 1.0, 2.75),
        us("Avery 5161", "Letter, 20 address labels of 4 x 1 in", 2, 10, 0.15625, 4.0, 1.0, 4.1875),
        us("Avery 5163", "Letter, 10 shipping labels of 4 x 2 in", 2, 5, 0.15625, 4.0, 2.0, 4.1875),
        a4("Avery L7160", "A4, 21 address labels of 63.5 x 38.1 mm", 3, 7.21, 63.5, 66.04),
        a4("Avery L7163", "A4, 14 address labels of 99.1 x 38.1 mm", 2, 4.65, 99.1, 101.6),
    };
    return sheets;
}

const LabelSheet& labelSheetNamed(const QString& name) {
    for (const LabelSheet& s : labelSheets())
        if (s.name.compare(name.trimmed(), Qt::CaseInsensitive) == 0)
            return s;
    return labelSheets().front();
}

LabelPlacement labelPlacementFor(const AppSettings& settings, const QString& printer) {
    LabelPlacement p;
    p.sheet = labelSheetNamed(settings.More.value(QStringLiteral("LabelSheet")));
    // Kept in millimetres, across then down: "1.5 -0.5".
    const QStringList parts = settings.More.value(offsetKey(printer)).split(QLatin1Char(' '), Qt::SkipEmptyParts);
    // Both numbers must be readable or neither is used. "1.5 -0.5" gives 0.15 cm across and -0.05
    // cm down.
    if (parts.size() == 2) {
        bool okAcross = false, okDown = false;
        const double across = parts[0].toDouble(&okAcross) * kMm;
        const double down = parts[1].toDouble(&okDown) * kMm;
        if (okAcross && okDown && std::isfinite(across) && std::isfinite(down)) {
            p.offsetAcross = std::clamp(across, -LabelPlacement::kMaxOffset, LabelPlacement::kMaxOffset);
            p.offsetDown = std::clamp(down, -LabelPlacement::kMaxOffset, LabelPlacement::kMaxOffset);
        }
    }
    return p;
}

void keepLabelPlacement(AppSettings& settings, const QString& printer, const LabelPlacement& placement) {
    settings.More.insert(QStringLiteral("LabelSheet"), placement.sheet.name);
    const QString key = offsetKey(printer);
    // No offset is stored as no key, which labelPlacementFor reads as the default placement.
    if (placement.offsetAcross == 0 && placement.offsetDown == 0)
        settings.More.remove(key);
    else
        settings.More.insert(key, millimetres(placement.offsetAcross) + QLatin1Char(' ') +
                                      millimetres(placement.offsetDown));
}

void printCalibration(PrintDevice& device, const LabelPlacement& placement) {
    JobScope job(device);
    device.setPaperSize(placement.sheet.paper);
    device.setOrientation(Orientation::Portrait);
    PrnSetup(device, kScaleCentimetres, QStringLiteral("Arial"), 7, false);
    // The device's positions begin at its printable area.
    const QPointF origin = device.printableOrigin();
    const LabelSheet& s = placement.sheet;
    constexpr double arm = 0.3; // each arm of a corner's cross
    for (int r = 0; r < s.rows; ++r) {
        for (int c = 0; c < s.columns; ++c) {
            // Label positions count from the paper's edge: a label at 5.0 cm with a printable area
            // beginning at 0.4 cm is drawn at 4.6.
            const double l = placement.labelLeft(c) - origin.x();
            const double t = placement.labelTop(r) - origin.y();
            const double rt = l + s.width;
            const double b = t + s.height;
            device.line(l, t, rt, t);
            device.line(rt, t, rt, b);
            device.line(rt, b, l, b);
            device.line(l, b, l, t);
            // The crosses reach 0.3 cm beyond the outline on each side, so a corner can still be
            // found when the edges themselves are hard to tell apart.
            for (const QPointF corner : {QPointF(l, t), QPointF(rt, t), QPointF(l, b), QPointF(rt, b)}) {
                device.line(corner.x() - arm, corner.y(), corner.x() + arm, corner.y());
                device.line(corner.x(), corner.y() - arm, corner.x(), corner.y() + arm);
            }
        }
    }
    // The text starts 0.4 cm inside the first label, clear of the 0.3 cm arms of its corner cross.
    device.setCurrentX(placement.labelLeft(0) - origin.x() + 0.4);
    device.setCurrentY(placement.labelTop(0) - origin.y() + 0.4);
    device.print(s.name + QStringLiteral(" calibration page"));
    device.setCurrentX(placement.labelLeft(0) - origin.x() + 0.4);
    device.print(QStringLiteral("Offset across %1 mm, down %2 mm")
                     .arg(millimetres(placement.offsetAcross), millimetres(placement.offsetDown)));
    device.setCurrentX(placement.labelLeft(0) - origin.x() + 0.4);
    device.print(QStringLiteral("Lay it on a sheet against the light"));
    device.EndDoc();
    // The device keeps its paper between jobs, so an A4 sheet must not carry over to the next
    // report; the orientation is already portrait.
    device.setPaperSize(PaperSize::Letter);
}
