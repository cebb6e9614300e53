// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QElapsedTimer>
#include <QObject>
#include <QPoint>

// A line of the search window chosen by a click closes the window, and the main window comes up under the
// pointer. The user who double-clicks the line sends a second click into that window, onto whatever button lies
// there (the next person, say). A press that follows the choosing click as the second click of a double click
// would (within the double-click time and distance) is taken as part of the choice and goes nowhere, its release
// with it; the first press that does not is the user's own again.
class ChoosingClick : public QObject {
    Q_OBJECT
public:
    // A choosing click at this place of the screen.
    static void swallowSecondClick(QPoint globalPosition);

protected:
    bool eventFilter(QObject* watched, QEvent* e) override;

private:
    explicit ChoosingClick(QPoint globalPosition);
    void finish();

    QElapsedTimer m_since;
    QPoint m_at;
    bool m_releasePending = false;
    bool m_finished = false;
};
