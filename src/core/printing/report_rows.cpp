// SPDX-License-Identifier: GPL-3.0-or-later
#include "core/printing/report_rows.h"

#include "core/db/data_connection.h"
#include "core/db/person_statements.h"
#include "core/db/saved_query.h"
#include "core/db/schema.h"

#include <SQLiteCpp/Database.h>
#include <SQLiteCpp/Statement.h>

namespace ReportRows {
namespace {
QString text(const SQLite::Column& c) {
    return c.isNull() ? QString() : QString::fromUtf8(c.getText());
}

template <class Work> auto reading(const QString& dataFile, const QString& what, Work work) {
    try {
        DataConnection conn(dataFile, DataConnection::Mode::ReadOnly);
        return work(conn);
    } catch (const std::exception& e) {
        throw toDataError(e, what.arg(dataFile));
    }
}
} // namespace

std::optional<PersonRecord> person(const QString& dataFile, qint64 id) {
    return reading(dataFile, QStringLiteral("The person could not be read from %1"), [&](DataConnection& conn) {
        PersonStatements people(conn);
        return people.read(id);
    });
}

std::vector<Referred> referredBy(const QString& dataFile, qint64 who) {
    return reading(
        dataFile, QStringLiteral("The people referred could not be read from %1"), [&](DataConnection& conn) {
            SQLite::Statement q(conn.db(), "SELECT ifnull(FIRST_NAME, '') || ' ' || ifnull(LAST_NAME, ''), COMPANY "
                                           "FROM Data WHERE REFERRED = ? ORDER BY COMPANY COLLATE NOCASE, ID");
            q.bind(1, static_cast<int64_t>(who));
            std::vector<Referred> rows;
            while (q.executeStep()) {
                Referred r;
                r.name = text(q.getColumn(0));
                if (!q.getColumn(1).isNull())
                    r.company = text(q.getColumn(1));
                rows.push_back(std::move(r));
            }
            return rows;
        });
}

std::vector<Referrer> bestReferrers(const QString& dataFile) {
    return reading(dataFile, QStringLiteral("The referrals could not be counted in %1"), [&](DataConnection& conn) {
        // Referrers are told apart by name and company, not by ID, as the list has always counted them; a
        // referral to an ID that is gone joins nobody.
        SQLite::Statement q(conn.db(),
                            "SELECT count(Data.REFERRED), Data_1.FIRST_NAME, Data_1.LAST_NAME, Data_1.COMPANY "
                            "FROM Data INNER JOIN Data AS Data_1 ON Data.REFERRED = Data_1.ID "
                            "GROUP BY Data_1.FIRST_NAME COLLATE NOCASE, Data_1.LAST_NAME COLLATE NOCASE, "
                            "Data_1.COMPANY COLLATE NOCASE HAVING count(Data.REFERRED) > 0 "
                            "ORDER BY count(Data.REFERRED) DESC, Data_1.LAST_NAME COLLATE NOCASE, "
                            "Data_1.FIRST_NAME COLLATE NOCASE, Data_1.COMPANY COLLATE NOCASE");
        std::vector<Referrer> rows;
        while (q.executeStep())
            rows.push_back(
                {q.getColumn(0).getInt64(), text(q.getColumn(1)), text(q.getColumn(2)), text(q.getColumn(3))});
        return rows;
    });
}

// "*" is everybody, as the main window pages through them: table Data itself. ZindoIT would leave out a person whose
// nine searched columns are all null (a null matches no pattern), such as one with only an address.
static QString groupSource(const QString& pattern) {
    return pattern == QLatin1String("*") ? RowSourceName::Data : RowSourceName::ZindoIT;
}

void forEachInGroup(const QString& dataFile, const QString& pattern,
                    const std::function<void(const PersonRecord&)>& each) {
    reading(dataFile, QStringLiteral("The people could not be read from %1"), [&](DataConnection& conn) {
        conn.setParameter(QStringLiteral("f"), pattern);
        static const Col columns[] = {Col::FIRST_NAME, Col::LAST_NAME, Col::COMPANY, Col::ADDR,      Col::CITY,
                                      Col::STATE,      Col::ZIP,       Col::PHONE,   Col::HOME_PHONE};
        // The people come in person order, as everywhere else.
        const QString source = groupSource(pattern);
        SQLite::Statement q(conn.db(), QStringLiteral("SELECT FIRST_NAME, LAST_NAME, COMPANY, ADDR, CITY, STATE, ZIP, "
                                                      "PHONE, HOME_PHONE FROM %1 ORDER BY %2")
                                           .arg(source, QLatin1String(kPersonOrder))
                                           .toStdString());
        PersonRecord r;
        while (q.executeStep()) {
            for (int i = 0; i < 9; ++i) {
                const SQLite::Column c = q.getColumn(i);
                r[columns[i]] = c.isNull() ? QVariant() : QVariant(QString::fromUtf8(c.getText()));
            }
            each(r);
        }
        conn.clearParameters();
        return 0;
    });
}
bool anyInGroup(const QString& dataFile, const QString& pattern) {
    return reading(dataFile, QStringLiteral("The people could not be read from %1"), [&](DataConnection& conn) {
        conn.setParameter(QStringLiteral("f"), pattern);
        SQLite::Statement q(conn.db(),
                            QStringLiteral("SELECT 1 FROM %1 LIMIT 1").arg(groupSource(pattern)).toStdString());
        const bool any = q.executeStep();
        conn.clearParameters();
        return any;
    });
}

} // namespace ReportRows
