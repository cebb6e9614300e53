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

// Where gen_people.py is, or empty when this machine has none; and a run of it into a file.
QString genPeopleScript();
bool runGenPeople(const QStringList& args, const QString& output);
// The people gen_people.py writes for these options, as its own records (see gen_people_records.py): each a
// map of field name ("PRE" ... "NOTE") to value, plus "case", the edge case's name or empty.
struct GeneratedPerson {
    QStringList values; // in the full layout's field order
    QString edgeCase;
};
std::vector<GeneratedPerson> generatedPeople(int count, int seed, bool hostile);
