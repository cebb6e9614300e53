// SPDX-License-Identifier: GPL-3.0-or-later
#include "interchange_fixture.h"

#include "core/db/data_connection.h"
#include "core/db/person_statements.h"
#include "core/exchange/person_file_layout.h"
#include "core/interchange/person_uids.h"
#include "people_file/people_file.h"

#include <SQLiteCpp/Database.h>
#include <SQLiteCpp/Statement.h>
#include <SQLiteCpp/Transaction.h>

// Fills a database with generated people linked by referrals, and flattens a database into one
// text line per person, keyed by UID. Row IDs serve as links while storing; reading turns them
// into UIDs, so the lines don't depend on ID numbering where UIDs exist.
void storeGeneratedPeople(DataConnection& conn, int count) {
    PeopleFile::Options options;
    options.count = count;
    const std::vector<PeopleFile::Person> people = PeopleFile::people(options);
    SQLite::Transaction tx(conn.db());
    PersonStatements statements(conn);
    std::vector<qint64> ids;
    for (int i = 0; i < count; ++i) {
        PersonRecord r;
        for (size_t k = 0; k < PersonFileLayout::kFull.size(); ++k)
            r[PersonFileLayout::kFull[k]] = people[i].values[k];
        // The index stays below i, so the referrer is already inserted: 3 takes ids[2], while 6
        // gives 47514 % 1009 = 91, then 91 % 6 = 1. The qint64 keeps the product from overflowing
        // int.
        if (i > 0 && i % 3 == 0)
            r[Col::REFERRED] = ids[(i % 2) ? i - 1 : int(qint64(i) * 7919 % 1009) % i];
        ids.push_back(statements.insert(kAllColumns & ~columnBit(Col::ID), r));
    }
    // An exception before this point rolls back all the inserts.
    tx.commit();
}

QMap<QString, QString> peopleByUid(DataConnection& conn) {
    PersonUids uids(conn);
    const auto own = uids.own();
    QMap<QString, QString> out;
    // Columns are read by position, so Col values must match the table's order, with the ID first.
    SQLite::Statement q(conn.db(), "SELECT * FROM Data");
    while (q.executeStep()) {
        const qint64 id = q.getColumn(0).getInt64();
        QStringList fields;
        for (Col c : PersonFileLayout::kFull)
            fields << QString::fromUtf8(q.getColumn(int(c)).getText(""));
        const SQLite::Column ref = q.getColumn(int(Col::REFERRED));
        QString referrer;
        // Null and 0 both mean no referrer and leave the last field empty.
        if (!ref.isNull() && ref.getInt64() != 0) {
            const auto it = own.find(ref.getInt64());
            referrer = it == own.end() ? QStringLiteral("?%1").arg(ref.getInt64()) : it->second;
        }
        fields << referrer;
        const auto it = own.find(id);
        out.insert(it == own.end() ? QStringLiteral("?%1").arg(id) : it->second, fields.join(QLatin1Char('|')));
    }
    return out;
}
