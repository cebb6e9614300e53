// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/app/side_by_side.h"

#include <QLabel>

namespace {
// Builds a three-column grid: field names on the left, then the two versions. The constructor puts
// the bold captions in row 0, so m_row starts at 1 and addRow() moves it down by one each time.
// The labels are created as children of the owner widget, which deletes them with itself.
QLabel* boldLabel(const QString& text, QWidget* owner) {
    auto* l = new QLabel(text, owner);
    l->setTextFormat(Qt::PlainText);
    QFont f = l->font();
    f.setBold(true);
    l->setFont(f);
    return l;
}

QLabel* valueLabel(const QString& text, QWidget* owner) {
    auto* v = new QLabel(text, owner);
    v->setTextFormat(Qt::PlainText);
    v->setWordWrap(true);
    v->setFrameShape(QFrame::StyledPanel);
    v->setTextInteractionFlags(Qt::TextSelectableByMouse);
    v->setMinimumWidth(180);
    return v;
}
} // namespace

SideBySide::SideBySide(const QString& leftCaption, const QString& rightCaption, QWidget* owner) : m_owner(owner) {
    addWidget(boldLabel(leftCaption, owner), 0, 1);
    addWidget(boldLabel(rightCaption, owner), 0, 2);
    // Column 0 has no stretch, so spare width is shared equally by the two value columns.
    setColumnStretch(1, 1);
    setColumnStretch(2, 1);
}

void SideBySide::addRow(const QString& field, const QString& left, const QString& right, bool rightBold) {
    auto* caption = new QLabel(field + QLatin1Char(':'), m_owner);
    caption->setTextFormat(Qt::PlainText);
    addWidget(caption, m_row, 0);
    addWidget(valueLabel(left, m_owner), m_row, 1);
    QLabel* r = valueLabel(right, m_owner);
    if (rightBold) {
        QFont f = r->font();
        f.setBold(true);
        r->setFont(f);
    }
    addWidget(r, m_row, 2);
    ++m_row;
}
