// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/main_window/keyword_box.h"

#include <QFocusEvent>
#include <QKeyEvent>
#include <QLineEdit>

namespace {
// Watches a line edit through an event filter and turns focus changes and keys into calls of the
// two search callbacks. Focus that moves because of window activation or a popup is not counted as
// the user's, so coming back from a menu neither empties the box nor searches.
bool byTheUser(Qt::FocusReason reason) {
    return reason != Qt::ActiveWindowFocusReason && reason != Qt::PopupFocusReason;
}
} // namespace

KeywordBox::KeywordBox(QLineEdit* box, std::function<void(const QString&)> search,
                       std::function<void(const QString&)> searchAsTyped, QObject* parent)
    : QObject(parent), m_box(box), m_search(std::move(search)), m_searchAsTyped(std::move(searchAsTyped)) {
    // The filter sees each event before the box does, so a space searches for the text without
    // that space.
    m_box->installEventFilter(this);
}

bool KeywordBox::eventFilter(QObject* watched, QEvent* e) {
    if (watched != m_box)
        return false;
    switch (e->type()) {
    case QEvent::FocusIn:
        if (byTheUser(static_cast<QFocusEvent*>(e)->reason()))
            m_box->clear(); // ready for a new keyword
        break;
    case QEvent::FocusOut:
        if (byTheUser(static_cast<QFocusEvent*>(e)->reason()))
            m_search(m_box->text());
        break;
    case QEvent::KeyPress: {
        const auto* key = static_cast<QKeyEvent*>(e);
        if (key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter) {
            m_search(m_box->text());
            // Enter ends here and does not reach the line edit.
            return true;
        }
        // The space is typed after the search, into the box that still has the focus.
        if (key->key() == Qt::Key_Space)
            m_searchAsTyped(m_box->text());
        break;
        break;
    }
    case QEvent::MouseButtonDblClick:
        m_box->setText(QStringLiteral("<all>"));
        // Swallowed, so the line edit does not go on to select a word in the new text.
        return true;
    default:
        break;
    }
    // Lets the box handle the event as usual, which is how the space gets typed.
    return false;
}
