#include "core/records/row_set.h"

#include "core/db/data_connection.h"
#include "core/db/saved_query.h"

#include <sqlite3.h>
#include <SQLiteCpp/Database.h>
#include <SQLiteCpp/Statement.h>

#include <algorithm>
#include <type_traits>
#include <unordered_map>

namespace {
using Statement = SQLite::Statement;

// Puts a statement back to its start whatever happened while it ran.
struct ResetGuard {
    Statement& q;
    ~ResetGuard() { q.tryReset(); }
};

QString columnList() {
    QStringList names;
    for (const ColumnInfo& c : dataColumns())
        names << QLatin1String(c.name);
    return names.join(QStringLiteral(", "));
}

QVariant columnValue(const SQLite::Column& c, bool text) {
    switch (c.getType()) {
    case SQLITE_NULL:
        return {};
    case SQLITE_INTEGER:
        if (!text)
            return QVariant::fromValue<qint64>(c.getInt64());
        break;
    default:
        break;
    }
    // The bytes are asked for after the text, as SQLite wants it.
    const char* bytes = static_cast<const char*>(c.getBlob());
    return QString::fromUtf8(bytes, c.getBytes());
}

// Number columns (ID, REFERRED) take whole numbers; an empty text there means "none" (null).
std::optional<qint64> numberOf(const QVariant& v, bool* ok) {
    *ok = true;
    if (v.isNull())
        return std::nullopt;
    if (v.typeId() == QMetaType::QString && v.toString().trimmed().isEmpty())
        return std::nullopt;
    const qint64 n = v.toLongLong(ok);
    return n;
}

bool sameValue(Col c, const QVariant& a, const QVariant& b) {
    if (!columnInfo(c).text) {
        bool okA = false, okB = false;
        const std::optional<qint64> na = numberOf(a, &okA), nb = numberOf(b, &okB);
        if (okA && okB)
            return na == nb;
    }
    if (a.isNull() || b.isNull())
        return a.isNull() == b.isNull();
    return a.toString() == b.toString();
}

void bindValue(Statement& q, int index, Col c, const QVariant& v) {
    if (columnInfo(c).text) {
        if (v.isNull())
            q.bind(index);
        else
            q.bind(index, v.toString().toStdString());
        return;
    }
    bool ok = false;
    const std::optional<qint64> n = numberOf(v, &ok);
    if (!ok)
        throw DataError(QStringLiteral("%1 must be a whole number, not \"%2\"")
                            .arg(QLatin1String(columnInfo(c).name), v.toString()));
    if (n)
        q.bind(index, static_cast<int64_t>(*n));
    else
        q.bind(index);
}

const PersonRecord& emptyRecord() {
    static const PersonRecord empty;
    return empty;
}

using ColumnMask = std::uint32_t;
static_assert(kColumnCount <= 32);
} // namespace

struct RowSet::Impl {
    RowSet* q = nullptr;
    // Declared first so that the statements below are finalised before the connection can close.
    std::shared_ptr<DataConnection> conn;
    QString source;
    QHash<QString, QVariant> params;

    std::vector<qint64> keys;
    // -1 = before the first row, keys.size() = after the last; in between the current row, or, with gap set,
    // the row that followed a deleted one (no current row until the next move).
    qint64 pos = -1;
    bool gap = false;
    bool currentGone = false; // the current row was deleted elsewhere; it leaves the set when we move off it
    bool noMatch = false;

    PersonRecord stored;
    PersonRecord edit;
    ColumnMask dirty = 0;

    bool adding = false;
    PersonRecord added;
    ColumnMask addedSet = 0;

    // A pending edit dropped because its row was deleted elsewhere, told when the operation is over.
    std::optional<qint64> droppedEdit;

    unsigned int seenVersion = 0;

    std::unique_ptr<Statement> selectRow;
    std::unique_ptr<Statement> existsRow;
    std::unique_ptr<Statement> allIds;
    std::unique_ptr<Statement> dataVersion;
    std::unique_ptr<Statement> deleteRow;
    std::unordered_map<ColumnMask, std::unique_ptr<Statement>> updates;
    std::unordered_map<ColumnMask, std::unique_ptr<Statement>> inserts;
    std::unordered_map<int, std::unique_ptr<Statement>> finds;

    qint64 count() const { return static_cast<qint64>(keys.size()); }
    bool hasCurrent() const { return !gap && pos >= 0 && pos < count(); }

