// SPDX-License-Identifier: GPL-3.0-or-later
#include "exchange_fixture.h"

#include "core/db/data_connection.h"
#include "core/db/person_statements.h"
#include "core/exchange/person_file_layout.h"

#include <SQLiteCpp/Database.h>
#include <SQLiteCpp/Statement.h>

#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>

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
        out += '"' + fields.join(QStringLiteral("\",\"")).toUtf8() + "\"\r\n";
    };
    line(header);
    for (const QStringList& r : records)
        line(r);
    return out;
}

QString genPeopleScript() {
    return QFile::exists(QStringLiteral(ZINDO_GEN_PEOPLE)) ? QStringLiteral(ZINDO_GEN_PEOPLE) : QString();
}

bool runGenPeople(const QStringList& args, const QString& output) {
    QProcess p;
    p.start(QStringLiteral("python3"), QStringList{genPeopleScript()} + args + QStringList{"-o", output});
    return p.waitForFinished(120000) && p.exitStatus() == QProcess::NormalExit && p.exitCode() == 0;
}

std::vector<GeneratedPerson> generatedPeople(int count, int seed, bool hostile) {
    QProcess p;
    QStringList args{QStringLiteral(ZINDO_GEN_PEOPLE_RECORDS), genPeopleScript(), QString::number(count),
                     QString::number(seed)};
    if (hostile)
        args << QStringLiteral("--hostile");
    p.start(QStringLiteral("python3"), args);
    p.waitForFinished(120000);
    const QJsonArray people = QJsonDocument::fromJson(p.readAllStandardOutput()).object().value("people").toArray();
    std::vector<GeneratedPerson> out;
    for (const QJsonValue& v : people) {
        const QJsonObject values = v.toObject().value("values").toObject();
        GeneratedPerson g;
        for (const char* h : PersonFileLayout::kFullHeader)
            g.values << values.value(QLatin1String(h)).toString();
        g.edgeCase = v.toObject().value("case").toString();
        out.push_back(g);
    }
    return out;
}
