// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/search/finder_list.h"

#include "core/search/people_index.h"

// Serves the list's rows from a vector of hits, each a place in the shared people copy with the
// person's ID. rows, rowCount, index and data first run a fill left for later, which is expected
// to call setLines. setLines notes the copy's generation, and textOf compares it to see whether
// the stored places may have gone stale.
FinderList::FinderList(std::shared_ptr<PeopleIndex> people, QObject* parent)
    : QAbstractListModel(parent), m_people(std::move(people)) {}

FinderList::~FinderList() = default;

void FinderList::setLines(std::vector<FinderHit> lines) {
    // A fill still waiting is dropped, or it would later replace these lines.
    m_fill = nullptr;
    beginResetModel();
    m_lines = std::move(lines);
    m_generation = m_people->generation();
    endResetModel();
}

void FinderList::fillWhenAsked(std::function<void()> fill) {
    m_fill = std::move(fill);
}

void FinderList::fillNowIfAsked() const {
    // The function is taken out of m_fill before it runs: setLines resets the model, the view may
    // then ask for rowCount, and a fill still stored would start again inside itself.
    if (m_fill)
        std::exchange(m_fill, nullptr)();
}

QString FinderList::textOf(const FinderHit& line) const {
    // The copy moved its people since (it read them again): the person is found by ID.
    int copy = line.copy;
    // With the generation unchanged the place is used as it is. Otherwise a line with place 5 and
    // ID 42 keeps place 5 only if a living person 42 is still there; the size is checked before
    // the place is read.
    if (m_people->generation() != m_generation && (copy >= static_cast<int>(m_people->people().size()) ||
                                                   m_people->people()[static_cast<size_t>(copy)].id != line.id ||
                                                   !m_people->people()[static_cast<size_t>(copy)].alive))
        copy = m_people->liveCopy(line.id);
    return copy < 0 ? QString() : finderText(*m_people, copy);
}

std::vector<FinderRow> FinderList::rows() const {
    fillNowIfAsked();
    std::vector<FinderRow> out;
    out.reserve(m_lines.size());
    for (const FinderHit& line : m_lines)
        out.push_back({line.id, textOf(line)});
    return out;
}

int FinderList::rowCount(const QModelIndex& parent) const {
    fillNowIfAsked();
    return parent.isValid() ? 0 : static_cast<int>(m_lines.size());
}

QModelIndex FinderList::index(int row, int column, const QModelIndex& parent) const {
    fillNowIfAsked();
    return row >= 0 && column == 0 && !parent.isValid() && static_cast<size_t>(row) < m_lines.size()
               ? createIndex(row, 0)
               : QModelIndex();
}

QVariant FinderList::data(const QModelIndex& index, int role) const {
    fillNowIfAsked();
    if (!index.isValid() || index.row() >= static_cast<int>(m_lines.size()))
        return {};
    const FinderHit& line = m_lines[static_cast<size_t>(index.row())];
    if (role == Qt::DisplayRole)
        return textOf(line);
    if (role == IdRole)
        return line.id;
    return {};
}
