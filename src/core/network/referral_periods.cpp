// SPDX-License-Identifier: GPL-3.0-or-later
#include "core/network/referral_periods.h"

#include "core/db/data_connection.h"
#include "core/network/referral_graph.h"

#include <SQLiteCpp/Database.h>
#include <SQLiteCpp/Statement.h>

#include <algorithm>
#include <unordered_set>

namespace {
// Counts referrals by the date the referred person was added, either as a series of months or as a
// ranked list of referrers. Both functions open a read-only connection and turn any standard
// exception into a DataError. The monthly series is grouped in SQL, while the ranking walks the
// referrer chains of a ReferralGraph, and its vectors counted, names and counts all share the
// graph's person index.
QString text(const SQLite::Column& c) {
    return QString::fromUtf8(static_cast<const char*>(c.getBlob()), c.getBytes());
}
} // namespace

std::vector<int> referralsPerMonth(const QString& dataFile, qint64 who, QDate last, int months) {
    std::vector<int> counts(static_cast<size_t>(std::max(months, 0)), 0);
    if (months <= 0)
        return counts;
    // With last in March 2024 and months 12, first is 2023-04-01, so April 2023 fills slot 0 and
    // March 2024 slot 11.
    const QDate first = QDate(last.year(), last.month(), 1).addMonths(-(months - 1));
    try {
        DataConnection conn(dataFile, DataConnection::Mode::ReadOnly);
        // A data file without the date table gives zeros, not an error.
        if (!conn.db().tableExists("PersonDates"))
            return counts;
        // The join drops dates whose person is no longer in Data. ISO dates compare correctly as
        // text, and their first seven characters are the year and month that form the group.
        SQLite::Statement q(conn.db(), "SELECT substr(d.ADDED, 1, 7), count(*) FROM PersonDates d JOIN Data p ON "
                                       "p.ID = d.ID WHERE ifnull(p.REFERRED, 0) <> 0 AND (?1 = 0 OR p.REFERRED = "
                                       "?1) AND d.ADDED >= ?2 GROUP BY 1");
        q.bind(1, static_cast<int64_t>(who));
        q.bind(2, first.toString(QStringLiteral("yyyy-MM-01")).toStdString());
        while (q.executeStep()) {
            const QDate month = QDate::fromString(text(q.getColumn(0)) + QStringLiteral("-01"), Qt::ISODate);
            // A stored date whose first seven characters make no real month is left out of the
            // series.
            if (!month.isValid())
                continue;
            const int at = (month.year() - first.year()) * 12 + month.month() - first.month();
            // The query has no upper limit, so months after last still arrive here and are
            // dropped.
            if (at >= 0 && at < months)
                counts[static_cast<size_t>(at)] += q.getColumn(1).getInt();
        }
    } catch (const std::exception& e) {
        throw toDataError(e, QStringLiteral("The referrals could not be read from %1").arg(dataFile));
    }
    return counts;
}

std::vector<ReportRows::Referrer> bestReferrersOver(const QString& dataFile, const BestReferralsChoice& choice) {
    // Loaded outside the try block because load already reports its failures as DataError.
    const ReferralGraph graph = ReferralGraph::load(dataFile);
    std::vector<char> counted(static_cast<size_t>(graph.size()), 1);
    std::vector<ReportRows::Referrer> names(static_cast<size_t>(graph.size()));
    try {
        DataConnection conn(dataFile, DataConnection::Mode::ReadOnly);
        if (choice.from.isValid() || choice.to.isValid()) {
            // With a period set, everyone starts uncounted and only dated people within it are
            // switched on; without the table the list comes out empty. The flag concerns the
            // referred person, so a referrer added outside the period can still be listed.
            std::fill(counted.begin(), counted.end(), 0);
            if (conn.db().tableExists("PersonDates")) {
                SQLite::Statement q(conn.db(), "SELECT ID FROM PersonDates WHERE ADDED >= ?1 AND ADDED < ?2");
                q.bind(1, (choice.from.isValid() ? choice.from : QDate(1, 1, 1))
                              .toString(QStringLiteral("yyyy-MM-dd"))
                              .toStdString());
                // The day after to serves as an exclusive limit, so a value with a time on the
                // last day, such as 2024-05-31 14:00, still sorts below 2024-06-01.
                q.bind(2, (choice.to.isValid() ? choice.to.addDays(1) : QDate(9999, 12, 31))
                              .toString(QStringLiteral("yyyy-MM-dd"))
                              .toStdString());
                while (q.executeStep()) {
                    const int at = graph.find(q.getColumn(0).getInt64());
                    if (at >= 0)
                        counted[static_cast<size_t>(at)] = 1;
                }
            }
        }
        SQLite::Statement q(conn.db(), "SELECT ID, FIRST_NAME, LAST_NAME, COMPANY FROM Data");
        while (q.executeStep()) {
            const int at = graph.find(q.getColumn(0).getInt64());
            // The count stays 0 here and is filled in when the rows are built.
            if (at >= 0)
                names[static_cast<size_t>(at)] = {0, text(q.getColumn(1)), text(q.getColumn(2)), text(q.getColumn(3))};
        }
    } catch (const std::exception& e) {
        throw toDataError(e, QStringLiteral("The referrals could not be read from %1").arg(dataFile));
    }
    // Each person counts once for each referrer above them (only the first with one level): the chain up ends at
    // its top, at a referrer who is gone, or where it comes round to someone it passed.
    std::vector<long long> counts(static_cast<size_t>(graph.size()), 0);
    std::unordered_set<int> passed;
    for (int p = 0; p < graph.size(); ++p) {
        if (!counted[static_cast<size_t>(p)])
            continue;
        passed.clear();
        passed.insert(p);
        // If A referred B and B referred C, all levels give A 2 (B and C) and B 1, while one level
        // gives each 1. Since p is in passed from the start, a self-referral adds nothing and a
        // cycle ends before p is counted for itself.
        for (int up = graph.referrerOf(p); up >= 0 && passed.insert(up).second; up = graph.referrerOf(up)) {
            ++counts[static_cast<size_t>(up)];
            if (!choice.allLevels)
                break;
        }
    }
    std::vector<ReportRows::Referrer> rows;
    for (int p = 0; p < graph.size(); ++p) {
        if (counts[static_cast<size_t>(p)] > 0) {
            rows.push_back(names[static_cast<size_t>(p)]);
            rows.back().count = counts[static_cast<size_t>(p)];
        }
    }
    // Rows equal in count and last name keep the graph's order, which is by ID, so the list comes
    // out the same each time.
    std::stable_sort(rows.begin(), rows.end(), [](const ReportRows::Referrer& a, const ReportRows::Referrer& b) {
        if (a.count != b.count)
            return a.count > b.count;
        return a.lastName.compare(b.lastName, Qt::CaseInsensitive) < 0;
    });
    return rows;
}
