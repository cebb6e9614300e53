// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QGridLayout>

class QWidget;

// Two versions of a person side by side under their captions, one row per field: what the duplicate and the
// conflict questions show. Values are plain text (never markup, whatever a file or a server sent), wrapped, and
// selectable.
class SideBySide : public QGridLayout {
public:
    SideBySide(const QString& leftCaption, const QString& rightCaption, QWidget* owner);

    // A row for field; the right value in bold where it stands out.
    void addRow(const QString& field, const QString& left, const QString& right, bool rightBold = false);

private:
    QWidget* m_owner;
    int m_row = 1;
};
