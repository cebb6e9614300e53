// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <vector>

#include <QDate>

#include "core/printing/report_rows.h"

// Referrals over time, from the dates the people were added (table PersonDates): a referral counts in the month
// the referred person was added. People from before the dates were kept count in no month and no period.

// The referrals of each of the months months up to and including the month of last, oldest first: those of the
// person with ID who (the people they referred directly), or of everybody for who 0. Throws DataError.
std::vector<int> referralsPerMonth(const QString& dataFile, qint64 who, QDate last, int months);

// The best-referrals list with its options: only the people added from from to to (each end open when invalid),
// and over all levels (everyone below a referrer, each once) instead of the people referred directly. One line
// per referrer (people alike in name are not joined), the best first, then by last name. Throws DataError.
struct BestReferralsChoice {
    QDate from;
    QDate to;
    bool allLevels = false;
};
std::vector<ReportRows::Referrer> bestReferrersOver(const QString& dataFile, const BestReferralsChoice& choice);
