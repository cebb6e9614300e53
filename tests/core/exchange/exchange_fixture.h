// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <functional>
#include <vector>

#include "core/app/dialogs.h"
#include "core/db/person_record.h"

#include <QByteArray>
#include <QString>
#include <QStringList>

class DataConnection;

// Answers every yes/no question with the answers given in turn (then No), and keeps each question's title and
// text; the first input boxes get the names given. whileAsked runs inside each question, while the import waits.
class AnsweringDialogs : public Dialogs {
public:
    std::vector<bool> answers;
    QStringList names;
    QStringList questions; // "title|prompt"
    std::function<void()> whileAsked;

    bool yesNo(const QString& prompt, const QString& title) override;
    void message(const QString& text, const QString& title) override { questions << title + '|' + text; }
    QString input(const QString&, const QString&, const QString&) override {
        return names.isEmpty() ? QString() : names.takeFirst();
    }
    void beep() override {}
};

// Every person in the file, in the order stored.
std::vector<PersonRecord> storedPeople(DataConnection& conn);

// The bytes of a file in the full layout with the export's header and the given records (each 15 fields,
// written quoted as the export writes them).
QByteArray fullLayoutFile(const std::vector<QStringList>& records);
