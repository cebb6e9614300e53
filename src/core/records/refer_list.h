// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <memory>
#include <vector>

#include <QAbstractListModel>

class Collation;
class DataConnection;

// The rows of the saved query REFER (ID and the display name "Last, First  Company", ordered by last name, then
// first name, in the order of the lists (Collation: the user's language, letter case ignored), then ID) as a list model
// for the referred-by drop-down. It is read in full once and then kept current from what changed (personChanged /
// personRemoved), because reading it again for 32,767 people is far too slow to do on every step or save.
class ReferList : public QAbstractListModel {
    Q_OBJECT
public:
    enum Roles { IdRole = Qt::UserRole + 1 };

    explicit ReferList(QObject* parent = nullptr);
    ~ReferList() override;

    // Reads every row of REFER again. Throws DataError.
    void reload(DataConnection& conn);
    // Reads one person again by ID (or drops it when it is gone) and moves it to its place in the order.
    void personChanged(DataConnection& conn, qint64 id);
    void personRemoved(qint64 id);

    int rowCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;

    // Row of a person, -1 when the ID is null, 0 or names nobody.
    int rowOf(qint64 id) const;
    qint64 idAt(int row) const;
    QString nameAt(int row) const;

    struct Entry;

private:
    // Where the entry of this ID lies in m_rows, -1 when nowhere.
    int rowOfEntry(qint64 id) const;

    std::vector<Entry> m_rows;
    // The ID of each row, in step with m_rows: a row is found by a scan of these numbers alone (a few hundred
    // kilobytes at most), and a person moved across the list moves its ID as it moves its row.
    std::vector<qint64> m_ids;
    // The order the rows were read in; a person read again takes its key in the same.
    const Collation* m_collation = nullptr;
};
