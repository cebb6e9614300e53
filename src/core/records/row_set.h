// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <vector>

#include <QHash>
#include <QObject>
#include <QString>
#include <QVariant>

#include "core/db/person_record.h"

class DataConnection;

// A set of people from table Data (or from a saved query over it) in person order, with a current row.
// It holds the keys of its rows in the order they were delivered and reads a row by key when it is needed,
// so opening and stepping through 32,767 people is cheap. A row keeps its place in the set until reload, even
// when its last name changes; a row deleted elsewhere is skipped.
//
// Positions: AbsolutePosition() is the 0-based index of the current row, -1 when there is none. isBOF() / isEOF()
// are the at-start / at-end flags: both set for an empty set. MoveNext() from the last row sets EOF and leaves no
// current row; MovePrevious() from the first sets BOF. Move(n) is relative to the current row.
//
// Editing: setField() changes the pending edit of the current row (or of the pending new row after AddNew());
// Update() stores it. Every move, find, delete or reload first stores a pending edit, so moving never loses
// typed text. A value the file refuses (too long, not a number) throws DataError and leaves the current row and
// its pending edit as they were.
//
// A row deleted elsewhere while it has a pending edit: the edit cannot be kept. A move, find, AddNew() or reload
// drops it, goes on as asked and then emits editDropped() once; Update() drops it and throws DataError. Either
// way the row leaves the set at the next move, which then works as after Delete().
class RowSet : public QObject {
    Q_OBJECT
public:
    // Opens the row source: the table "Data" or a saved query ("ZindoIT" with parameter "f").
    // Throws DataError.
    RowSet(std::shared_ptr<DataConnection> conn, QString source, QHash<QString, QVariant> params = {},
           QObject* parent = nullptr);
    // The keys of a row source as found by other means than its SQL (the keyword search's copy in memory); they
    // must be the ones the row source delivers, in its order.
    using KeyFinder = std::function<std::vector<qint64>()>;
    // Opens the row source with the keys that keys() finds, now and at every reload. Throws DataError.
    RowSet(std::shared_ptr<DataConnection> conn, QString source, QHash<QString, QVariant> params, KeyFinder keys,
           QObject* parent = nullptr);
    ~RowSet() override;

    const QString& source() const { return m_source; }
    std::shared_ptr<DataConnection> connection() const { return m_conn; }

    bool isBOF() const; // at start (named so because EOF is a C library macro)
    bool isEOF() const; // at end
    bool hasCurrent() const;
    // Both leave out rows deleted elsewhere: RecordCount() as the file stands now, AbsolutePosition() as of this
    // connection's last statement (which every move is), so stepping pays no extra look at the file.
    int AbsolutePosition() const;
    int RecordCount() const;

    void MoveFirst();
    void MoveLast();
    void MoveNext();
    void MovePrevious();
    void Move(int rows);

    // The current row as stored plus its pending edits; all null when there is no current row.
    const PersonRecord& current() const;
    // The current row as last read from the file (without pending edits); nullopt when none.
    std::optional<PersonRecord> stored() const;

    // Pending edit of one column of the current (or pending new) row; nothing happens when there is neither.
    // A null value stores null, an empty text the empty text. The ID is never set (the database gives it).
    void setField(Col column, const QVariant& value);
    bool isDirty() const;
    // Starts a pending new row: empty fields, nothing stored yet. The row that was current stays current
    // after Update() stores the new row (whose key joins the end of the set); with no row current before, the new
    // row becomes current. Update(), a move, find or reload store a new row with at least one field set (even to
    // an empty text) and drop an untouched one, as CancelUpdate() does.
    void AddNew();
    bool isAdding() const;
    // Stores the pending edit or the pending new row. Returns the ID of the row written; 0 when nothing was
    // pending or the pending new row was untouched (it is dropped). Throws DataError, e.g. for a value longer than
    // its column (the edit stays), or when the current row was deleted elsewhere (the edit is dropped, see above).
    qint64 Update();
    // Drops the pending edit or the pending new row.
    void CancelUpdate();
    // Deletes the current row from the file and from the set; afterwards there is no current row until the next
    // move (MoveNext goes to the row that followed it, MovePrevious to the one before it). The row's pending
    // edit goes with it; during AddNew() it drops the pending new row. Throws DataError when there is no row.
    void Delete();

    // Makes the first row current whose column matches the Like pattern (searching from the first row in set
    // order); returns false and sets NoMatch() when none does (the current row then stays as it was).
    bool FindFirst(Col column, const QString& likePattern);
    // The same for the row with this ID.
    bool FindFirstId(qint64 id);
    // The same for the rows whose IDs matching() gives (in any order): it is asked once what was pending has
    // been stored, so that it sees the file as the find does (a copy of the people in memory answers it faster
    // than SQL can).
    bool FindFirstAmong(const std::function<std::vector<qint64>()>& matching);
    bool NoMatch() const;

    // Runs the row source again; the first row becomes current.
    void reload();
    // Rows another connection added (the sync's arrivals) join the end of the set, as new rows stored here do;
    // the current row stays. Keys the set has already are not added twice.
    void adopt(const std::vector<qint64>& ids);

signals:
    // The current row changed (a move, a find, a delete, a reload, a stored or dropped new row, a dropped edit);
    // bound fields refresh.
    void currentChanged();
    // A row was written (new or changed) or deleted through this set, so lists built from names can follow.
    void rowWritten(qint64 id);
    void rowDeleted(qint64 id);
    // The pending edit of row id was dropped because the row had been deleted elsewhere (see above). Emitted once,
    // after the move, find, AddNew() or reload that dropped it has finished (also when it then failed); reason is a
    // sentence to show the user.
    void editDropped(qint64 id, const QString& reason);

private:
    // FindFirst() and FindFirstId() after what was pending is stored.
    bool findFirstAmong(std::vector<qint64> matches);
    bool findFirstId(qint64 id);

    struct Impl;
    std::unique_ptr<Impl> d;
    std::shared_ptr<DataConnection> m_conn;
    QString m_source;
};
