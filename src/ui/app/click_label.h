// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QColor>
#include <QLabel>

// A label that answers the mouse: the picture buttons and the letters of the letter bar. It shows an image or a
// caption on a background colour of its own (the picture buttons go white while their action runs). One that
// takes the focus (a picture button) shows a focus frame while it has it and answers Space and Enter as a click.
// Assistive tools see it as the button it acts as (accessible_click_label.h).
class ClickLabel : public QLabel {
    Q_OBJECT
public:
    explicit ClickLabel(QWidget* parent = nullptr);

    QColor backColor() const;
    // What a click does, for those who press it without a mouse (an assistive tool's press action).
    void click();
    void setBackColor(const QColor& colour);
    // A flat border of one pixel in this colour around the label, the text inside it; none unless set.
    void setBorderColor(const QColor& colour);

signals:
    // Mouse button pressed on the label (the letter bar acts on this).
    void pressed();
    // Mouse button pressed and released on the label (the picture buttons act on this).
    void clicked();

protected:
    void mousePressEvent(QMouseEvent* e) override;
    void mouseReleaseEvent(QMouseEvent* e) override;
    void keyPressEvent(QKeyEvent* e) override;
    void paintEvent(QPaintEvent* e) override;

private:
    bool m_down = false;
    QColor m_border;
};
