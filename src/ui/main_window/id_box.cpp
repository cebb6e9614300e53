// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/main_window/id_box.h"

#include <algorithm>

#include <QLineEdit>
#include <QStyle>
#include <QStyleOptionFrame>

namespace {
// The blank a line edit keeps on either side of its text, inside the contents (Qt's own, not a style metric).
constexpr int kTextSideMargin = 2;
} // namespace

namespace IdBox {

int widthFor(const QLineEdit& box, const QString& text) {
    QStyleOptionFrame opt;
    opt.initFrom(&box);
    opt.rect = box.rect();
    opt.lineWidth = box.hasFrame() ? box.style()->pixelMetric(QStyle::PM_DefaultFrameWidth, &opt, &box) : 0;
    opt.midLineWidth = 0;
    // What the frame takes: the box's width less that of its contents, as the line edit paints them.
    const int frame = box.width() - box.style()->subElementRect(QStyle::SE_LineEditContents, &opt, &box).width();
    const QMargins margins = box.textMargins();
    // One pixel more for the text cursor, which the line edit keeps room for at the end.
    return frame + margins.left() + margins.right() + 2 * kTextSideMargin + box.fontMetrics().horizontalAdvance(text) +
           1;
}

void fitToText(QLineEdit* box) {
    const int designed = box->width();
    QObject::connect(box, &QLineEdit::textChanged, box, [box, designed](const QString& text) {
        box->resize(std::max(designed, widthFor(*box, text)), box->height());
    });
}

} // namespace IdBox
