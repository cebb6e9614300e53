// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <vector>

#include <QDate>
#include <QtCharts/QChartView>

// ReferralChart: the referrals per month as bars, those of the person on screen beside those of everybody, up to
// the month of last.
class ReferralChart : public QChartView {
    Q_OBJECT
public:
    explicit ReferralChart(QWidget* parent = nullptr);
    void setCounts(const QString& personName, const std::vector<int>& person, const std::vector<int>& everybody,
                   QDate last);
};
