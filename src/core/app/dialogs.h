// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <optional>

#include <QString>
#include <QStringList>

// The message boxes the program shows. The window code uses the Qt implementation; tests use a scripted one,
// so no test ever waits on a real modal box. A carriage return in a text is a line break on screen.
class Dialogs {
public:
    virtual ~Dialogs() = default;

    // Yes and No buttons, question icon, No is the default. True when the user chose Yes.
    virtual bool yesNo(const QString& prompt, const QString& title) = 0;
    // An OK-only message.
    virtual void message(const QString& text, const QString& title = QStringLiteral("Zindo")) = 0;
    // A prompt with a pre-filled text; Cancel reads as the empty string.
    virtual QString input(const QString& prompt, const QString& title, const QString& initial) = 0;
    // The same box, for a caller to whom Cancel means something else than an empty answer: no value on Cancel.
    virtual std::optional<QString> inputOrCancel(const QString& prompt, const QString& title, const QString& initial) {
        return input(prompt, title, initial);
    }
    virtual void beep() = 0;
    // The name of a file to write, suggested first; Cancel reads as the empty string. On screen a save-file
    // dialog; elsewhere the input box.
    virtual QString saveFileName(const QString& title, const QString& suggested, const QString& filter) {
        Q_UNUSED(filter);
        return input(title, title, suggested);
    }
    // The name of an existing file to read, the dialog opened in folder; Cancel reads as the empty string. On
    // screen an open-file dialog; elsewhere the input box.
    virtual QString openFileName(const QString& title, const QString& folder, const QString& filter) {
        Q_UNUSED(filter);
        return input(title, title, folder);
    }
    // A question with buttons of its own, captioned by choices (at least two); the last one is also the answer to
    // Esc and to closing the box. Returns the index of the choice made.
    virtual int choose(const QString& prompt, const QString& title, const QStringList& choices) {
        Q_UNUSED(prompt);
        Q_UNUSED(title);
        return int(choices.size()) - 1;
    }
};

// The program-wide question: Yes/No, question icon, No as the default button.
inline bool YesNo(Dialogs& dialogs, const QString& prompt, const QString& title) {
    return dialogs.yesNo(prompt, title);
}

// Carriage return, the line break inside message texts.
inline constexpr QChar CR = QChar(13);
