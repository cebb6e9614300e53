// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/search/finder_list.h"

FinderList::FinderList(QObject* parent) : QAbstractListModel(parent) {}

void FinderList::setRows(std::vector<FinderRow> rows) {
    beginResetModel();
    m_rows = std::move(rows);
    endResetModel();
}

int FinderList::rowCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : static_cast<int>(m_rows.size());
}

QVariant FinderList::data(const QModelIndex& index, int role) const {
    if (!index.isValid() || index.row() >= static_cast<int>(m_rows.size()))
        return {};
    const FinderRow& row = m_rows[static_cast<size_t>(index.row())];
    if (role == Qt::DisplayRole)
        return row.out;
    if (role == IdRole)
        return row.id;
    return {};
}
