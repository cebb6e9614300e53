// SPDX-License-Identifier: GPL-3.0-or-later
#include "bench_gen_people.h"

#include "core/db/data_connection.h"
#include "core/db/schema.h"
#include "people_file/people_file.h"

#include <SQLiteCpp/Database.h>
#include <SQLiteCpp/Statement.h>
#include <SQLiteCpp/Transaction.h>

#include <QDir>
#include <QTemporaryDir>

#include <map>

namespace {
QTemporaryDir& genDir() {
    // Made on the first call and deleted with its contents at program exit, so the paths handed
    // out stay usable for the whole run.
    static QTemporaryDir dir;
    return dir;
}
} // namespace

QString genPeopleDataFile(int count, int seed) {
    static std::map<std::pair<int, int>, QString> made;
    // A repeated count and seed gets the same file back, so whatever one caller changes in it the
    // next one sees.
    if (auto it = made.find({count, seed}); it != made.end())
        return it->second;
    const QString folder = genDir().filePath(QStringLiteral("gen-%1-%2").arg(count).arg(seed));
    QDir().mkpath(folder);
    PeopleFile::Options options;
    options.count = count;
    options.seed = quint64(seed);
    const std::vector<PeopleFile::Person> people = PeopleFile::people(options);

    const QString path = folder + QStringLiteral("/roster.mdb");
    createEmptyDataFile(path);
    DataConnection conn(path);
    SQLite::Transaction tx(conn.db());
    SQLite::Statement q(conn.db(), "INSERT INTO Data (PREFIX, FIRST_NAME, LAST_NAME, SUFFIX, COMPANY, ADDR, CITY, "
                                   "STATE, ZIP, PHONE, FAX_PHONE, HOME_PHONE, E_MAIL, TITLE, NOTES) "
                                   "VALUES (?,?,?,?,?,?,?,?,?,?,?,?,?,?,?)");
    for (const PeopleFile::Person& p : people) {
        for (int i = 0; i < PeopleFile::kFields; ++i) {
            // Parameters count from 1, so values[0] goes to PREFIX. An empty field is bound as
            // NULL explicitly, since reset() keeps bindings and the previous person's value would
            // otherwise be stored again.
            if (p.values[size_t(i)].isEmpty())
                q.bind(i + 1);
            else
                q.bind(i + 1, p.values[size_t(i)].toStdString());
        }
        q.exec();
        q.reset();
    }
    tx.commit();
    // Remembered only after the commit, so an exception on the way leaves no entry for an unfilled
    // file.
    made[{count, seed}] = path;
    return path;
}
