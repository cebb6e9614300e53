// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <functional>

#include <QList>
#include <QWidget>

#include "core/removed/removed_people.h"

class QKeyEvent;
class QPushButton;
class QTreeWidget;

// The bin window "Removed people": every removed person still kept (name, organization, when removed), the
// latest first; PutBack puts the chosen one back with its links. What the list holds and the putting back are the
// main window's (RemovedPeople through its PersonEditor); the window only shows and asks.
class frmRemoved : public QWidget {
    Q_OBJECT
public:
    struct Hooks {
        std::function<QList<RemovedPeople::Entry>()> list;
        std::function<bool(qint64 binId)> putBack; // false when it was not put back (the user has been told)
    };
    explicit frmRemoved(Hooks hooks, QWidget* parent = nullptr);

    // The list read again.
    void refill();
    // PutBack: the chosen entry put back, the list read again.
    void PutBackClick();

protected:
    // Esc closes the window; Enter on the list puts the chosen one back, as a double click does; Enter on a
    // focused button presses it.
    void keyPressEvent(QKeyEvent* e) override;

private:
    Hooks m_hooks;
    QTreeWidget* m_list = nullptr;
    QPushButton* m_putBack = nullptr;
};
