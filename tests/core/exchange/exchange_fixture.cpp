// SPDX-License-Identifier: GPL-3.0-or-later
#include "exchange_fixture.h"

#include "core/db/data_connection.h"
#include "core/db/person_statements.h"
#include "core/exchange/person_file_layout.h"

#include <SQLiteCpp/Database.h>
#include <SQLiteCpp/Statement.h>

// Stands in for the user and for a real data file in the import and export tests: questions are
// recorded and answered from a list, stored people are read back, and file bytes are built from
// records. A question is recorded before whileAsked runs, and the answer is taken after it, so the
// callback can still change the answers.
bool AnsweringDialogs::yesNo(const QString& prompt, const QString& title) {
    questions << title + '|' + prompt;
    if (whileAsked)
        whileAsked();
    if (answers.empty())
        return false;
    const bool a = answers.front();
    answers.erase(answers.begin());
    return a;
}

std::vector<PersonRecord> storedPeople(DataConnection& conn) {
    std::vector<qint64> ids;
    SQLite::Statement q(conn.db(), "SELECT ID FROM Data ORDER BY ID");
    while (q.executeStep())
        ids.push_back(q.getColumn(0).getInt64());
    PersonStatements people(conn);
    std::vector<PersonRecord> out;
    for (qint64 id : ids)
        out.push_back(*people.read(id));
    return out;
}

QByteArray fullLayoutFile(const std::vector<QStringList>& records) {
    QStringList header;
    for (const char* h : PersonFileLayout::kFullHeader)
        header << QLatin1String(h);
    QByteArray out;
    auto line = [&](const QStringList& fields) {
        // The join puts quote, comma, quote between fields and the outer quotes are added here, so
        // a and b become "a","b" and CR LF. Quotes inside a value are not doubled.
        out += '"' + fields.join(QStringLiteral("\",\"")).toUtf8() + "\"\r\n";
    };
    line(header);
    for (const QStringList& r : records)
        line(r);
    return out;
}
