// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/search/find_images.h"

#include <QPainter>

namespace {
// Colours of the classic 16-colour palette.
const QColor kBlack(0, 0, 0), kNavy(0, 0, 128), kMaroon(128, 0, 0), kTeal(0, 128, 128), kSilver(192, 192, 192),
    kWhite(255, 255, 255), kYellow(255, 255, 0);

QPixmap drawn(int size) {
    QPixmap pm(size, size);
    pm.fill(Qt::transparent);
    QPainter p(&pm);
    // The 16-pixel picture is drawn with hard edges; only larger ones are smoothed.
    p.setRenderHint(QPainter::Antialiasing, size > 16);
    // All coordinates below are on a 32 x 32 grid: for size 16 the factor is 0.5, and the card of
    // 19 x 24 becomes 9.5 x 12 pixels.
    p.scale(size / 32.0, size / 32.0);
    // A card with lines of names.
    p.setPen(QPen(kBlack, 1));
    p.setBrush(kWhite);
    p.drawRect(QRectF(2.5, 3.5, 19, 24));
    p.setPen(QPen(kNavy, 2));
    for (int y : {9, 14, 19, 24})
        p.drawLine(QPointF(5.5, y), QPointF(y == 14 ? 14.5 : 18.5, y));
    // The magnifying glass over it.
    p.setPen(QPen(kBlack, 1.5));
    // lighter() pushes the brightness past its maximum and takes the excess off the saturation,
    // which leaves a pale yellow.
    p.setBrush(kYellow.darker(101).lighter(160));
    p.drawEllipse(QRectF(12, 9, 14, 14));
    p.setPen(QPen(kTeal, 2));
    p.setBrush(Qt::NoBrush);
    p.drawEllipse(QRectF(13.5, 10.5, 11, 11));
    p.setPen(QPen(kMaroon, 4.5, Qt::SolidLine, Qt::RoundCap));
    p.drawLine(QPointF(24.5, 21.5), QPointF(29.5, 28.5));
    p.setPen(QPen(kSilver, 1));
    // Angles count in sixteenths of a degree, anticlockwise from three o'clock: this arc runs from
    // twelve to nine o'clock.
    p.drawArc(QRectF(15, 12, 7, 7), 90 * 16, 90 * 16);
    return pm;
}
} // namespace

namespace FindImages {
QPixmap searchButton() {
    return drawn(32);
}

QIcon windowIcon() {
    QIcon icon;
    icon.addPixmap(drawn(32));
    icon.addPixmap(drawn(16));
    return icon;
}
} // namespace FindImages
