// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// What the row set's tests share: a data file of their own for each test, people added to it, the row set on
// table Data, and plain reads of what the file holds.
#include "core/db/saved_query.h"
#include "core/records/row_set.h"
#include "support/temp_data_file.h"

#include <memory>

#include <QList>
#include <QObject>
#include <QString>
#include <QVariant>

class DataConnection;

using IdList = QList<qint64>;

// The test classes derive from this; each of their tests has a data file of its own (see DataFileTest).
class RowSetFixture : public DataFileTest {
    Q_OBJECT
protected:
    // Adds one person with the given last and first name and returns the ID.
    qint64 person(const QVariant& last, const QVariant& first = {});
    std::unique_ptr<RowSet> openData() { return std::make_unique<RowSet>(m_conn, RowSourceName::Data); }
    // The value stored in the file, read with plain SQL; "<no such row>" when the row is not there.
    QVariant stored(qint64 id, Col column);
    int peopleInFile();
    // The IDs from first to last; {-1} when a position on the way is not the row's place.
    static IdList stepForward(RowSet& rs);
    // The IDs from last to first, in set order.
    static IdList stepBack(RowSet& rs);
    // Runs the move a test row names: "next", "previous", "first", "last" or "move<n>" (n signed, e.g.
    // "move-1"); false when the name is not a move.
    [[nodiscard]] static bool applyMove(RowSet& rs, const QString& name);
};
