// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <functional>
#include <memory>
#include <vector>

#include <QDialog>

#include "core/network/referral_chain.h"
#include "core/network/referral_graph.h"
#include "core/network/referral_periods.h"
#include "core/network/referral_tree.h"

struct AppContext;
class NetworkPicture;
class ReferralChart;
class QCheckBox;
class QComboBox;
class QDateEdit;
class QLabel;
class QPushButton;
class QScrollArea;
class QSpinBox;
class QTreeWidget;
class QTreeWidgetItem;

// frmNetwork, "Referral network": the person's chain of referrers up (NetworkChain, each a link that moves the
// window to that person), everyone they referred down (NetworkTree, "name (direct / all levels)", with the totals
// per level), the picture of both (NetworkPicture, to the depth NetworkDepth, to print or save as PDF or PNG
// through NetworkPrint), when the person was added and changed, the referrals per month (ReferralChart over the
// months of ChartPeriod) and the best-referrals list with its options. A double click on anyone hands that person
// to the main window the way the search window does, and closes this one.
class frmNetwork : public QDialog {
    Q_OBJECT
public:
    // printBest prints the best-referrals lines on the current printer, as the report does.
    using BestPrint = std::function<void(const std::vector<ReportRows::Referrer>&)>;
    frmNetwork(AppContext& app, qint64 personId, BestPrint printBest, QWidget* parent = nullptr);
    ~frmNetwork() override;

    // The person the window is on (the graph is read again).
    void showPerson(qint64 id);
    qint64 personId() const { return m_id; }
    // The hand-over to the main window.
    void choose(qint64 id);
    // Writes the picture to path, as PDF or (for a name ending .png) PNG; false when it could not be written.
    bool savePicture(const QString& path);
    // The best-referrals lines the options give.
    std::vector<ReportRows::Referrer> bestLines() const;
    const ReferralTree& tree() const { return m_tree; }

private:
    void build();
    void fillTree();
    void fillPicture();
    void centrePicture(); // the person in the middle of what the picture shows
    void fillChart();
    void askAndSave(const QString& filter);
    void printPicture();
    QString title() const;

    AppContext& m_app;
    BestPrint m_printBest;
    qint64 m_id = 0;
    ReferralGraph m_graph;
    ReferralChain m_chain;
    ReferralTree m_tree;
    QLabel* m_chainText = nullptr;
    QLabel* m_dates = nullptr;
    QTreeWidget* m_treeView = nullptr;
    QLabel* m_levels = nullptr;
    NetworkPicture* m_picture = nullptr;
    QScrollArea* m_pictureArea = nullptr;
    QSpinBox* m_depth = nullptr;
    ReferralChart* m_chart = nullptr;
    QComboBox* m_period = nullptr;
    QCheckBox* m_overPeriod = nullptr;
    QDateEdit* m_from = nullptr;
    QDateEdit* m_to = nullptr;
    QCheckBox* m_allLevels = nullptr;
};
