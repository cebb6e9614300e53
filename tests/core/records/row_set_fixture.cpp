// SPDX-License-Identifier: GPL-3.0-or-later
#include "core/records/row_set_fixture.h"

#include "core/db/data_connection.h"
#include "support/people_fixture.h"

#include <SQLiteCpp/Database.h>
#include <SQLiteCpp/Statement.h>

#include <QTest>

// Adds people and reads values through the shared connection m_conn, and drives a RowSet by its
// own moves. The reads run SQL on the file and bypass RowSet, so a test can compare the set with
// what is stored. The walks move the caller's set and leave it past the last or before the first
// row.
qint64 RowSetFixture::person(const QVariant& last, const QVariant& first) {
    return addPerson(*m_conn, {{Col::LAST_NAME, last}, {Col::FIRST_NAME, first}});
}

QVariant RowSetFixture::stored(qint64 id, Col column) {
    // A parameter can bind a value but not a column name, so the name goes into the text.
    SQLite::Statement q(m_conn->db(),
                        QStringLiteral("SELECT %1 FROM Data WHERE ID = ?").arg(columnInfo(column).name).toStdString());
    q.bind(1, static_cast<int64_t>(id));
    if (!q.executeStep())
        return QStringLiteral("<no such row>");
    // Null gives an invalid QVariant, distinct from empty text; a number comes back as text, 12 as
    // "12".
    if (q.getColumn(0).isNull())
        return {};
    return QString::fromStdString(q.getColumn(0).getString());
}

int RowSetFixture::peopleInFile() {
    return m_conn->db().execAndGet("SELECT count(*) FROM Data").getInt();
}

IdList RowSetFixture::stepForward(RowSet& rs) {
    IdList ids;
    rs.MoveFirst();
    while (!rs.isEOF()) {
        // The IDs gathered so far give the zero-based place: the third row must report 2.
        if (rs.AbsolutePosition() != ids.size())
            return {-1};
        ids << rs.current().id();
        rs.MoveNext();
    }
    return ids;
}

IdList RowSetFixture::stepBack(RowSet& rs) {
    IdList ids;
    rs.MoveLast();
    while (!rs.isBOF()) {
        // Prepending turns the visits 30, 20, 10 into 10, 20, 30, comparable with stepForward.
        ids.prepend(rs.current().id());
        rs.MovePrevious();
    }
    return ids;
}

bool RowSetFixture::applyMove(RowSet& rs, const QString& name) {
    if (name == "next")
        rs.MoveNext();
    else if (name == "previous")
        rs.MovePrevious();
    else if (name == "first")
        rs.MoveFirst();
    else if (name == "last")
        rs.MoveLast();
    else if (name.startsWith("move"))
        rs.Move(name.mid(4).trimmed().toInt());
    else
        return false;
    return true;
}
