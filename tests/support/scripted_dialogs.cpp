// SPDX-License-Identifier: GPL-3.0-or-later
#include "support/scripted_dialogs.h"

// Plays the user for code that asks questions: a test queues its answers in m_expected, and the
// code under test takes them from the front, one per question. An entry is used only if its kind
// fits and its promptPart occurs in the prompt; otherwise the question goes to failures, gets a
// fixed answer and leaves the entry waiting for the next question. Messages are recorded but need
// no entry. At the end report() lists the failures and the entries left over.
void ScriptedDialogs::expectYesNo(const QString& promptPart, bool answer) {
    m_expected.push_back({QStringLiteral("yesno"), promptPart, answer, {}});
}

void ScriptedDialogs::expectInput(const QString& promptPart, const QString& answer) {
    m_expected.push_back({QStringLiteral("input"), promptPart, false, answer});
}

bool ScriptedDialogs::yesNo(const QString& prompt, const QString& title) {
    shown << QStringLiteral("yesno|%1|%2").arg(title, prompt);
    // Runs before the queue is looked at, so the hook can still queue the answer to this very
    // question.
    if (onYesNo)
        onYesNo(prompt);
    if (m_expected.empty() || m_expected.front().kind != QLatin1String("yesno") ||
        !prompt.contains(m_expected.front().promptPart)) {
        failures << QStringLiteral("unexpected question: ") + prompt;
        return false;
    }
    const bool answer = m_expected.front().yes;
    m_expected.pop_front();
    return answer;
}

void ScriptedDialogs::message(const QString& text, const QString& title) {
    shown << QStringLiteral("message|%1|%2").arg(title, text);
    messages << text;
    messageTitles << title;
}

void ScriptedDialogs::expectInputCancelled(const QString& promptPart) {
    m_expected.push_back({QStringLiteral("input"), promptPart, false, {}, true});
}

QString ScriptedDialogs::input(const QString& prompt, const QString& title, const QString& initial) {
    // Cancel and an empty answer look the same here; inputOrCancel() tells them apart.
    return inputOrCancel(prompt, title, initial).value_or(QString());
}

std::optional<QString> ScriptedDialogs::inputOrCancel(const QString& prompt, const QString& title,
                                                      const QString& initial) {
    shown << QStringLiteral("input|%1|%2|%3").arg(title, prompt, initial);
    if (m_expected.empty() || m_expected.front().kind != QLatin1String("input") ||
        !prompt.contains(m_expected.front().promptPart)) {
        failures << QStringLiteral("unexpected input box: ") + prompt;
        // Empty text, not nullopt: only an entry from expectInputCancelled() counts as a cancel.
        return QString();
    }
    const Expected e = m_expected.front();
    m_expected.pop_front();
    if (e.cancelled)
        return std::nullopt;
    return e.text;
}

void ScriptedDialogs::expectChoice(const QString& promptPart, const QString& choice) {
    m_expected.push_back({QStringLiteral("choice"), promptPart, false, choice});
}

int ScriptedDialogs::choose(const QString& prompt, const QString& title, const QStringList& choices) {
    shown << QStringLiteral("choice|%1|%2|%3").arg(title, prompt, choices.join(QLatin1Char('/')));
    // The fallback for an unexpected question or a caption not on offer; -1 when there are no
    // choices.
    const int last = int(choices.size()) - 1;
    if (m_expected.empty() || m_expected.front().kind != QLatin1String("choice") ||
        !prompt.contains(m_expected.front().promptPart)) {
        failures << QStringLiteral("unexpected question: ") + prompt;
        return last;
    }
    const int chosen = int(choices.indexOf(m_expected.front().text));
    if (chosen < 0)
        failures << QStringLiteral("no choice %1 in: %2").arg(m_expected.front().text, choices.join(QLatin1Char('/')));
    // The entry is used up even when its caption was not found, so the next question meets the
    // next entry.
    m_expected.pop_front();
    return chosen < 0 ? last : chosen;
}

QString ScriptedDialogs::report() const {
    QStringList out = failures;
    for (const Expected& e : m_expected)
        out << QStringLiteral("never asked: ") + e.promptPart;
    return out.join(QLatin1Char('\n'));
}
