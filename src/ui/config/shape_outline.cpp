// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/config/shape_outline.h"

#include <QPainter>

// Paints a thin rounded frame in the palette's text colour and lets mouse events through to what
// lies beneath.
ShapeOutline::ShapeOutline(QWidget* parent) : QWidget(parent) {
    setAttribute(Qt::WA_TransparentForMouseEvents);
    setFocusPolicy(Qt::NoFocus);
}

void ShapeOutline::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(QPen(palette().windowText().color(), 1));
    p.setBrush(Qt::NoBrush);
    // A height of 20 gives radius 5, not 8.
    const qreal r = std::min(8.0, std::min(width(), height()) / 4.0);
    p.drawRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), r, r);
}
