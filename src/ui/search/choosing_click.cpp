// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/search/choosing_click.h"

#include <QCoreApplication>
#include <QGuiApplication>
#include <QMouseEvent>
#include <QStyleHints>

// Takes the second press of a double click away from whatever window has come up under the
// pointer. The object installs itself as a filter on the whole application, so it sees a press
// before any widget does, and starts its clock at once. It ends itself at the first press that
// comes too late or too far off.
ChoosingClick::ChoosingClick(QPoint globalPosition) : QObject(QCoreApplication::instance()), m_at(globalPosition) {
    m_since.start();
    QCoreApplication::instance()->installEventFilter(this);
}

void ChoosingClick::swallowSecondClick(QPoint globalPosition) {
    new ChoosingClick(globalPosition);
}

void ChoosingClick::finish() {
    if (std::exchange(m_finished, true))
        return;
    QCoreApplication::instance()->removeEventFilter(this);
    // finish() runs inside this object's own eventFilter, so the deletion waits for the event
    // loop.
    deleteLater();
}

bool ChoosingClick::eventFilter(QObject*, QEvent* e) {
    if (m_finished)
        return false;
    switch (e->type()) {
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonDblClick: {
        const QStyleHints* hints = QGuiApplication::styleHints();
        const QPoint at = static_cast<QMouseEvent*>(e)->globalPosition().toPoint();
        if (m_since.elapsed() < hints->mouseDoubleClickInterval() &&
            (at - m_at).manhattanLength() <= hints->mouseDoubleClickDistance()) {
            // Without this the button below would get a release whose press it never saw.
            m_releasePending = true;
            return true;
        }
        finish();
        return false;
    }
    case QEvent::MouseButtonRelease:
        if (std::exchange(m_releasePending, false))
            return true;
        return false;
    default:
        return false;
    }
}
