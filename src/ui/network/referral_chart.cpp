// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/network/referral_chart.h"

#include <QtCharts/QBarCategoryAxis>
#include <QtCharts/QBarSeries>
#include <QtCharts/QBarSet>
#include <QtCharts/QValueAxis>

#include <algorithm>

// Draws monthly counts as pairs of bars. The constructor sets what stays for the life of the view,
// while each setCounts call builds a whole new chart with its own series and axes and swaps it for
// the one shown.
ReferralChart::ReferralChart(QWidget* parent) : QChartView(parent) {
    setObjectName(QStringLiteral("ReferralChart"));
    setAccessibleName(QStringLiteral("Referrals per month"));
    setRenderHint(QPainter::Antialiasing);
    setMinimumHeight(220);
}

void ReferralChart::setCounts(const QString& personName, const std::vector<int>& person,
                              const std::vector<int>& everybody, QDate last) {
    auto* chart = new QChart;
    chart->setTitle(QStringLiteral("Referrals per month"));
    auto* mine = new QBarSet(personName);
    auto* all = new QBarSet(QStringLiteral("Everybody"));
    QStringList months;
    const int n = static_cast<int>(everybody.size());
    // Starting at 1 keeps step and ticks at 1 for empty or all-zero counts; a 0 here would divide
    // by zero below.
    int highest = 1;
    for (int i = 0; i < n; ++i) {
        // A person's list shorter than everybody's counts as 0 for the months it lacks.
        const int p = i < static_cast<int>(person.size()) ? person[static_cast<size_t>(i)] : 0;
        *mine << p;
        *all << everybody[static_cast<size_t>(i)];
        highest = std::max({highest, p, everybody[static_cast<size_t>(i)]});
        months << last.addMonths(i - (n - 1)).toString(QStringLiteral("MMM yy"));
    }
    auto* series = new QBarSeries;
    series->append(mine);
    series->append(all);
    chart->addSeries(series);
    auto* x = new QBarCategoryAxis;
    x->append(months);
    x->setLabelsAngle(-90);
    auto* y = new QValueAxis;
    // Whole numbers at every tick: up to 5 ticks above 0, a whole step apart.
    const int step = (highest + 4) / 5;
    // Rounded up, so the top tick is never below the highest bar: 12 gives step 3, 4 ticks and a
    // range of 0 to 12.
    const int ticks = (highest + step - 1) / step;
    y->setRange(0, step * ticks);
    y->setTickCount(ticks + 1);
    y->setLabelFormat(QStringLiteral("%d"));
    chart->addAxis(x, Qt::AlignBottom);
    chart->addAxis(y, Qt::AlignLeft);
    series->attachAxis(x);
    series->attachAxis(y);
    chart->legend()->setAlignment(Qt::AlignBottom);
    // setChart hands the previous chart back to the caller, so it is deleted here, once the view
    // has let go of it.
    QChart* old = this->chart();
    setChart(chart);
    delete old;
}
