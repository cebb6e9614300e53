// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <functional>

#include <QHash>
#include <QObject>

#include "core/db/person_record.h"

class QComboBox;
class QLabel;
class QLineEdit;
class QWidget;

// The field aids on the main window's controls (the rules are FieldAids'): each limited field holds no more
// than its column and one line, also when text is pasted into it; leaving a field cuts and lays out its text and, for
// the name and organization fields, runs the save; the help line follows the mouse pointer; Esc in the referred-by list
// clears the link.
class FieldAidsFilter : public QObject {
    Q_OBJECT
public:
    // client: the window's client area, whose children the help line describes; hlp: the help line;
    // restingText: what the help line shows at rest (the position sentence).
    FieldAidsFilter(QWidget* client, QLabel* hlp, std::function<QString()> restingText, QObject* parent = nullptr);

    // A line edit bound to a column: its limit, and its leave action.
    void addField(QLineEdit* edit, Col column);
    // The referred-by list: Esc there runs onEscape.
    void setReferrerList(QComboBox* list, std::function<void()> onEscape);
    // Run when a name or organization field is left.
    std::function<void()> onUpdate;
    // From now on nothing is acted on (the window is going away).
    void stop() { m_stopped = true; }

    // The Edit menu's cut, copy and paste on the field that has the focus, through the system clipboard; any
    // other control is left alone.
    enum class Clipboard { Cut, Copy, Paste };
    static void clipboard(QWidget* focused, Clipboard command);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void pointerOver(const QString& controlName);
    void left(QLineEdit* edit, Col column);

    QWidget* m_client;
    QLabel* m_hlp;
    std::function<QString()> m_restingText;
    QHash<QObject*, Col> m_fields;
    QComboBox* m_list = nullptr;
    std::function<void()> m_onEscape;
    bool m_stopped = false;
};
