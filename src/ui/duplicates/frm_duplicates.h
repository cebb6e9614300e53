// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <functional>
#include <memory>
#include <vector>

#include <QDialog>

#include "core/duplicates/duplicate_finder.h"
#include "core/duplicates/person_merge.h"

class DataConnection;
class Dialogs;
class QLabel;
class QPushButton;
class QRadioButton;
class QTableWidget;

// "People entered twice": the pairs of people likely the same (DuplicateList), the chosen pair side by side
// (DuplicateSides, the fields that differ in bold), which one to keep (DuplicateKeepLeft, DuplicateKeepRight) and
// DuplicateMerge, which merges them on the main window's connection and hands what it changed to merged (so that
// the Edit menu's Paste back can take it back). The pairs are found again after each merge.
class frmDuplicates : public QDialog {
    Q_OBJECT
public:
    using Merged = std::function<void(const MergeRecord&)>;
    // Finds the pairs at once; throws DataError when the people cannot be read.
    frmDuplicates(std::shared_ptr<DataConnection> conn, Dialogs& dialogs, Merged merged, QWidget* parent = nullptr);
    ~frmDuplicates() override;

    const std::vector<DuplicatePair>& pairs() const { return m_pairs; }

private:
    // Throws DataError.
    void findPairs();
    // The same, telling the user when the people cannot be read.
    void findPairsAgain();
    void showPair();
    // Throws DataError.
    void showSides(const DuplicatePair& pair);
    void MergeClick();
    const DuplicatePair* chosen() const;

    std::shared_ptr<DataConnection> m_conn;
    Dialogs& m_dialogs;
    Merged m_merged;
    std::vector<DuplicatePair> m_pairs;
    QLabel* m_count = nullptr;
    QTableWidget* m_list = nullptr;
    QTableWidget* m_sides = nullptr;
    QRadioButton* m_keepLeft = nullptr;
    QRadioButton* m_keepRight = nullptr;
    QPushButton* m_merge = nullptr;
    QLabel* m_status = nullptr;
};
