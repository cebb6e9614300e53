// SPDX-License-Identifier: GPL-3.0-or-later
#include "bench_gen_people.h"

#include "core/db/data_connection.h"
#include "core/db/schema.h"

#include <SQLiteCpp/Database.h>
#include <SQLiteCpp/Statement.h>
#include <SQLiteCpp/Transaction.h>

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>

#include <map>
#include <stdexcept>

namespace {
QTemporaryDir& genDir() {
    static QTemporaryDir dir;
    return dir;
}

// The generator's records: every field quoted, fields split by "," and records ended by a quote and CR LF; a
// lone quote inside a value is never next to a comma, a line break or another quote.
std::vector<QStringList> records(const QString& text) {
    std::vector<QStringList> out;
    qsizetype at = 0;
    while (at < text.size()) {
        const qsizetype end = text.indexOf(QStringLiteral("\"\r\n"), at);
        if (end < 0 || text[at] != QLatin1Char('"'))
            throw std::runtime_error("unexpected layout from gen_people.py");
        out.push_back(text.mid(at + 1, end - at - 1).split(QStringLiteral("\",\"")));
        at = end + 3;
    }
    return out;
}
} // namespace

QString genPeopleDataFile(int count, int seed) {
    static std::map<std::pair<int, int>, QString> made;
    if (auto it = made.find({count, seed}); it != made.end())
        return it->second;
    const QString folder = genDir().filePath(QStringLiteral("gen-%1-%2").arg(count).arg(seed));
    QDir().mkpath(folder);
    QProcess gen;
    gen.start(QStringLiteral("python3"),
              {QStringLiteral(ZINDO_GEN_PEOPLE), QStringLiteral("--count"), QString::number(count),
               QStringLiteral("--seed"), QString::number(seed), QStringLiteral("--encoding"), QStringLiteral("utf-8")});
    if (!gen.waitForFinished(120000) || gen.exitCode() != 0)
        throw std::runtime_error("gen_people.py failed");
    std::vector<QStringList> rows = records(QString::fromUtf8(gen.readAllStandardOutput()));

    const QString path = folder + QStringLiteral("/roster.mdb");
    createEmptyDataFile(path);
    DataConnection conn(path);
    SQLite::Transaction tx(conn.db());
    SQLite::Statement q(conn.db(), "INSERT INTO Data (PREFIX, FIRST_NAME, LAST_NAME, SUFFIX, COMPANY, ADDR, CITY, "
                                   "STATE, ZIP, PHONE, FAX_PHONE, HOME_PHONE, E_MAIL, TITLE, NOTES) "
                                   "VALUES (?,?,?,?,?,?,?,?,?,?,?,?,?,?,?)");
    for (size_t r = 1; r < rows.size(); ++r) { // the first record is the header
        const QStringList& f = rows[r];
        if (f.size() != 15)
            throw std::runtime_error("a record of gen_people.py without 15 fields");
        for (int i = 0; i < 15; ++i) {
            if (f[i].isEmpty())
                q.bind(i + 1);
            else
                q.bind(i + 1, f[i].toStdString());
        }
        q.exec();
        q.reset();
    }
    tx.commit();
    made[{count, seed}] = path;
    return path;
}
