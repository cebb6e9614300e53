// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <functional>

#include <QObject>
#include <QString>

class QLineEdit;

// What the keyword box (ZindoBox) does besides taking text: it empties itself when the user moves into it; Enter
// or the space bar searches for its text, and so does leaving it for another control (not for another window
// or a menu, which have their own ways); a double click puts "<all>" back without searching.
class KeywordBox : public QObject {
    Q_OBJECT
public:
    KeywordBox(QLineEdit* box, std::function<void(const QString&)> search, QObject* parent = nullptr);

protected:
    bool eventFilter(QObject* watched, QEvent* e) override;

private:
    QLineEdit* m_box;
    std::function<void(const QString&)> m_search;
};
