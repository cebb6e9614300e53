// SPDX-License-Identifier: GPL-3.0-or-later
#include "core/printing/report_rows.h"

#include "core/db/data_connection.h"
#include "core/db/order_key.h"
#include "core/db/person_statements.h"
#include "core/db/saved_query.h"
#include "core/db/schema.h"
#include "core/text/collation.h"

#include <SQLiteCpp/Database.h>
#include <SQLiteCpp/Statement.h>

#include <algorithm>
#include <array>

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
            const Collation& collation = Collation::current();
            CollationKeys keys(collation);
            SQLite::Statement q(conn.db(), "SELECT ifnull(FIRST_NAME, '') || ' ' || ifnull(LAST_NAME, ''), COMPANY, ID "
                                           "FROM Data WHERE REFERRED = ? ORDER BY COMPANY COLLATE NOCASE, ID");
            q.bind(1, static_cast<int64_t>(who));
            std::vector<Referred> rows;
            std::vector<KeyedId> order; // in the user's language: by company, then ID
            while (q.executeStep()) {
                Referred r;
                r.name = text(q.getColumn(0));
                if (!q.getColumn(1).isNull())
                    r.company = text(q.getColumn(1));
                rows.push_back(std::move(r));
                if (!collation.isFileOrder())
                    order.push_back({OrderKey::ofColumn(q.getColumn(1), keys), static_cast<qint64>(rows.size() - 1)});
            }
            if (collation.isFileOrder())
                return rows;
            // The file's order by ID among equal companies is the order read: the place read stands for the ID.
            sortByKeyThenId(order);
            std::vector<Referred> ordered;
            ordered.reserve(rows.size());
            for (const KeyedId& k : order)
                ordered.push_back(std::move(rows[static_cast<size_t>(k.id)]));
            return ordered;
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
        const Collation& collation = Collation::current();
        CollationKeys keys(collation);
        struct Keyed {
            Referrer row;
            OrderKey last, first, company;
        };
        std::vector<Keyed> rows;
        while (q.executeStep()) {
            Keyed k{{q.getColumn(0).getInt64(), text(q.getColumn(1)), text(q.getColumn(2)), text(q.getColumn(3))},
                    {},
                    {},
                    {}};
            if (!collation.isFileOrder()) {
                k.last = OrderKey::ofColumn(q.getColumn(2), keys);
                k.first = OrderKey::ofColumn(q.getColumn(1), keys);
                k.company = OrderKey::ofColumn(q.getColumn(3), keys);
            }
            rows.push_back(std::move(k));
        }
        if (!collation.isFileOrder())
            std::stable_sort(rows.begin(), rows.end(), [](const Keyed& a, const Keyed& b) {
                if (a.row.count != b.row.count)
                    return a.row.count > b.row.count;
                for (auto key : {&Keyed::last, &Keyed::first, &Keyed::company})
                    if (const int r = compareKeys(a.*key, b.*key))
                        return r < 0;
                return false;
            });
        std::vector<Referrer> out;
        out.reserve(rows.size());
        for (Keyed& k : rows)
            out.push_back(std::move(k.row));
        return out;
    });
}

// "*" is everybody, as the main window pages through them: table Data itself. ZindoIT would leave out a person whose
// nine searched columns are all null (a null matches no pattern), such as one with only an address.
static QString groupSource(const QString& pattern) {
    return pattern == QLatin1String("*") ? RowSourceName::Data : RowSourceName::ZindoIT;
}

void forEachInGroup(const QString& dataFile, const QString& pattern,
                    const std::function<void(const PersonRecord&)>& each, bool ignoreAccents) {
    reading(dataFile, QStringLiteral("The people could not be read from %1"), [&](DataConnection& conn) {
        conn.setParameter(QStringLiteral("f"), pattern);
        conn.setIgnoreAccents(ignoreAccents);
        static const Col columns[] = {Col::FIRST_NAME, Col::LAST_NAME, Col::COMPANY, Col::ADDR,      Col::CITY,
                                      Col::STATE,      Col::ZIP,       Col::PHONE,   Col::HOME_PHONE};
        // The people come in person order, as everywhere else.
        const QString source = groupSource(pattern);
        const Collation& collation = Collation::current();
        CollationKeys keys(collation);
        SQLite::Statement q(conn.db(), QStringLiteral("SELECT FIRST_NAME, LAST_NAME, COMPANY, ADDR, CITY, STATE, ZIP, "
                                                      "PHONE, HOME_PHONE, ID FROM %1 ORDER BY %2")
                                           .arg(source, QLatin1String(kPersonOrder))
                                           .toStdString());
        PersonRecord r;
        if (collation.isFileOrder()) {
            while (q.executeStep()) {
                for (int i = 0; i < 9; ++i) {
                    const SQLite::Column c = q.getColumn(i);
                    r[columns[i]] = c.isNull() ? QVariant() : QVariant(QString::fromUtf8(c.getText()));
                }
                each(r);
            }
        } else {
            // In the user's language the order is made here: each person's last name's key (made once per distinct
            // name) and ID, one sort, then the people read by ID in that order. Only the keys are held, never every
            // person's texts at once, so a report of the whole roster costs a few megabytes, not tens. Each person
            // is read on its own, so another program's writes go on while the report prints; one removed
            // meanwhile is left out, one changed is printed as it is now.
            std::vector<KeyedId> order;
            while (q.executeStep())
                order.push_back({OrderKey::ofColumn(q.getColumn(1), keys), q.getColumn(9).getInt64()});
            q.reset();
            sortByKeyThenId(order);
            SQLite::Statement one(conn.db(), "SELECT FIRST_NAME, LAST_NAME, COMPANY, ADDR, CITY, STATE, ZIP, PHONE, "
                                             "HOME_PHONE FROM Data WHERE ID = ?");
            for (const KeyedId& k : order) {
                one.bind(1, static_cast<int64_t>(k.id));
                const bool there = one.executeStep();
                for (int i = 0; there && i < 9; ++i) {
                    const SQLite::Column c = one.getColumn(i);
                    r[columns[i]] = c.isNull() ? QVariant() : QVariant(QString::fromUtf8(c.getText(), c.getBytes()));
                }
                one.reset(); // the read ends before the person is printed
                if (there)
                    each(r);
            }
        }
        conn.clearParameters();
        return 0;
    });
}
bool anyInGroup(const QString& dataFile, const QString& pattern, bool ignoreAccents) {
    return reading(dataFile, QStringLiteral("The people could not be read from %1"), [&](DataConnection& conn) {
        conn.setParameter(QStringLiteral("f"), pattern);
        conn.setIgnoreAccents(ignoreAccents);
        SQLite::Statement q(conn.db(),
                            QStringLiteral("SELECT 1 FROM %1 LIMIT 1").arg(groupSource(pattern)).toStdString());
        const bool any = q.executeStep();
        conn.clearParameters();
        return any;
    });
}

} // namespace ReportRows
