// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/main_window/button_images.h"

#include <QPainter>
#include <QPainterPath>

namespace {
// The classic 16-colour palette, the colours these pictures use.
const QColor kBlack(0, 0, 0);
const QColor kWhite(255, 255, 255);
const QColor kNavy(0, 0, 128);
const QColor kBlue(0, 0, 255);
const QColor kTeal(0, 128, 128);
const QColor kGreen(0, 128, 0);
const QColor kLime(0, 255, 0);
const QColor kMaroon(128, 0, 0);
const QColor kRed(255, 0, 0);
const QColor kOlive(128, 128, 0);
const QColor kYellow(255, 255, 0);
const QColor kGrey(128, 128, 128);
const QColor kSilver(192, 192, 192);

QPixmap blank(int w, int h) {
    QPixmap pm(w, h);
    pm.fill(Qt::transparent);
    return pm;
}

// A closed outline through the given corners.
QPainterPath outline(std::initializer_list<QPointF> corners) {
    QPainterPath path;
    path.moveTo(*corners.begin());
    for (auto it = corners.begin() + 1; it != corners.end(); ++it)
        path.lineTo(*it);
    path.closeSubpath();
    return path;
}

void begin(QPainter& p) {
    p.setRenderHint(QPainter::Antialiasing, true);
}

QPixmap arrow(bool right) {
    QPixmap pm = blank(32, 32);
    QPainter p(&pm);
    begin(p);
    // A broad arrow: head 14 wide at the pointing end, shaft 12 high.
    const QPainterPath path = outline({{2, 16}, {16, 3}, {16, 10}, {30, 10}, {30, 22}, {16, 22}, {16, 29}});
    if (right) {
        p.translate(32, 0);
        p.scale(-1, 1);
    }
    p.setPen(QPen(kBlack, 1.2));
    p.setBrush(kTeal);
    p.drawPath(path);
    // A highlight along the upper edge gives the arrow a little depth.
    p.setPen(QPen(kLime, 1.2));
    p.drawLine(QPointF(5, 16), QPointF(15, 6.5));
    return pm;
}
} // namespace

namespace ButtonImages {

QPixmap addPerson() {
    QPixmap pm = blank(32, 32);
    QPainter p(&pm);
    begin(p);
    p.setPen(QPen(kBlack, 1));
    // Shoulders and head.
    p.setBrush(kNavy);
    QPainterPath body;
    body.moveTo(3, 30);
    body.cubicTo(3, 19, 8, 17, 13, 17);
    body.cubicTo(18, 17, 23, 19, 23, 30);
    body.closeSubpath();
    p.drawPath(body);
    p.setBrush(kOlive.lighter(170));
    p.drawEllipse(QRectF(7.5, 4, 11, 12));
    // The plus sign.
    p.setBrush(kGreen);
    p.drawEllipse(QRectF(17, 15, 14, 14));
    p.setPen(QPen(kWhite, 2.4, Qt::SolidLine, Qt::FlatCap));
    p.drawLine(QPointF(24, 17.5), QPointF(24, 26.5));
    p.drawLine(QPointF(19.5, 22), QPointF(28.5, 22));
    return pm;
}

QPixmap envelope() {
    QPixmap pm = blank(32, 32);
    QPainter p(&pm);
    begin(p);
    const QRectF body(2.5, 8.5, 27, 17);
    p.setPen(QPen(kBlack, 1));
    p.setBrush(kWhite);
    p.drawRect(body);
    // The flap.
    p.setPen(QPen(kGrey, 1));
    p.drawLine(body.topLeft(), QPointF(16, 19));
    p.drawLine(body.topRight(), QPointF(16, 19));
    // Stamp and address lines.
    p.setPen(QPen(kMaroon, 1));
    p.setBrush(kRed);
    p.drawRect(QRectF(23.5, 10.5, 4, 5));
    p.setPen(QPen(kNavy, 1.4));
    p.drawLine(QPointF(11, 21), QPointF(21, 21));
    p.drawLine(QPointF(11, 23.5), QPointF(19, 23.5));
    return pm;
}

QPixmap previous() {
    return arrow(false);
}

QPixmap next() {
    return arrow(true);
}

QPixmap exit() {
    QPixmap pm = blank(32, 32);
    QPainter p(&pm);
    begin(p);
    // The door frame and the dark way out.
    p.setPen(QPen(kBlack, 1));
    p.setBrush(kBlack);
    p.drawRect(QRectF(4.5, 3.5, 15, 26));
    // The open door, seen at an angle.
    p.setBrush(kMaroon);
    QPolygonF door;
    door << QPointF(4.5, 3.5) << QPointF(12.5, 6.5) << QPointF(12.5, 31) << QPointF(4.5, 29.5);
    p.drawPolygon(door);
    p.setBrush(kYellow);
    p.drawEllipse(QRectF(9.5, 17, 2.2, 2.2));
    // The arrow leaving through it.
    p.setPen(QPen(kBlack, 1));
    p.setBrush(kRed);
    p.drawPath(outline({{14, 13.5}, {22, 13.5}, {22, 9}, {30.5, 16.5}, {22, 24}, {22, 19.5}, {14, 19.5}}));
    return pm;
}

QPixmap search() {
    QPixmap pm = blank(120, 40);
    QPainter p(&pm);
    begin(p);
    // The magnifying glass.
    p.setPen(QPen(kBlack, 1.2));
    p.setBrush(kTeal.lighter(190));
    p.drawEllipse(QRectF(6, 5, 20, 20));
    p.setPen(QPen(kNavy, 2.5));
    p.setBrush(Qt::NoBrush);
    p.drawEllipse(QRectF(7.5, 6.5, 17, 17));
    p.setPen(QPen(kMaroon, 5, Qt::SolidLine, Qt::RoundCap));
    p.drawLine(QPointF(23.5, 23.5), QPointF(32, 33));
    // The word.
    QFont f = p.font();
    f.setPixelSize(17);
    f.setBold(true);
    p.setFont(f);
    p.setPen(kNavy);
    p.drawText(QRectF(38, 4, 80, 22), Qt::AlignLeft | Qt::AlignVCenter, QStringLiteral("Search"));
    // A small bar with an arrow pointing up and one pointing down: the row opens and closes.
    p.setPen(Qt::NoPen);
    p.setBrush(kGrey);
    p.drawRect(QRectF(40, 30, 74, 3));
    p.setBrush(kGreen);
    p.drawPolygon(QPolygonF() << QPointF(98, 28) << QPointF(106, 28) << QPointF(102, 24));
    p.drawPolygon(QPolygonF() << QPointF(98, 35) << QPointF(106, 35) << QPointF(102, 39));
    return pm;
}

QIcon windowIcon() {
    QPixmap pm = blank(32, 32);
    QPainter p(&pm);
    begin(p);
    // Two index cards, the front one carrying a large Z.
    p.setPen(QPen(kBlack, 1));
    p.setBrush(kSilver);
    p.drawRect(QRectF(6.5, 3.5, 23, 17));
    p.setBrush(kWhite);
    p.drawRect(QRectF(2.5, 10.5, 23, 18));
    p.setPen(QPen(kRed, 1));
    p.drawLine(QPointF(3, 14.5), QPointF(25, 14.5));
    p.setPen(QPen(kBlue, 3, Qt::SolidLine, Qt::SquareCap, Qt::MiterJoin));
    QPolygonF z;
    z << QPointF(8, 17.5) << QPointF(20, 17.5) << QPointF(8, 25.5) << QPointF(20, 25.5);
    p.drawPolyline(z);
    p.end();
    return QIcon(pm);
}

} // namespace ButtonImages