    Statement& prepared(std::unique_ptr<Statement>& slot, const QString& sql) {
        if (!slot)
            slot = std::make_unique<Statement>(conn->db(), sql.toStdString());
        return *slot;
    }

    QString fileContext(const QString& what) const { return what.arg(conn->path()); }

    // The data version of the file as this connection last saw it (at its last statement): it changes with every
    // change of the file, through this connection or any other. Reading it costs no file access.
    unsigned int fileVersion() {
        unsigned int version = 0;
        sqlite3_file_control(conn->db().getHandle(), "main", SQLITE_FCNTL_DATA_VERSION, &version);
        return version;
    }
    // Our own write is in the keys already; what others changed before it was taken in by checkFile() first.
    void noteOwnWrite() { seenVersion = fileVersion(); }

    // Drops the keys of rows deleted elsewhere once the file is seen to have changed, so that count and position
    // stay exact. Costs nothing while the file is unchanged.
    void catchUp() {
        if (fileVersion() == seenVersion)
            return;
        seenVersion = fileVersion();
        // A failed check leaves the keys as they are; the next read of a row reports the fault.
        try {
            prune();
        } catch (const std::exception&) {
        }
    }

    // The same, looking at the file now (one small statement) rather than as of this connection's last statement.
    void checkFile() {
        // A failed look leaves the keys as they are; the next read of a row reports the fault.
        try {
            Statement& q = prepared(dataVersion, QStringLiteral("PRAGMA data_version"));
            ResetGuard guard{q};
            q.executeStep();
        } catch (const std::exception&) {
        }
        catchUp();
    }

    void prune() {
        if (keys.empty())
            return;
        std::vector<qint64> present;
        if (keys.size() <= 512) {
            Statement& q = prepared(existsRow, QStringLiteral("SELECT 1 FROM Data WHERE ID = ?"));
            for (qint64 k : keys) {
                ResetGuard guard{q};
                q.bind(1, static_cast<int64_t>(k));
                if (q.executeStep())
                    present.push_back(k);
            }
        } else {
            Statement& q = prepared(allIds, QStringLiteral("SELECT ID FROM Data"));
            ResetGuard guard{q};
            present.reserve(keys.size());
            while (q.executeStep())
                present.push_back(q.getColumn(0).getInt64());
        }
        std::sort(present.begin(), present.end());
        std::vector<qint64> kept;
        kept.reserve(keys.size());
        qint64 newPos = pos < 0 ? -1 : 0;
        for (qint64 i = 0; i < count(); ++i) {
            const bool here = std::binary_search(present.begin(), present.end(), keys[i]);
            const bool isCurrent = hasCurrent() && i == pos;
            if (isCurrent && !here)
                currentGone = true;
            if (here || isCurrent) {
                kept.push_back(keys[i]);
                if (i < pos)
                    ++newPos;
            }
        }
        if (pos >= count())
            newPos = static_cast<qint64>(kept.size());
        keys.swap(kept);
        pos = newPos;
        if (keys.empty()) {
            pos = -1;
            gap = false;
        }
    }

    std::optional<PersonRecord> read(qint64 id) {
        static const QString sql = QStringLiteral("SELECT ") + columnList() + QStringLiteral(" FROM Data WHERE ID = ?");
        try {
            Statement& q = prepared(selectRow, sql);
            ResetGuard guard{q};
            q.bind(1, static_cast<int64_t>(id));
            if (!q.executeStep())
                return std::nullopt;
            PersonRecord r;
            for (int i = 0; i < kColumnCount; ++i)
                r.values[i] = columnValue(q.getColumn(i), dataColumns()[i].text);
            return r;
        } catch (const std::exception& e) {
            throw toDataError(e, fileContext(QStringLiteral("The person could not be read from %1")));
        }
    }

    void clearCurrent() {
        stored = PersonRecord();
        edit = PersonRecord();
        dirty = 0;
        currentGone = false;
    }

    void setCurrent(qint64 index, PersonRecord r) {
        pos = index;
        gap = false;
        stored = std::move(r);
        edit = stored;
        dirty = 0;
        currentGone = false;
    }

