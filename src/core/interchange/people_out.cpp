// SPDX-License-Identifier: GPL-3.0-or-later
#include "core/interchange/people_out.h"

#include "core/db/data_connection.h"
#include "core/db/saved_query.h"
#include "core/db/schema.h"
#include "core/interchange/person_uids.h"

#include <SQLiteCpp/Database.h>
#include <SQLiteCpp/Statement.h>

#include <QHash>
#include <QSaveFile>
#include <QStringList>

namespace PeopleOut {

// Builds a whole export in memory and then puts it in place as one file. writeFile() first loads
// the known UIDs and everybody's display name into maps, then resolves each row's own UID and its
// referrer through them and hands the person to the write callback. UIDs made on the way belong to
// the same transaction, which is committed after the file is in place. displayName() trims the
// joined name, so an empty first name and "Lee" give "Lee" without a leading blank.
QString displayName(const QString& first, const QString& last, const QString& company) {
    const QString name = (first.simplified() + QLatin1Char(' ') + last.simplified()).trimmed();
    return name.isEmpty() ? company.simplified() : name;
}

int writeFile(const QString& dataFile, const QString& pattern, const QString& target,
              const std::function<void(const Person&, QByteArray& out)>& write, const QByteArray& start) {
    DataConnection conn(dataFile);
    conn.setParameter(QStringLiteral("f"), pattern);
    SQLite::Database& db = conn.db();
    QStringList names;
    // The columns are selected in the order of dataColumns(), so that column i of a row belongs in
    // p.values[i] below.
    for (const ColumnInfo& c : dataColumns())
        names << QLatin1String(c.name);
    const QString source = pattern == QLatin1String("*") ? RowSourceName::Data : RowSourceName::ZindoIT;
    const QString sql = QStringLiteral("SELECT %1 FROM %2 ORDER BY %3")
                            .arg(names.join(QStringLiteral(", ")), source, QLatin1String(kPersonOrder));
    int written = 0;
    try {
        // Takes the write lock at once: no other writer can change the UIDs between reading them
        // and adding new ones.
        db.exec("BEGIN IMMEDIATE");
        PersonUids uids(conn);
        std::unordered_map<qint64, QString> own = uids.own();
        // A new UID also goes into the map. If person 7 is written first and was referred by
        // person 3, person 3 gets its UID then, and its own row later finds the same one.
        auto uidOf = [&](qint64 id) {
            auto it = own.find(id);
            if (it != own.end())
                return it->second;
            const QString uid = PersonUids::newUid();
            uids.give(id, uid);
            own.emplace(id, uid);
            return uid;
        };
        // Everybody's name, for the referrers (who need not be among the people written).
        QHash<qint64, QString> nameOf;
        {
            SQLite::Statement q(db, "SELECT ID, FIRST_NAME, LAST_NAME, COMPANY FROM Data");
            while (q.executeStep())
                nameOf.insert(q.getColumn(0).getInt64(), displayName(QString::fromUtf8(q.getColumn(1).getText("")),
                                                                     QString::fromUtf8(q.getColumn(2).getText("")),
                                                                     QString::fromUtf8(q.getColumn(3).getText(""))));
        }
        // The start bytes are written even when the pattern finds nobody; the file then holds just
        // these and 0 is returned.
        QByteArray out = start;
        SQLite::Statement q(db, sql.toStdString());
        PersonRecord p;
        while (q.executeStep()) {
            // NULL stays an empty QVariant, distinct from an empty text. Text is taken by its byte
            // count, so a NUL inside does not end it early.
            for (int i = 0; i < kColumnCount; ++i) {
                const SQLite::Column c = q.getColumn(i);
                if (c.isNull())
                    p.values[i] = QVariant();
                else if (dataColumns()[i].text)
                    p.values[i] = QString::fromUtf8(c.getText(""), c.getBytes());
                else
                    p.values[i] = QVariant::fromValue<qint64>(c.getInt64());
            }
            const qint64 id = p.id();
            // Person refers to p, which the next row overwrites, so write must not keep the record
            // beyond its call.
            Person person{p, uidOf(id), {}, {}};
            const QVariant referred = p[Col::REFERRED];
            // A link to nobody (a person deleted since) or to the person itself is no link.
            if (!referred.isNull() && referred.toLongLong() != id && nameOf.contains(referred.toLongLong())) {
                person.referrerUid = uidOf(referred.toLongLong());
                person.referrerName = nameOf.value(referred.toLongLong());
            }
            write(person, out);
            ++written;
        }
        q.reset();
        // QSaveFile writes to a temporary file that replaces the target in commit(). A failed
        // open, a short write or a failed commit therefore leaves the target alone, and the throw
        // leads to the rollback below.
        QSaveFile file(target);
        if (!file.open(QIODevice::WriteOnly) || file.write(out) != out.size() || !file.commit())
            throw DataError(QStringLiteral("The file %1 could not be written: %2. The file of that name, if there "
                                           "was one, is as it was.")
                                .arg(target, file.errorString()));
        db.exec("COMMIT");
    } catch (const std::exception& e) {
        // The rollback itself fails when BEGIN did, as there is no transaction then; that must not
        // hide the first error.
        try {
            db.exec("ROLLBACK");
        } catch (const std::exception&) {
            // The transaction ends with the connection.
        }
        // A DataError already has words for the user and passes on as it is; other errors are
        // wrapped with the data file's name.
        if (const auto* known = dynamic_cast<const DataError*>(&e))
            throw *known;
        throw toDataError(e, QStringLiteral("The people could not be read from %1").arg(dataFile));
    }
    return written;
}

} // namespace PeopleOut
