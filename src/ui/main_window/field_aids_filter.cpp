// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/main_window/field_aids_filter.h"

#include "core/main_window/field_aids.h"

#include <QComboBox>
#include <QFocusEvent>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPlainTextEdit>
#include <QValidator>

namespace {
// Lays out what enters a one-line field before the field takes it (typed, pasted, dropped or set): one line, and
// no more whole characters than the field's limit (0: none), what goes over it cut where it lands. The text the
// person gets is the text the field shows.
class OneLineValidator : public QValidator {
public:
    OneLineValidator(int limit, QObject* parent) : QValidator(parent), m_limit(limit) {}
    State validate(QString& input, int& pos) const override {
        const QString line = FieldAids::oneLine(input);
        if (line != input) {
            pos = int(FieldAids::oneLine(input.left(pos)).size());
            input = line;
        }
        if (m_limit > 0)
            input = FieldAids::fitAtCursor(input, pos, m_limit);
        return Acceptable;
    }

private:
    int m_limit;
};

// Alt with a letter is a menu's access key, taken before the field sees it, or a slip: on X11 the field would type
// the letter into the person. (Alt Gr comes with Ctrl on Windows and as a key of its own on X11; the Mac's Option
// key types characters of its own and is left to do so.)
bool isAltLetter(const QKeyEvent& key) {
#ifdef Q_OS_MACOS
    Q_UNUSED(key);
    return false;
#else
    const Qt::KeyboardModifiers m = key.modifiers();
    return (m & Qt::AltModifier) && !(m & Qt::ControlModifier) && !key.text().isEmpty() && key.text().at(0).isPrint();
#endif
}
} // namespace

FieldAidsFilter::FieldAidsFilter(QWidget* client, QLabel* hlp, std::function<QString()> restingText, QObject* parent)
    : QObject(parent), m_client(client), m_hlp(hlp), m_restingText(std::move(restingText)) {
    // The pointer over a control: its Enter. Over the background (and over controls that take no mouse events,
    // such as the disabled ID): the client area's own moves, which need tracking.
    m_client->setMouseTracking(true);
    m_client->installEventFilter(this);
    for (QWidget* w : m_client->findChildren<QWidget*>(Qt::FindDirectChildrenOnly))
        w->installEventFilter(this);
}

void FieldAidsFilter::addField(QLineEdit* edit, Col column) {
    // The limit is enforced while typing and pasting too (a paste is cut where it lands), so the field shows what
    // it holds; counted in whole characters, as the data file counts them, where the line edit's own maximum
    // would count an emoji twice and cut it in half. Line breaks pasted or dropped into the field never reach the
    // person.
    edit->setValidator(new OneLineValidator(FieldAids::limit(column), edit));
    m_fields.insert(edit, column);
}

void FieldAidsFilter::setReferrerList(QComboBox* list, std::function<void()> onEscape) {
    m_list = list;
    m_onEscape = std::move(onEscape);
}

void FieldAidsFilter::pointerOver(const QString& controlName) {
    const FieldAids::HelpRule rule = FieldAids::helpRule(controlName);
    if (rule.kind == FieldAids::HelpRule::Text)
        m_hlp->setText(rule.text);
    else if (rule.kind == FieldAids::HelpRule::Resting)
        m_hlp->setText(m_restingText());
}

void FieldAidsFilter::left(QLineEdit* edit, Col column) {
    const QString text = FieldAids::leftText(column, edit->text());
    // Set only when it changed: a changed text is an edit of the person, saved with the row.
    if (text != edit->text())
        edit->setText(text);
    if (FieldAids::updatesOnLeave(column) && onUpdate)
        onUpdate();
}

bool FieldAidsFilter::eventFilter(QObject* watched, QEvent* event) {
    if (m_stopped)
        return false;
    switch (event->type()) {
    case QEvent::Enter:
        if (watched != m_client)
            pointerOver(watched->objectName());
        break;
    case QEvent::MouseMove:
        if (watched == m_client) {
            const auto* me = static_cast<QMouseEvent*>(event);
            QWidget* child = m_client->childAt(me->position().toPoint());
            while (child && child->parentWidget() != m_client)
                child = child->parentWidget();
            pointerOver(child ? child->objectName() : QString());
        }
        break;
    case QEvent::FocusOut: {
        // A menu opening or another window taking over is no leaving of the field.
        const Qt::FocusReason reason = static_cast<QFocusEvent*>(event)->reason();
        if (reason == Qt::PopupFocusReason || reason == Qt::ActiveWindowFocusReason)
            break;
        if (const auto it = m_fields.constFind(watched); it != m_fields.constEnd())
            left(static_cast<QLineEdit*>(watched), *it);
        break;
    }
    case QEvent::KeyPress: {
        const auto* key = static_cast<QKeyEvent*>(event);
        if (watched == m_list && key->key() == Qt::Key_Escape && m_onEscape) {
            m_onEscape();
            return true;
        }
        if (isAltLetter(*key) && (m_fields.contains(watched) || qobject_cast<QPlainTextEdit*>(watched)))
            return true;
        break;
    }
    default:
        break;
    }
    return false;
}

void FieldAidsFilter::clipboard(QWidget* focused, Clipboard command) {
    if (auto* line = qobject_cast<QLineEdit*>(focused)) {
        // A paste longer than the field's limit is cut where it lands, as a typed one is.
        command == Clipboard::Cut ? line->cut() : command == Clipboard::Copy ? line->copy() : line->paste();
    } else if (auto* plain = qobject_cast<QPlainTextEdit*>(focused)) {
        command == Clipboard::Cut ? plain->cut() : command == Clipboard::Copy ? plain->copy() : plain->paste();
    }
}