    // Makes the row at target current, skipping rows deleted elsewhere in the direction of the move; a target
    // before the first row or after the last sets the at-start or at-end state.
    void land(qint64 target, int direction) {
        gap = false;
        while (target >= 0 && target < count()) {
            if (std::optional<PersonRecord> r = read(keys[target])) {
                setCurrent(target, std::move(*r));
                return;
            }
            keys.erase(keys.begin() + target);
            if (direction < 0)
                --target;
        }
        clearCurrent();
        pos = target < 0 || keys.empty() ? -1 : count();
    }

    // A current row that was deleted elsewhere leaves the set the way a deleted row does.
    void leaveGoneCurrent() {
        if (currentGone && hasCurrent()) {
            keys.erase(keys.begin() + pos);
            clearCurrent();
            gap = !keys.empty();
            if (keys.empty())
                pos = -1;
        }
    }

    // Writes the pending edit of the current row and returns its ID. A value the file refuses throws DataError
    // and keeps the edit. When the row was deleted elsewhere the edit cannot be kept: it is dropped, the row is
    // marked gone (it leaves the set at the next move) and 0 is returned.
    qint64 writeEdit() {
        checkFile(); // may find the row gone already
        const qint64 id = keys[pos];
        bool written = false;
        if (!currentGone) {
            QStringList sets;
            for (int i = 0; i < kColumnCount; ++i)
                if (dirty & (1u << i))
                    sets << QLatin1String(dataColumns()[i].name) + QStringLiteral(" = ?");
            try {
                auto& slot = updates[dirty];
                Statement& q = prepared(slot, QStringLiteral("UPDATE Data SET ") + sets.join(QStringLiteral(", ")) +
                                                  QStringLiteral(" WHERE ID = ?"));
                ResetGuard guard{q};
                int index = 1;
                for (int i = 0; i < kColumnCount; ++i)
                    if (dirty & (1u << i))
                        bindValue(q, index++, static_cast<Col>(i), edit.values[i]);
                q.bind(index, static_cast<int64_t>(id));
                written = q.exec() > 0;
            } catch (const std::exception& e) {
                throw toDataError(e,
                                  fileContext(QStringLiteral("The changes to this person could not be stored in %1")));
            }
        }
        if (!written) {
            currentGone = true;
            edit = stored;
            dirty = 0;
            return 0;
        }
        noteOwnWrite();
        if (std::optional<PersonRecord> r = read(id))
            setCurrent(pos, std::move(*r));
        else
            dirty = 0;
        return id;
    }

    qint64 insertNew() {
        checkFile();
        QStringList names, marks;
        for (int i = 0; i < kColumnCount; ++i)
            if (addedSet & (1u << i)) {
                names << QLatin1String(dataColumns()[i].name);
                marks << QStringLiteral("?");
            }
        qint64 id = 0;
        try {
            auto& slot = inserts[addedSet];
            Statement& q = prepared(
                slot, names.isEmpty() ? QStringLiteral("INSERT INTO Data DEFAULT VALUES")
                                      : QStringLiteral("INSERT INTO Data (%1) VALUES (%2)")
                                            .arg(names.join(QStringLiteral(", ")), marks.join(QStringLiteral(", "))));
            ResetGuard guard{q};
            int index = 1;
            for (int i = 0; i < kColumnCount; ++i)
                if (addedSet & (1u << i))
                    bindValue(q, index++, static_cast<Col>(i), added.values[i]);
            q.exec();
            id = conn->db().getLastInsertRowid();
        } catch (const std::exception& e) {
            throw toDataError(e, fileContext(QStringLiteral("The new person could not be stored in %1")));
        }
        noteOwnWrite();
        dropNew();
        const bool hadCurrent = hasCurrent();
        keys.push_back(id);
        // With no row current before (an empty set, say) the new row becomes current, so what is typed next
        // has a row to go to.
        if (!hadCurrent) {
            if (std::optional<PersonRecord> r = read(id))
                setCurrent(count() - 1, std::move(*r));
        }
        return id;
    }

    void dropNew() {
        adding = false;
        added = PersonRecord();
        addedSet = 0;
    }

