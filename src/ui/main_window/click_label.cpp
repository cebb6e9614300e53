/*
 * A label that works as a button: a left press arms it and emits pressed, and the release emits
 * clicked only if the pointer is still inside; its background is the palette's Window colour.
 */
#include "ui/main_window/click_label.h"

#include <QMouseEvent>

ClickLabel::ClickLabel(QWidget* parent) : QLabel(parent) {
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
    // Cleared before the position is checked, so a release outside also ends the press.
    m_down = false;
    if (rect().contains(e->position().toPoint()))
        emit clicked();
}
