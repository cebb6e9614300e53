// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QWidget>

// A rounded rectangle outline that frames a group of controls; it takes no mouse or keyboard input.
class ShapeOutline : public QWidget {
    Q_OBJECT
public:
    explicit ShapeOutline(QWidget* parent = nullptr);

protected:
    void paintEvent(QPaintEvent* e) override;
};
