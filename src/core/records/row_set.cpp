// SPDX-License-Identifier: GPL-3.0-or-later
#include "core/records/row_set.h"

#include "core/db/data_connection.h"
#include "core/db/person_statements.h"
#include "core/db/saved_query.h"
#include "core/records/key_cursor.h"
#include "core/records/pending_edit.h"

#include <algorithm>
#include <functional>
#include <type_traits>

#include <unordered_set>

namespace {
const PersonRecord& emptyRecord() {
    static const PersonRecord empty;
    return empty;
}
} // namespace

// The keys and the position (KeyCursor), the reads and writes (PersonStatements) and what is typed (PendingEdit);
// here is what ties them: what is pending is stored before the row changes, and the keys follow the file.
struct RowSet::Impl {
    Impl(RowSet* owner, std::shared_ptr<DataConnection> connection, QString rowSource,
         QHash<QString, QVariant> parameters, KeyFinder keyFinder)
        : q(owner), conn(std::move(connection)), source(std::move(rowSource)), params(std::move(parameters)),
          finder(std::move(keyFinder)), statements(*conn) {}

    RowSet* q;
    // Declared before the statements so that they are finalised before the connection can close.
    std::shared_ptr<DataConnection> conn;
    QString source;
    QHash<QString, QVariant> params;
    KeyFinder finder; // when set, finds the keys instead of the row source's SQL
    PersonStatements statements;

    KeyCursor cursor;
    PendingEdit pending;
    bool noMatch = false;
    // A pending edit dropped because its row was deleted elsewhere, told when the operation is over.
    std::optional<qint64> droppedEdit;
    // The data version of the file when the keys last caught up with it.
    unsigned int seenVersion = 0;

    // Our own write is in the keys already; what others changed before it was taken in by checkFile() first.
    void noteOwnWrite() { seenVersion = statements.fileVersion(); }

    // Drops the keys of rows deleted elsewhere once the file is seen to have changed, so that count and position
    // stay exact. Costs nothing while the file is unchanged.
    void catchUp() {
        if (statements.fileVersion() == seenVersion)
            return;
        seenVersion = statements.fileVersion();
        // A failed check leaves the keys as they are; the next read of a row reports the fault.
        try {
            cursor.prune(statements.present(cursor.keys()));
        } catch (const std::exception&) {
        }
    }

    // The same, looking at the file now (one small statement) rather than as of this connection's last statement.
    void checkFile() {
        // A failed look leaves the keys as they are; the next read of a row reports the fault.
        try {
            statements.lookAtFile();
        } catch (const std::exception&) {
        }
        catchUp();
    }

    void setCurrent(qint64 index, PersonRecord row) {
        cursor.setCurrent(index);
        pending.setStored(std::move(row));
    }

    // Makes the row at the target current, skipping rows deleted elsewhere in the direction of the move; a target
    // before the first row or after the last sets the at-start or at-end state.
    void land(KeyCursor::Target target) {
        std::optional<PersonRecord> row;
        if (cursor.land(target, [&](qint64 key) { return (row = statements.read(key)).has_value(); }))
            pending.setStored(std::move(*row));
        else
            pending.clearRow();
    }

    // A current row that was deleted elsewhere leaves the set the way a deleted row does.
    void leaveGoneCurrent() {
        if (cursor.leaveGoneCurrent())
            pending.clearRow();
    }

    // Writes the pending edit of the current row and returns its ID. A value the file refuses throws DataError
    // and keeps the edit. When the row was deleted elsewhere the edit cannot be kept: it is dropped, the row is
    // marked gone (it leaves the set at the next move) and 0 is returned.
    qint64 writeEdit() {
        checkFile(); // may find the row gone already
        const qint64 id = cursor.currentKey();
        if (cursor.currentGone() || !statements.update(id, pending.dirty(), pending.edited())) {
            cursor.markCurrentGone();
            pending.revert();
            return 0;
        }
        noteOwnWrite();
        if (std::optional<PersonRecord> r = statements.read(id))
            pending.setStored(std::move(*r));
        else
            pending.markClean();
        return id;
    }

    qint64 insertNew() {
        checkFile();
        const qint64 id = statements.insert(pending.addedSet(), pending.added());
        noteOwnWrite();
        pending.dropNew();
        const bool hadCurrent = cursor.hasCurrent();
        cursor.append(id);
        // With no row current before (an empty set, say) the new row becomes current, so what is typed next
        // has a row to go to.
        if (!hadCurrent) {
            if (std::optional<PersonRecord> r = statements.read(id))
                setCurrent(cursor.count() - 1, std::move(*r));
        }
        return id;
    }

    // The one way the pending new row is stored, by Update() and before a move alike: a row with at least one
    // field set is inserted and its ID returned; an untouched one stores nothing and is dropped (0).
    qint64 storeNew() {
        if (!pending.addedSet()) {
            pending.dropNew();
            return 0;
        }
        return insertNew();
    }