    // The one way the pending new row is stored, by Update() and before a move alike: a row with at least one
    // field set is inserted and its ID returned; an untouched one stores nothing and is dropped (0).
    qint64 storeNew() {
        if (!addedSet) {
            dropNew();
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
        if (adding) {
            written = storeNew();
            shownChanged = true;
        } else if (dirty && hasCurrent()) {
            const qint64 id = keys[pos];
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

    void openKeys() {
        std::vector<qint64> fresh = rowSourceKeys(*conn, source, params);
        keys.swap(fresh);
        pos = -1;
        gap = false;
        noMatch = false;
        clearCurrent();
        // The keys were read just now: changes up to here are in them.
        seenVersion = fileVersion();
        land(0, 1);
    }
};

RowSet::RowSet(std::shared_ptr<DataConnection> conn, QString source, QHash<QString, QVariant> params, QObject* parent)
    : QObject(parent), d(std::make_unique<Impl>()), m_conn(conn), m_source(source) {
    d->q = this;
    d->conn = std::move(conn);
    d->source = std::move(source);
    d->params = std::move(params);
    d->openKeys();
}

RowSet::~RowSet() = default;

bool RowSet::isBOF() const {
    return d->keys.empty() || (!d->gap && d->pos < 0);
}

bool RowSet::isEOF() const {
    return d->keys.empty() || (!d->gap && d->pos >= d->count());
}

bool RowSet::hasCurrent() const {
    return d->hasCurrent();
}

int RowSet::AbsolutePosition() const {
    d->catchUp();
    return d->hasCurrent() ? static_cast<int>(d->pos) : -1;
}

int RowSet::RecordCount() const {
    d->checkFile();
    return static_cast<int>(d->count());
}

// Every move stores what is pending first, then reads the row it lands on; reading it is what shows this
// connection a change made elsewhere, so the keys catch up right after.
void RowSet::MoveFirst() {
    d->run([this] {
        d->storePending();
        d->leaveGoneCurrent();
        d->land(0, 1);
        d->catchUp();
        emit currentChanged();
    });
}

void RowSet::MoveLast() {
    d->run([this] {
        d->storePending();
        d->leaveGoneCurrent();
        d->land(d->count() - 1, -1);
        d->catchUp();
        emit currentChanged();
    });
}

void RowSet::MoveNext() {
    d->run([this] {
        d->storePending();
        d->leaveGoneCurrent();
        // After a delete the next row is the one that followed the deleted row, which now has its index.
        const qint64 target = d->gap ? d->pos : std::min(d->pos + 1, d->count());
        d->land(target, 1);
        d->catchUp();
        emit currentChanged();
    });
}

void RowSet::MovePrevious() {
    d->run([this] {
        d->storePending();
        d->leaveGoneCurrent();
        const qint64 target = d->gap ? d->pos - 1 : std::max<qint64>(d->pos - 1, -1);
        d->land(target, -1);
        d->catchUp();
        emit currentChanged();
    });
}

void RowSet::Move(int rows) {
    d->run([this, rows] {
        d->storePending();
        // Counting several rows needs the keys as the file stands now.
        d->checkFile();
        if (rows == 0) {
            // Reads the current row again, as it now stands in the file.
            if (d->hasCurrent() && !d->currentGone)
                d->land(d->pos, 1);
            emit currentChanged();
            return;
        }
        d->leaveGoneCurrent();
        // In the gap a deleted row left, one row forward is the row that followed it.
        const qint64 base = d->gap && rows > 0 ? d->pos - 1 : d->pos;
        const qint64 target = std::clamp<qint64>(base + rows, -1, d->count());
        d->land(target, rows > 0 ? 1 : -1);
        d->catchUp();
        emit currentChanged();
    });
}

const PersonRecord& RowSet::current() const {
    if (d->adding)
        return d->added;
    return d->hasCurrent() ? d->edit : emptyRecord();
}

std::optional<PersonRecord> RowSet::stored() const {
    if (!d->hasCurrent())
        return std::nullopt;
    return d->stored;
}

void RowSet::setField(Col column, const QVariant& value) {
    const int i = static_cast<int>(column);
    if (column == Col::ID)
        return; // the database gives the ID
    if (d->adding) {
        d->added.values[i] = value;
        d->addedSet |= 1u << i;
    } else if (d->hasCurrent()) {
        d->edit.values[i] = value;
        if (sameValue(column, value, d->stored.values[i]))
            d->dirty &= ~(1u << i);
        else
            d->dirty |= 1u << i;
    }
    // With no current row and no new row there is nothing to edit.
}

bool RowSet::isDirty() const {
    return d->adding ? d->addedSet != 0 : (d->dirty != 0 && d->hasCurrent());
}

void RowSet::AddNew() {
    d->run([this] {
        d->storePending();
        d->adding = true;
        d->added = PersonRecord();
        d->addedSet = 0;
        emit currentChanged();
    });
}

bool RowSet::isAdding() const {
    return d->adding;
}

qint64 RowSet::Update() {
    if (d->adding) {
        // Stored or, when untouched, dropped: either way the fields show another row now.
        const qint64 id = d->storeNew();
        if (id)
            emit rowWritten(id);
        emit currentChanged();
        return id;
    }
    if (d->dirty && d->hasCurrent()) {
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
    if (d->adding) {
        d->dropNew();
    } else {
        d->edit = d->stored;
        d->dirty = 0;
    }
    emit currentChanged();
}

void RowSet::Delete() {
    if (d->adding) {
        // The pending new row was never stored: dropping it is all there is to delete.
        CancelUpdate();
        return;
    }
    if (!d->hasCurrent())
        throw DataError(QStringLiteral("There is no current person to remove."));
    d->checkFile(); // what others changed before this write
    const qint64 id = d->keys[d->pos];
    try {
        Statement& q = d->prepared(d->deleteRow, QStringLiteral("DELETE FROM Data WHERE ID = ?"));
        ResetGuard guard{q};
        q.bind(1, static_cast<int64_t>(id));
        q.exec();
    } catch (const std::exception& e) {
        throw toDataError(e, d->fileContext(QStringLiteral("The person could not be removed from %1")));
    }
    d->noteOwnWrite();
    // The pending edit of the removed row goes with it.
    d->keys.erase(d->keys.begin() + d->pos);
    d->clearCurrent();
    d->gap = !d->keys.empty();
    if (d->keys.empty())
        d->pos = -1;
    emit rowDeleted(id);
    emit currentChanged();
}

// A find that matches nothing leaves the current row, but what was pending on it has been stored or dropped.
bool RowSet::FindFirst(Col column, const QString& likePattern) {
    return d->run([&] {
        const bool shownChanged = d->storePending();
        const bool hit = findFirst(column, likePattern);
        if (!hit && shownChanged)
            emit currentChanged();
        return hit;
    });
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

bool RowSet::findFirst(Col column, const QString& likePattern) {
    std::vector<qint64> matches;
    try {
        auto& slot = d->finds[static_cast<int>(column)];
        Statement& q = d->prepared(
            slot,
            QStringLiteral("SELECT ID FROM Data WHERE zindo_like(%1, ?)").arg(QLatin1String(columnInfo(column).name)));
        ResetGuard guard{q};
        q.bind(1, likePattern.toStdString());
        while (q.executeStep())
            matches.push_back(q.getColumn(0).getInt64());
    } catch (const std::exception& e) {
        throw toDataError(e, d->fileContext(QStringLiteral("The people could not be searched in %1")));
    }
    d->catchUp();
    std::sort(matches.begin(), matches.end());
    std::vector<qint64> candidates; // the matching rows of this set, in set order
    for (qint64 key : d->keys)
        if (std::binary_search(matches.begin(), matches.end(), key))
            candidates.push_back(key);
    for (qint64 key : candidates)
        if (findFirstId(key))
            return true;
    d->noMatch = true;
    return false;
}

bool RowSet::findFirstId(qint64 id) {
    d->noMatch = true;
    if (std::find(d->keys.begin(), d->keys.end(), id) == d->keys.end())
        return false;
    std::optional<PersonRecord> r = d->read(id);
    d->catchUp();
    const auto it = std::find(d->keys.begin(), d->keys.end(), id);
    if (!r) {
        // Deleted elsewhere: skipped from now on (the current row leaves when we move off it).
        if (it != d->keys.end()) {
            const qint64 index = it - d->keys.begin();
            if (d->hasCurrent() && index == d->pos) {
                d->currentGone = true;
            } else {
                d->keys.erase(it);
                if (d->pos > index)
                    --d->pos;
            }
        }
        return false;
    }
    d->leaveGoneCurrent();
    d->setCurrent(std::find(d->keys.begin(), d->keys.end(), id) - d->keys.begin(), std::move(*r));
    d->noMatch = false;
    emit currentChanged();
    return true;
}

bool RowSet::NoMatch() const {
    return d->noMatch;
}

void RowSet::reload() {
    d->run([this] {
        d->storePending();
        d->dropNew();
        d->openKeys();
        emit currentChanged();
    });
}
