// SPDX-License-Identifier: GPL-3.0-or-later
#include "bench_people.h"

#include "core/db/data_connection.h"
#include "core/db/schema.h"

#include <SQLiteCpp/Database.h>
#include <SQLiteCpp/Statement.h>
#include <SQLiteCpp/Transaction.h>

#include <QDir>
#include <QFile>
#include <QRandomGenerator>
#include <QTemporaryDir>

#include <map>

namespace {
// Builds SQLite data files of made-up people for the benchmarks, one per requested count. The
// first call for a count fills a new file inside one transaction and remembers its path; later
// calls return that path. The files live in a temporary directory that is removed when the program
// ends, and callers share them, so a benchmark that writes should work on a copy.
QTemporaryDir& benchDir() {
    static QTemporaryDir dir;
    return dir;
}

const char* kFirst[] = {"Ann", "Bob", "Carla", "Dmitri", "Elena", "Frank", "Grace", "Hiro", "Ines", "José"};
const char* kLast[] = {"Smith", "Lee", "García", "Nguyen", "O'Brien", "Müller", "Rossi", "Kowalski", "Brown", "Ito"};
const char* kCity[] = {"Springfield", "Austin", "Portland", "Denver", "Boston", "Tulsa"};
const char* kState[] = {"IL", "TX", "OR", "CO", "MA", "OK"};
} // namespace

QString benchDataFile(int people) {
    static std::map<int, QString> made;
    if (auto it = made.find(people); it != made.end())
        return it->second;
    const QString folder = benchDir().filePath(QStringLiteral("people-%1").arg(people));
    QDir().mkpath(folder);
    const QString path = folder + QStringLiteral("/roster.mdb");
    createEmptyDataFile(path);
    DataConnection conn(path);
    // Seeding with the count makes the draws repeatable; adding or reordering a draw changes the
    // values after it.
    QRandomGenerator rng(people);
    SQLite::Transaction tx(conn.db());
    SQLite::Statement q(conn.db(), "INSERT INTO Data (PREFIX, FIRST_NAME, LAST_NAME, COMPANY, ADDR, CITY, STATE, ZIP, "
                                   "PHONE, E_MAIL, TITLE, REFERRED, NOTES) VALUES (?,?,?,?,?,?,?,?,?,?,?,?,?)");
    for (int i = 0; i < people; ++i) {
        const QString last = QString::fromUtf8(kLast[rng.bounded(10)]) + QString::number(rng.bounded(5000));
        // One draw picks both city and state, so index 2 gives Portland with OR.
        const int city = rng.bounded(6);
        q.bind(1, "Mr");
        q.bind(2, kFirst[rng.bounded(10)]);
        q.bind(3, last.toStdString());
        q.bind(4, QStringLiteral("Company %1 Inc.").arg(rng.bounded(2000)).toStdString());
        q.bind(5, QStringLiteral("%1 Main Street").arg(rng.bounded(9999)).toStdString());
        q.bind(6, kCity[city]);
        q.bind(7, kState[city]);
        q.bind(8, QStringLiteral("%1").arg(10000 + rng.bounded(89999)).toStdString());
        q.bind(9, QStringLiteral("(555) %1-%2").arg(rng.bounded(100, 999)).arg(rng.bounded(1000, 9999)).toStdString());
        q.bind(10, QStringLiteral("person%1@example.com").arg(i).toStdString());
        q.bind(11, "Owner");
        // A referral points to an earlier row: at i = 5 the draw is 0 to 4, giving 1 to 5.
        // Otherwise NULL is bound explicitly, because reset() keeps the previous row's bindings.
        if (i > 0 && rng.bounded(3) == 0)
            q.bind(12, static_cast<int64_t>(1 + rng.bounded(i)));
        else
            q.bind(12);
        q.bind(13, QStringLiteral("Met at the fair in %1; likes golf.").arg(2000 + rng.bounded(25)).toStdString());
        q.exec();
        q.reset();
    }
    tx.commit();
    // Remembered only after the commit, so a build that throws leaves no entry.
    made[people] = path;
    return path;
}
