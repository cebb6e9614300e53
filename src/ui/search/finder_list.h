// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <vector>

#include <QAbstractListModel>

#include "core/search/finder_query.h"

// The rows of the search window's result query as a list model for DBList1: each line shows the row's OUT text
// and keeps its ID as the bound value. One model over the rows rather than a widget item each, so 32,767 people
// fill the list in a few milliseconds.
class FinderList : public QAbstractListModel {
    Q_OBJECT
public:
    enum Roles { IdRole = Qt::UserRole + 1 };

    explicit FinderList(QObject* parent = nullptr);

    // The new rows in place of the old.
    void setRows(std::vector<FinderRow> rows);
    const std::vector<FinderRow>& rows() const { return m_rows; }

    int rowCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;

private:
    std::vector<FinderRow> m_rows;
};
