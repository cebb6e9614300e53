// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/app/click_label.h"

#include "ui/app/accessible_click_label.h"

#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>

// Turns mouse, keyboard and programmatic presses into two signals. The left button sends pressed()
// on the way down and clicked() on release inside the label; Space and Enter send clicked() alone,
// and click() sends both in the mouse's order. m_down ties a release to its press, and the frames
// are painted over what QLabel draws.
ClickLabel::ClickLabel(QWidget* parent) : QLabel(parent) {
    installClickLabelAccessibility();
    setAutoFillBackground(true);
    setAlignment(Qt::AlignCenter);
}

QColor ClickLabel::backColor() const {
    return palette().color(QPalette::Window);
}

void ClickLabel::setBackColor(const QColor& colour) {
    QPalette pal = palette();
    pal.setColor(QPalette::Window, colour);
    setPalette(pal);
}

void ClickLabel::setBorderColor(const QColor& colour) {
    m_border = colour;
    setContentsMargins(1, 1, 1, 1);
    update();
}

void ClickLabel::click() {
    emit pressed();
    emit clicked();
}

void ClickLabel::mousePressEvent(QMouseEvent* e) {
    if (e->button() != Qt::LeftButton) {
        QLabel::mousePressEvent(e);
        return;
    }
    m_down = true;
    emit pressed();
}

void ClickLabel::mouseReleaseEvent(QMouseEvent* e) {
    if (e->button() != Qt::LeftButton || !m_down) {
        QLabel::mouseReleaseEvent(e);
        return;
    }
    m_down = false;
    // Dragging off the label before letting go cancels the click.
    if (rect().contains(e->position().toPoint()))
        emit clicked();
}

void ClickLabel::keyPressEvent(QKeyEvent* e) {
    switch (e->key()) {
    case Qt::Key_Space:
    case Qt::Key_Enter:
    case Qt::Key_Return:
        // A held key clicks once; its repeats are accepted below but send nothing.
        if (!e->isAutoRepeat())
            emit clicked();
        e->accept();
        return;
    default:
        QLabel::keyPressEvent(e);
    }
}

void ClickLabel::paintEvent(QPaintEvent* e) {
    QLabel::paintEvent(e);
    if (m_border.isValid()) {
        QPainter p(this);
        p.setPen(m_border);
        // A one-pixel outline reaches one pixel past the rectangle's size, so a 20 by 10 label is
        // outlined with 19 by 9 to keep the right and bottom edges visible.
        p.drawRect(rect().adjusted(0, 0, -1, -1));
    }
    if (!hasFocus())
        return;
    // A dotted frame inside the edge, whichever way the focus came (styles draw theirs only after a Tab).
    QPainter p(this);
    p.setPen(QPen(palette().color(QPalette::WindowText), 1, Qt::DotLine));
    p.drawRect(rect().adjusted(1, 1, -2, -2));
}
