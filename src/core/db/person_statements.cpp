// SPDX-License-Identifier: GPL-3.0-or-later
#include "core/db/person_statements.h"

#include "core/db/data_connection.h"
#include "core/db/schema.h"

#include <sqlite3.h>
#include <SQLiteCpp/Database.h>
#include <SQLiteCpp/Exception.h>
#include <SQLiteCpp/Statement.h>

#include <algorithm>
#include <bit>
#include <cstring>

#include <QStringList>

namespace {
using Statement = SQLite::Statement;

// A savepoint that, unless released, takes back what was written under it and ends (SQLiteCpp's own rolls back
// to it and leaves it open, which would keep the connection in a transaction).
class WriteTogether {
public:
    // Outside a transaction the savepoint starts one, and releasing it commits; inside one it is
    // only a nested step.
    explicit WriteTogether(SQLite::Database& db) : m_db(db) { m_db.exec("SAVEPOINT stamp"); }
    ~WriteTogether() {
        if (m_open) {
            try {
                m_db.exec("ROLLBACK TO stamp");
                m_db.exec("RELEASE stamp");
            } catch (const SQLite::Exception&) {
                // SQLite has taken the whole transaction back already (a full disk, say): nothing is open.
            }
        }
    }
    void release() {
        m_db.exec("RELEASE stamp");
        // Cleared only once the release has gone through. If that throws, as a failing commit can,
        // the destructor still takes the writes back.
        m_open = false;
    }

private:
    SQLite::Database& m_db;
    bool m_open = true;
};

// Puts a statement back to its start whatever happened while it ran.
struct ResetGuard {
    Statement& q;
    // tryReset reports a failure by its result instead of throwing, which a destructor needs while
    // another exception is under way. A SELECT left stepped would keep its read of the file open.
    ~ResetGuard() { q.tryReset(); }
};

// Names the columns in column order, so that read() can use one index for the result column and
// the value.
QString columnList() {
    QStringList names;
    for (const ColumnInfo& c : dataColumns())
        names << QLatin1String(c.name);
    return names.join(QStringLiteral(", "));
}

// The names of the columns in the mask, each followed by suffix.
QStringList columnNames(ColumnMask columns, const QString& suffix = {}) {
    QStringList names;
    // Goes up in column order, as bindColumns and bindTexts do; the question marks and the bound
    // values pair up only because all three agree.
    for (int i = 0; i < kColumnCount; ++i)
        if (columns & columnBit(static_cast<Col>(i)))
            names << QLatin1String(dataColumns()[i].name) + suffix;
    return names;
}

// CITY and ZIP give "UPDATE Data SET CITY = ?, ZIP = ? WHERE ID = ?", with the ID as the parameter
// after the columns. The mask must hold at least one column, or the SQL does not parse.
QString updateSql(ColumnMask columns) {
    return QStringLiteral("UPDATE Data SET ") +
           columnNames(columns, QStringLiteral(" = ?")).join(QStringLiteral(", ")) + QStringLiteral(" WHERE ID = ?");
}

QString insertSql(ColumnMask columns) {
    const QStringList names = columnNames(columns);
    // SQLite takes no empty column list, so a row without given values needs its own form.
    if (names.isEmpty())
        return QStringLiteral("INSERT INTO Data DEFAULT VALUES");
    return QStringLiteral("INSERT INTO Data (%1) VALUES (%2)")
        .arg(names.join(QStringLiteral(", ")),
             QStringList(names.size(), QStringLiteral("?")).join(QStringLiteral(", ")));
}

QVariant columnValue(const SQLite::Column& c, bool text) {
    switch (c.getType()) {
    case SQLITE_NULL:
        return {};
    case SQLITE_INTEGER:
        // SQLite may hold a number in a text column; it is then handed on as text, 12345 as
        // "12345". A value in a number column that is not an integer comes back as text too.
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

// SQLite counts a text's characters (the columns' checks) in place only when it was told the text ends with a zero;
// told its size, it copies the text first to add one. A text without a zero inside is bound by its zero, copied
// (for a value that does not live on) or not.
void bindText(Statement& q, int index, const std::string& text, bool copy) {
    // Bound by its zero, a text with a zero inside would be cut there: the four characters a, b,
    // zero, c would be stored as "ab". Such a text is bound with its size.
    const bool ended = std::memchr(text.data(), '\0', text.size()) == nullptr;
    if (copy && ended)
        q.bind(index, text.c_str());
    else if (copy)
        q.bind(index, text);
    else if (ended)
        q.bindNoCopy(index, text.c_str());
    else
        q.bindNoCopy(index, text);
}

void bindValue(Statement& q, int index, Col c, const QVariant& v) {
    // A null stays NULL and is not turned into an empty text. The converted string is a temporary
    // that is gone before the statement runs, so it is bound as a copy.
    if (columnInfo(c).text) {
        if (v.isNull())
            q.bind(index);
        else
            bindText(q, index, v.toString().toStdString(), true);
        return;
    }
    // Anything numberValue cannot read stops the write here, before the statement has run; an
    // empty value passes and is stored as NULL.
    bool ok = false;
    const std::optional<qint64> n = numberValue(v, &ok);
    if (!ok)
        throw DataError(QStringLiteral("%1 must be a whole number, not \"%2\"")
                            .arg(QLatin1String(columnInfo(c).name), v.toString()));
    if (n)
        q.bind(index, static_cast<int64_t>(*n));
    else
        q.bind(index);
}

// Binds the values of the columns in the mask from parameter 1 on, in column order; returns the next parameter.
int bindColumns(Statement& q, ColumnMask columns, const PersonRecord& values) {
    // Counts only the columns bound: CITY and ZIP take 1 and 2, and the 3 returned is where
    // update() binds the ID.
    int index = 1;
    for (int i = 0; i < kColumnCount; ++i)
        if (columns & columnBit(static_cast<Col>(i)))
            bindValue(q, index++, static_cast<Col>(i), values.values[i]);
    return index;
}
} // namespace

// Null and blank text mean no number and count as success. Text such as "x" returns 0 with ok
// false, so ok has to be looked at before the result.
std::optional<qint64> numberValue(const QVariant& v, bool* ok) {
    *ok = true;
    if (v.isNull())
        return std::nullopt;
    if (v.typeId() == QMetaType::QString && v.toString().trimmed().isEmpty())
        return std::nullopt;
    const qint64 n = v.toLongLong(ok);
    return n;
}

PersonStatements::PersonStatements(DataConnection& conn, Stamps stamps) : m_conn(conn), m_stamps(stamps) {}

PersonStatements::~PersonStatements() = default;

Statement& PersonStatements::prepared(Slot& slot, const QString& sql) {
    // The SQL matters only while the slot is empty. A slot must therefore be used with one text
    // only, or the older statement would run.
    if (!slot)
        slot = std::make_unique<Statement>(m_conn.db(), sql.toStdString());
    return *slot;
}

QString PersonStatements::context(const char* what) const {
    // The text must hold a %1, which the path of the data file replaces.
    return QString::fromLatin1(what).arg(m_conn.path());
}

std::optional<PersonRecord> PersonStatements::read(qint64 id) {
    static const QString sql = QStringLiteral("SELECT ") + columnList() + QStringLiteral(" FROM Data WHERE ID = ?");
    try {
        Statement& q = prepared(m_select, sql);
        ResetGuard guard{q};
        q.bind(1, static_cast<int64_t>(id));
        // No row means there is no such person, which is not an error; failures leave as a
        // DataError.
        if (!q.executeStep())
            return std::nullopt;
        PersonRecord r;
        for (int i = 0; i < kColumnCount; ++i)
            r.values[i] = columnValue(q.getColumn(i), dataColumns()[i].text);
        return r;
    } catch (const std::exception& e) {
        throw toDataError(e, context("The person could not be read from %1"));
    }
}

void PersonStatements::prepareDates() {
    // The flag is set only after the table statement has run, so a failure is tried again with the
    // next stamp.
    if (!m_datesReady) {
        m_conn.db().exec(kPersonDatesTable); // a file from before the dates were kept
        m_datesReady = true;
    }
}

bool PersonStatements::runStamp(Slot& slot, const QString& sql, const std::function<void(Statement&)>& bind) {
    try {
        // The table has to be there before the stamp is prepared, since SQLite looks up table and
        // columns while preparing. Both steps are inside the try, so a table with other columns
        // ends in the catch below as well.
        prepareDates();
        Statement& q = prepared(slot, sql);
        ResetGuard guard{q};
        bind(q);
        q.exec();
        return true;
    } catch (const SQLite::Exception& e) {
        // A table of that name the user made otherwise keeps no dates, and the person is stored all the same;
        // a failing disk fails the write with it.
        if (e.getErrorCode() != SQLITE_ERROR && e.getErrorCode() != SQLITE_CONSTRAINT &&
            e.getErrorCode() != SQLITE_MISMATCH)
            throw;
        return false;
    }
}

// Runs a write and sees to its date. The write returns the person's ID, or 0 when it touched no
// row, and then nothing is stamped. Off only writes, Gathered also notes the ID for writeStamps,
// and the remaining mode stamps at once.
qint64 PersonStatements::stamped(bool added, const std::function<qint64()>& write) {
    if (m_stamps == Stamps::Off)
        return write();
    if (m_stamps == Stamps::Gathered) {
        const qint64 id = write();
        if (id != 0)
            (added ? m_added : m_changed).push_back(id);
        return id;
    }
    SQLite::Database& db = m_conn.db();
    // Outside a transaction the write and its stamp make one; inside one (an import) they are part of it.
    std::optional<WriteTogether> both;
    // Autocommit is on exactly when no transaction is open.
    if (sqlite3_get_autocommit(db.getHandle()))
        both.emplace(db);
    const qint64 id = write();
    if (id != 0) {
        // If the ID already has a row of dates, its ADDED stands and only CHANGED moves.
        static const QString addedSql = QStringLiteral("INSERT INTO PersonDates (ID, ADDED, CHANGED) VALUES "
                                                       "(?1, datetime('now'), datetime('now')) ON CONFLICT "
                                                       "(ID) DO UPDATE SET CHANGED = excluded.CHANGED");
        // A person without a row gets one with CHANGED alone, as the time of adding is not known.
        static const QString changedSql = QStringLiteral("INSERT INTO PersonDates (ID, CHANGED) VALUES (?1, "
                                                         "datetime('now')) ON CONFLICT (ID) DO UPDATE SET "
                                                         "CHANGED = excluded.CHANGED");
        runStamp(added ? m_stampAdded : m_stampChanged, added ? addedSql : changedSql,
                 [id](Statement& q) { q.bind(1, static_cast<int64_t>(id)); });
    }
    // Reached only when write and stamp have not thrown; otherwise the destructor of both takes
    // back the two together.
    if (both)
        both->release();
    return id;
}

void PersonStatements::writeStamps() {
    // The IDs as one JSON array of whole numbers, each stamped as the statements above stamp one; the time, the
    // same for all of them, is taken once.
    std::string now;
    // An empty list costs no statement. The IDs 3, 7 and 12 travel as the single parameter
    // "[3,7,12]", so one prepared statement serves any number of them.
    auto stampAll = [this, &now](std::vector<qint64>& ids, Slot& slot, const QString& sql) {
        if (ids.empty())
            return;
        if (now.empty())
            now = m_conn.db().execAndGet("SELECT datetime('now')").getString();
        std::string json = "[";
        for (qint64 id : ids) {
            if (json.size() > 1)
                json += ',';
            json += std::to_string(id);
        }
        json += ']';
        runStamp(slot, sql, [&](Statement& q) {
            // Bound without a copy: json and now live until runStamp has run the statement and
            // reset it.
            q.bindNoCopy(1, json);
            q.bindNoCopy(2, now);
        });
    };
    try {
        // The "WHERE true" is needed: after a SELECT, SQLite would otherwise read ON CONFLICT as
        // the ON of a join.
        stampAll(m_added, m_gatheredAdded,
                 QStringLiteral("INSERT INTO PersonDates (ID, ADDED, CHANGED) SELECT value, ?2, ?2 FROM "
                                "json_each(?1) WHERE true ON CONFLICT (ID) DO UPDATE SET CHANGED = excluded.CHANGED"));
        stampAll(m_changed, m_gatheredChanged,
                 QStringLiteral("INSERT INTO PersonDates (ID, CHANGED) SELECT value, ?2 FROM json_each(?1) WHERE "
                                "true ON CONFLICT (ID) DO UPDATE SET CHANGED = excluded.CHANGED"));
    } catch (const std::exception& e) {
        throw toDataError(e, context("The dates of the people could not be kept in %1"));
    }
    // Emptied only after both lists went through. After an exception they stay whole, and stamping
    // an ID a second time does no more than move its CHANGED.
    m_added.clear();
    m_changed.clear();
}

bool PersonStatements::update(qint64 id, ColumnMask columns, const PersonRecord& values) {
    try {
        // One statement is kept for each set of columns. The slot is tested here as well as in
        // prepared() so that the SQL text is not built for a statement that exists.
        Slot& slot = m_updates[columns];
        Statement& q = slot ? *slot : prepared(slot, updateSql(columns));
        return stamped(false, [&]() -> qint64 {
                   ResetGuard guard{q};
                   // bindColumns runs first, as an argument: it binds the new values and returns
                   // the number of the parameter for the ID.
                   q.bind(bindColumns(q, columns, values), static_cast<int64_t>(id));
                   // No changed row means the ID is not in the table; the 0 keeps stamped() from
                   // dating it and makes update() return false.
                   return q.exec() > 0 ? id : 0;
               }) != 0;
    } catch (const std::exception& e) {
        throw toDataError(e, context("The changes to this person could not be stored in %1"));
    }
}

qint64 PersonStatements::insert(ColumnMask columns, const PersonRecord& values) {
    try {
        Slot& slot = m_inserts[columns];
        Statement& q = slot ? *slot : prepared(slot, insertSql(columns));
        return stamped(true, [&]() -> qint64 {
            ResetGuard guard{q};
            bindColumns(q, columns, values);
            q.exec();
            // Read inside the write, before the stamp, because inserting into PersonDates can
            // change the connection's last row ID.
            return m_conn.db().getLastInsertRowid();
        });
    } catch (const std::exception& e) {
        throw toDataError(e, context("The new person could not be stored in %1"));
    }
}

qint64 PersonStatements::insertTexts(ColumnMask columns, const std::array<std::string, kColumnCount>& texts,
                                     std::optional<qint64> referred, std::optional<qint64> id) {
    try {
        return stamped(true, [&] { return insertTextsUnstamped(columns, texts, referred, id); });
    } catch (const std::exception& e) {
        throw toDataError(e, context("The new person could not be stored in %1"));
    }
}

int PersonStatements::bindTexts(Statement& q, int index, ColumnMask columns,
                                const std::array<std::string, kColumnCount>& texts, std::optional<qint64> referred,
                                std::optional<qint64> id) {
    // The texts are bound without a copy, so they must stay alive and unchanged until the
    // statement has run. An empty text is stored as empty, not as NULL; an ID or REFERRED without
    // a value is bound as NULL.
    for (int i = 0; i < kColumnCount; ++i) {
        if (!(columns & columnBit(static_cast<Col>(i))))
            continue;
        if (dataColumns()[i].text)
            bindText(q, index++, texts[i], false);
        else if (static_cast<Col>(i) == Col::REFERRED && referred)
            q.bind(index++, static_cast<int64_t>(*referred));
        else if (static_cast<Col>(i) == Col::ID && id)
            q.bind(index++, static_cast<int64_t>(*id));
        else
            q.bind(index++);
    }
    // The next free parameter, from which insertMany goes on with its next row.
    return index;
}

qint64 PersonStatements::insertTextsUnstamped(ColumnMask columns, const std::array<std::string, kColumnCount>& texts,
                                              std::optional<qint64> referred, std::optional<qint64> id) {
    Slot& slot = m_inserts[columns];
    Statement& q = slot ? *slot : prepared(slot, insertSql(columns));
    ResetGuard guard{q};
    // A reset keeps the old bindings, which point at the texts of an earlier call; binding every
    // parameter anew replaces them before the statement runs.
    bindTexts(q, 1, columns, texts, referred, id);
    q.exec();
    return m_conn.db().getLastInsertRowid();
}

void PersonStatements::insertMany(ColumnMask columns, std::span<const TextRow> rows) {
    if (m_stamps == Stamps::On) {
        // Each stamped as it is written.
        for (const TextRow& r : rows)
            insertTexts(columns, *r.texts, r.referred, r.id);
        return;
    }
    // At least 1, so that an empty mask does not divide by zero. With all 17 columns the
    // parameters would allow 32766 / 17 = 1927 rows, so the limit of 256 decides.
    const int perRow = std::max(1, std::popcount(columns));
    // Each statement of SQLite takes at most 32,766 parameters.
    const size_t most = size_t(std::clamp(32766 / perRow, 1, 256));
    auto sqlFor = [&](size_t count) {
        QString sql = insertSql(columns);
        // Takes the last bracketed group, the question marks, and repeats it for each further row:
        // " (?, ?)" for two columns, giving "VALUES (?, ?), (?, ?)" for two rows.
        const QString values = sql.mid(sql.lastIndexOf(QStringLiteral(" (")));
        for (size_t r = 1; r < count; ++r)
            sql += QLatin1Char(',') + values;
        return sql;
    };
    try {
        // All of them or none.
        std::optional<WriteTogether> together;
        // One INSERT is all or nothing by itself; only several need the savepoint. With 256 to a
        // statement, 600 rows go as 256, 256 and 88.
        if (rows.size() > most)
            together.emplace(m_conn.db());
        for (size_t at = 0; at < rows.size(); at += most) {
            const size_t count = std::min(most, rows.size() - at);
            // Holds the statement of a shorter last batch, which is dropped after its pass; the
            // full-sized one is kept for each set of columns. The guard is declared later and so
            // resets the statement before it is destroyed.
            Slot once;
            Statement& q = count == most ? (m_insertsMany[columns] ? *m_insertsMany[columns]
                                                                   : prepared(m_insertsMany[columns], sqlFor(count)))
                                         : prepared(once, sqlFor(count));
            ResetGuard guard{q};
            // Runs on through the rows of the batch: with two columns the second row takes
            // parameters 3 and 4.
            int index = 1;
            for (size_t r = at; r < at + count; ++r)
                index = bindTexts(q, index, columns, *rows[r].texts, rows[r].referred, rows[r].id);
            q.exec();
        }
        if (together)
            together->release();
        // Noted only after everything is written, so a failed call leaves no IDs to stamp. They
        // come from the rows, as SQLite reports just the last row ID of such an insert.
        if (m_stamps == Stamps::Gathered)
            for (const TextRow& r : rows)
                m_added.push_back(r.id);
    } catch (const std::exception& e) {
        throw toDataError(e, context("The new people could not be stored in %1"));
    }
}

void PersonStatements::remove(qint64 id) {
    try {
        Statement& q = prepared(m_delete, QStringLiteral("DELETE FROM Data WHERE ID = ?"));
        ResetGuard guard{q};
        q.bind(1, static_cast<int64_t>(id));
        // An ID that is not in the table deletes nothing and raises no error.
        q.exec();
    } catch (const std::exception& e) {
        throw toDataError(e, context("The person could not be removed from %1"));
    }
}

std::vector<qint64> PersonStatements::matching(Col column, const QString& likePattern) {
    std::vector<qint64> ids;
    try {
        // A column name cannot be a parameter, so each column has its own statement, with the name
        // taken from the fixed table. zindo_like is not one of SQLite's own functions and must be
        // registered on the connection before this is prepared.
        Statement& q = prepared(
            m_finds[static_cast<int>(column)],
            QStringLiteral("SELECT ID FROM Data WHERE zindo_like(%1, ?)").arg(QLatin1String(columnInfo(column).name)));
        ResetGuard guard{q};
        q.bind(1, likePattern.toStdString());
        while (q.executeStep())
            ids.push_back(q.getColumn(0).getInt64());
    } catch (const std::exception& e) {
        throw toDataError(e, context("The people could not be searched in %1"));
    }
    return ids;
}

std::vector<qint64> PersonStatements::present(const std::vector<qint64>& ids) {
    std::vector<qint64> found;
    try {
        // Up to 512 IDs are looked up one by one. Above that a single pass over the table replaces
        // the lookups, and the result holds the IDs of the whole table, not just those asked for.
        if (ids.size() <= 512) {
            Statement& q = prepared(m_exists, QStringLiteral("SELECT 1 FROM Data WHERE ID = ?"));
            for (qint64 id : ids) {
                // Resets after each ID, since a stepped statement takes no new binding.
                ResetGuard guard{q};
                q.bind(1, static_cast<int64_t>(id));
                if (q.executeStep())
                    found.push_back(id);
            }
        } else {
            Statement& q = prepared(m_allIds, QStringLiteral("SELECT ID FROM Data"));
            ResetGuard guard{q};
            found.reserve(ids.size());
            while (q.executeStep())
                found.push_back(q.getColumn(0).getInt64());
        }
    } catch (const std::exception& e) {
        throw toDataError(e, context("The data file %1 could not be read"));
    }
    // Put in order for both ways, as the lookups follow the caller's order and the pass over the
    // table asks for none.
    std::sort(found.begin(), found.end());
    return found;
}

unsigned int PersonStatements::fileVersion() {
    unsigned int version = 0;
    // Gives the version the connection last saw, without reading the file. A change by another
    // program shows only after the connection has looked again, which lookAtFile() makes it do. If
    // the call fails, 0 is returned.
    sqlite3_file_control(m_conn.db().getHandle(), "main", SQLITE_FCNTL_DATA_VERSION, &version);
    return version;
}

void PersonStatements::lookAtFile() {
    try {
        Statement& q = prepared(m_dataVersion, QStringLiteral("PRAGMA data_version"));
        ResetGuard guard{q};
        // The step is what counts: it makes SQLite read the file and notice a change. The value
        // itself is not used.
        q.executeStep();
    } catch (const std::exception& e) {
        throw toDataError(e, context("The data file %1 could not be read"));
    }
}
