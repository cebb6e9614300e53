// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QPushButton>

// A push button whose caption wraps over as many lines as its width needs, centred; text() is the caption as one
// line.
class WrappedButton : public QPushButton {
    Q_OBJECT
public:
    explicit WrappedButton(QWidget* parent = nullptr);

protected:
    void paintEvent(QPaintEvent* e) override;
};
