// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <functional>

#include <QObject>
#include <QString>

class QLineEdit;

// What the keyword box (ZindoBox) does besides taking text: it empties itself when the user moves into it; Enter
// searches for its text, and so does leaving it for another control (not for another window or a menu, which have
// their own ways); the space bar searches for the text typed so far and is typed into the box, which keeps the
// focus, so that a phrase of several words is one keyword; a double click puts "<all>" back without searching.
class KeywordBox : public QObject {
    Q_OBJECT
public:
    // search: the search that ends the typing; searchAsTyped: the one of a space, after which the user types on.
    KeywordBox(QLineEdit* box, std::function<void(const QString&)> search,
               std::function<void(const QString&)> searchAsTyped, QObject* parent = nullptr);

protected:
    bool eventFilter(QObject* watched, QEvent* e) override;

private:
    QLineEdit* m_box;
    std::function<void(const QString&)> m_search;
    std::function<void(const QString&)> m_searchAsTyped;
};
