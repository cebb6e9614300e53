// SPDX-License-Identifier: GPL-3.0-or-later
#include "support/label_grid.h"

namespace {
// Word boxes come in centimetres, so the sheet's inch measures are multiplied by this before they
// are compared.
constexpr double kInch = 2.54;
} // namespace

namespace LabelGrid {

int cellOf(const PdfWord& w) {
    for (int row = 0; row < 10; ++row)
        for (int column = 0; column < 3; ++column) {
            // Row 2, column 1: left is 2.9375 in = 7.461 cm and top 2.5 in = 6.35 cm, which makes
            // cell 7.
            const double left = (0.1875 + 2.75 * column) * kInch;
            const double top = (0.5 + row) * kInch;
            if (w.left >= left && w.right <= left + 2.625 * kInch && w.top >= top && w.bottom <= top + kInch)
                return row * 3 + column;
        }
    return -1;
}

// A file without words, an unreadable one included, also gives empty; pdf.error tells the two
// apart.
QString wordOutsideTheCells(const PdfText& pdf) {
    for (const PdfWord& w : pdf.words)
        if (cellOf(w) < 0)
            return QStringLiteral("\"%1\" on page %2 at %3-%4 cm across, %5-%6 cm down is on no label")
                .arg(w.text)
                .arg(w.page)
                .arg(w.left, 0, 'f', 3)
                .arg(w.right, 0, 'f', 3)
                .arg(w.top, 0, 'f', 3)
                .arg(w.bottom, 0, 'f', 3);
    return {};
}

} // namespace LabelGrid