    // Stores what is pending before the current row changes. An edit whose row was deleted elsewhere is dropped
    // and told of once the operation is over (see run()). Returns whether current() shows something else now
    // (the new row is stored or dropped, or the edit dropped), so that an operation that ends on the same row
    // still has the fields refreshed.
    bool storePending() {
        qint64 written = 0;
        bool shownChanged = false;
        if (pending.isAdding()) {
            written = storeNew();
            shownChanged = true;
        } else if (pending.dirty() && cursor.hasCurrent()) {
            const qint64 id = cursor.currentKey();
            written = writeEdit();
            if (!written) {
                droppedEdit = id;
                shownChanged = true;
            }
        }
        if (written)
            emit q->rowWritten(written);
        return shownChanged;
    }

    void tellDroppedEdit() {
        if (!droppedEdit)
            return;
        const qint64 id = *droppedEdit;
        droppedEdit.reset();
        emit q->editDropped(id, QStringLiteral("This person was removed from the data file elsewhere; the changes "
                                               "to it could not be kept."));
    }

    // Runs one operation that stores what is pending first, then tells of an edit it had to drop: after the
    // operation is over, and also when it failed after the drop.
    template <class F> auto run(F&& operation) {
        try {
            if constexpr (std::is_void_v<std::invoke_result_t<F&>>) {
                operation();
                tellDroppedEdit();
            } else {
                auto result = operation();
                tellDroppedEdit();
                return result;
            }
        } catch (...) {
            tellDroppedEdit();
            throw;
        }
    }

    // Every move stores what is pending first, then reads the row it lands on; reading it is what shows this
    // connection a change made elsewhere, so the keys catch up right after. The target is taken from the cursor
    // once what was pending is stored; lookFirst has the keys follow the file as it stands now before that.
    template <class Target> void move(Target&& target, bool lookFirst = false) {
        run([&] {
            storePending();
            if (lookFirst)
                checkFile();
            leaveGoneCurrent();
            land(std::invoke(target, cursor));
            catchUp();
            emit q->currentChanged();
        });
    }

    void openKeys() {
        cursor.reset(finder ? finder() : rowSourceKeys(*conn, source, params));
        noMatch = false;
        pending.clearRow();
        // The keys were read just now: changes up to here are in them.
        seenVersion = statements.fileVersion();
        land(cursor.first());
    }
};

RowSet::RowSet(std::shared_ptr<DataConnection> conn, QString source, QHash<QString, QVariant> params, QObject* parent)
    : RowSet(std::move(conn), std::move(source), std::move(params), KeyFinder(), parent) {}

RowSet::RowSet(std::shared_ptr<DataConnection> conn, QString source, QHash<QString, QVariant> params, KeyFinder keys,
               QObject* parent)
    : QObject(parent), d(std::make_unique<Impl>(this, conn, source, std::move(params), std::move(keys))),
      m_conn(std::move(conn)), m_source(std::move(source)) {
    d->openKeys();
}

RowSet::~RowSet() = default;

bool RowSet::isBOF() const {
    return d->cursor.atStart();
}

bool RowSet::isEOF() const {
    return d->cursor.atEnd();
}

bool RowSet::hasCurrent() const {
    return d->cursor.hasCurrent();
}

int RowSet::AbsolutePosition() const {
    d->catchUp();
    return d->cursor.hasCurrent() ? static_cast<int>(d->cursor.position()) : -1;
}

int RowSet::RecordCount() const {
    d->checkFile();
    return static_cast<int>(d->cursor.count());
}

void RowSet::MoveFirst() {
    d->move(&KeyCursor::first);
}

void RowSet::MoveLast() {
    d->move(&KeyCursor::last);
}

void RowSet::MoveNext() {
    d->move(&KeyCursor::next);
}

void RowSet::MovePrevious() {
    d->move(&KeyCursor::previous);
}

void RowSet::Move(int rows) {
    if (rows != 0) {
        // Counting several rows needs the keys as the file stands now.
        d->move([rows](const KeyCursor& c) { return c.by(rows); }, true);
        return;
    }
    d->run([this] {
        d->storePending();
        d->checkFile();
        // Reads the current row again, as it now stands in the file.
        if (d->cursor.hasCurrent() && !d->cursor.currentGone())
            d->land({d->cursor.position(), 1});
        emit currentChanged();
    });
}

const PersonRecord& RowSet::current() const {
    if (d->pending.isAdding())
        return d->pending.added();
    return d->cursor.hasCurrent() ? d->pending.edited() : emptyRecord();
}

std::optional<PersonRecord> RowSet::stored() const {
    if (!d->cursor.hasCurrent())
        return std::nullopt;
    return d->pending.stored();
}

void RowSet::setField(Col column, const QVariant& value) {
    // With no current row and no new row there is nothing to edit.
    if (d->pending.isAdding() || d->cursor.hasCurrent())
        d->pending.setField(column, value);
}

