// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/start_up/splash_logo.h"

#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>

// Paints the logo into a transparent pixmap with QPainter, so no image file is read and what lies
// behind the label shows between the shapes.
QPixmap splashLogo() {
    QPixmap pm(127, 73);
    pm.fill(Qt::transparent);
    QPainter p(&pm);
    p.setRenderHint(QPainter::Antialiasing);
    // Three linked cards: one person referring the next.
    const QColor colours[] = {QColor(0, 96, 160), QColor(0, 128, 96), QColor(176, 96, 0)};
    for (int i = 0; i < 3; ++i) {
        // The cards are 34 wide at a step of 38, which leaves gaps of 4: x runs 6 to 40, 44 to 78
        // and 82 to 116. The middle card sits 10 lower.
        const QRectF card(6 + i * 38, 14 + (i % 2) * 10, 34, 44);
        QLinearGradient g(card.topLeft(), card.bottomRight());
        g.setColorAt(0, colours[i].lighter(150));
        g.setColorAt(1, colours[i]);
        p.setPen(QPen(colours[i].darker(150), 1.5));
        p.setBrush(g);
        p.drawRoundedRect(card, 5, 5);
        p.setBrush(Qt::white);
        p.setPen(Qt::NoPen);
        p.drawEllipse(QPointF(card.center().x(), card.top() + 14), 7, 7);
        p.drawRoundedRect(QRectF(card.center().x() - 11, card.top() + 24, 22, 12), 5, 5);
    }
    p.setPen(QPen(QColor(64, 64, 64), 2));
    // The two links bridge those gaps, so they have to move with the cards.
    p.drawLine(QPointF(40, 36), QPointF(44, 40));
    p.drawLine(QPointF(78, 40), QPointF(82, 36));
    return pm;
}
