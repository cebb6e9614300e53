// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "core/app/dialogs.h"

// The message boxes on screen.
class QtDialogs : public Dialogs {
public:
    bool yesNo(const QString& prompt, const QString& title) override;
    void message(const QString& text, const QString& title = QStringLiteral("Zindo")) override;
    // A cancelled box gives an empty string, just as an accepted empty text does; use
    // inputOrCancel where the two must differ.
    QString input(const QString& prompt, const QString& title, const QString& initial) override;
    std::optional<QString> inputOrCancel(const QString& prompt, const QString& title, const QString& initial) override;
    void beep() override;
    // An empty string means the user cancelled; the same holds for openFileName.
    QString saveFileName(const QString& title, const QString& suggested, const QString& filter) override;
    QString openFileName(const QString& title, const QString& folder, const QString& filter) override;
    // Returns an index into choices, which must have at least one entry.
    int choose(const QString& prompt, const QString& title, const QStringList& choices) override;
};