bool RowSet::isDirty() const {
    return d->pending.isAdding() ? d->pending.addedSet() != 0 : (d->pending.dirty() != 0 && d->cursor.hasCurrent());
}

void RowSet::AddNew() {
    d->run([this] {
        d->storePending();
        d->pending.startNew();
        emit currentChanged();
    });
}

bool RowSet::isAdding() const {
    return d->pending.isAdding();
}

qint64 RowSet::Update() {
    if (d->pending.isAdding()) {
        // Stored or, when untouched, dropped: either way the fields show another row now.
        const qint64 id = d->storeNew();
        if (id)
            emit rowWritten(id);
        emit currentChanged();
        return id;
    }
    if (d->pending.dirty() && d->cursor.hasCurrent()) {
        const qint64 id = d->writeEdit();
        if (!id) {
            // The row was deleted elsewhere: the edit is dropped, so the fields show the row as it was, and the
            // next move takes the row out of the set instead of trying to store the edit again.
            emit currentChanged();
            throw DataError(QStringLiteral("This person is no longer in the data file %1, so the changes could "
                                           "not be stored.")
                                .arg(d->conn->path()));
        }
        emit rowWritten(id);
        return id;
    }
    return 0;
}

void RowSet::CancelUpdate() {
    if (d->pending.isAdding())
        d->pending.dropNew();
    else
        d->pending.revert();
    emit currentChanged();
}

void RowSet::Delete() {
    if (d->pending.isAdding()) {
        // The pending new row was never stored: dropping it is all there is to delete.
        CancelUpdate();
        return;
    }
    if (!d->cursor.hasCurrent())
        throw DataError(QStringLiteral("There is no current person to remove."));
    d->checkFile(); // what others changed before this write
    const qint64 id = d->cursor.currentKey();
    d->statements.remove(id);
    d->noteOwnWrite();
    // The pending edit of the removed row goes with it.
    d->cursor.removeCurrent();
    d->pending.clearRow();
    emit rowDeleted(id);
    emit currentChanged();
}

// A find that matches nothing leaves the current row, but what was pending on it has been stored or dropped.
bool RowSet::FindFirst(Col column, const QString& likePattern) {
    return FindFirstAmong([&] { return d->statements.matching(column, likePattern); });
}

bool RowSet::FindFirstId(qint64 id) {
    return d->run([&] {
        const bool shownChanged = d->storePending();
        const bool hit = findFirstId(id);
        if (!hit && shownChanged)
            emit currentChanged();
        return hit;
    });
}

bool RowSet::FindFirstAmong(const std::function<std::vector<qint64>()>& matching) {
    return d->run([&] {
        const bool shownChanged = d->storePending();
        const bool hit = findFirstAmong(matching());
        if (!hit && shownChanged)
            emit currentChanged();
        return hit;
    });
}

bool RowSet::findFirstAmong(std::vector<qint64> matches) {
    d->catchUp();
    std::sort(matches.begin(), matches.end());
    for (;;) {
        // The first matching row of this set, in set order; the walk stops there.
        const std::vector<qint64>& keys = d->cursor.keys();
        const auto first = std::find_if(keys.begin(), keys.end(), [&](qint64 key) {
            return std::binary_search(matches.begin(), matches.end(), key);
        });
        if (first == keys.end())
            break;
        const qint64 key = *first;
        if (findFirstId(key))
            return true;
        // Deleted elsewhere (and gone from the keys now): on to the next match.
        matches.erase(std::lower_bound(matches.begin(), matches.end(), key));
    }
    d->noMatch = true;
    return false;
}

bool RowSet::findFirstId(qint64 id) {
    d->noMatch = true;
    if (d->cursor.indexOf(id) < 0)
        return false;
    std::optional<PersonRecord> r = d->statements.read(id);
    d->catchUp();
    if (!r) {
        // Deleted elsewhere: skipped from now on (the current row leaves when we move off it).
        d->cursor.eraseKey(id);
        return false;
    }
    d->leaveGoneCurrent();
    // Should the catch-up just now have dropped the row, the set stands after its end.
    const qint64 index = d->cursor.indexOf(id);
    d->setCurrent(index < 0 ? d->cursor.count() : index, std::move(*r));
    d->noMatch = false;
    emit currentChanged();
    return true;
}

bool RowSet::NoMatch() const {
    return d->noMatch;
}

void RowSet::adopt(const std::vector<qint64>& ids) {
    std::unordered_set<qint64> known(d->cursor.keys().begin(), d->cursor.keys().end());
    for (qint64 id : ids)
        if (known.insert(id).second)
            d->cursor.append(id);
}

void RowSet::reload() {
    d->run([this] {
        d->storePending();
        d->pending.dropNew();
        d->openKeys();
        emit currentChanged();
    });
}
