// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <deque>
#include <functional>

#include "core/app/dialogs.h"

#include <QStringList>

// Message boxes for tests: every question must have been expected, in order, with its answer; anything else is
// recorded as a failure (and answered No). Every text shown is kept.
class ScriptedDialogs : public Dialogs {
public:
    // The next yes/no question: its prompt must contain promptPart.
    void expectYesNo(const QString& promptPart, bool answer);
    // The next input box: its prompt must contain promptPart; answer is what the user types (empty = Cancel).
    void expectInput(const QString& promptPart, const QString& answer);
    // The next input box, closed with Cancel (which input() reads as an empty answer).
    void expectInputCancelled(const QString& promptPart);
    // The next question with choices of its own: its prompt must contain promptPart; the answer is the choice
    // captioned choice.
    void expectChoice(const QString& promptPart, const QString& choice);

    bool yesNo(const QString& prompt, const QString& title) override;
    void message(const QString& text, const QString& title = QStringLiteral("Zindo")) override;
    QString input(const QString& prompt, const QString& title, const QString& initial) override;
    std::optional<QString> inputOrCancel(const QString& prompt, const QString& title, const QString& initial) override;
    void beep() override { ++beeps; }
    int choose(const QString& prompt, const QString& title, const QStringList& choices) override;

    // Everything shown, as "kind|title|text" (kind is yesno, message, input or choice).
    QStringList shown;
    QStringList messages;      // texts of the OK messages
    QStringList messageTitles; // their titles
    QStringList failures;      // questions nobody expected, or prompts that did not match
    int beeps = 0;
    // Called with each yes/no question as it is asked, to look at the windows then.
    std::function<void(const QString& prompt)> onYesNo;
    // All expectations used up and nothing unexpected happened.
    bool allDone() const { return failures.isEmpty() && m_expected.empty(); }
    QString report() const;

private:
    struct Expected {
        QString kind;
        QString promptPart;
        bool yes = false;
        QString text;
        bool cancelled = false;
    };
    std::deque<Expected> m_expected;
};
