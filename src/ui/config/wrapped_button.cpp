// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/config/wrapped_button.h"

#include <QStyleOptionButton>
#include <QStylePainter>

// Has the style draw the button without a caption, then draws the caption over it, word-wrapped.
WrappedButton::WrappedButton(QWidget* parent) : QPushButton(parent) {}

void WrappedButton::paintEvent(QPaintEvent*) {
    QStylePainter p(this);
    QStyleOptionButton option;
    initStyleOption(&option);
    // Cleared in the option only: the style paints no one-line caption, while text() still holds
    // it.
    option.text.clear();
    p.drawControl(QStyle::CE_PushButton, option);
    const QRect area = style()->subElementRect(QStyle::SE_PushButtonContents, &option, this).adjusted(2, 2, -2, -2);
    p.drawItemText(area, Qt::AlignCenter | Qt::TextWordWrap, palette(), isEnabled(), text(), QPalette::ButtonText);
}
