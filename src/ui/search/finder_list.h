// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <functional>
#include <memory>
#include <vector>

#include <QAbstractListModel>

#include "core/search/finder_query.h"

// The lines of the search window's result query as a list model for DBList1: each line shows the row's OUT text
// and keeps its ID as the bound value. The lines are places in the main window's copy of the people, and a
// line's text is made only when the list asks for it (the lines painted), so 32,767 people fill the list in
// about a millisecond. A window made hidden can leave its lines to be made when they are first asked for.
class FinderList : public QAbstractListModel {
    Q_OBJECT
public:
    enum Roles { IdRole = Qt::UserRole + 1 };

    explicit FinderList(std::shared_ptr<PeopleIndex> people, QObject* parent = nullptr);
    ~FinderList() override;

    // The new lines in place of the old; they are places in the people's copy as it stands now.
    void setLines(std::vector<FinderHit> lines);
    // fill sets the lines when they are first asked for (rowCount, data, rows), unless lines are set before.
    void fillWhenAsked(std::function<void()> fill);
    // The lines with their texts.
    std::vector<FinderRow> rows() const;

    int rowCount(const QModelIndex& parent = {}) const override;
    // The list lays out its lines by asking for each one's index: without the checks through rowCount and
    // columnCount that a model's own index() makes, a list of 32,767 lines is laid out in half the time.
    QModelIndex index(int row, int column = 0, const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;

private:
    void fillNowIfAsked() const;
    QString textOf(const FinderHit& line) const;

    std::shared_ptr<PeopleIndex> m_people;
    std::vector<FinderHit> m_lines;
    qint64 m_generation = -1; // of the copy when the lines were set
    mutable std::function<void()> m_fill;
};
