// SPDX-License-Identifier: GPL-3.0-or-later
// The salvage of the people of a damaged table Data into a new data file.
#include "core/data_file/repair/data_file_salvage.h"

#include "core/app/paths.h"
#include "core/data_file/repair/leaf_pages.h"
#include "core/data_file/repair/repair_obstacles.h"
#include "core/data_file/repair/user_objects.h"
#include "core/db/data_connection.h"
#include "core/db/data_error.h"
#include "core/db/person_record.h"
#include "core/db/person_statements.h"
#include "core/db/schema.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <optional>
#include <set>
#include <vector>

#include <sqlite3.h>
#include <SQLiteCpp/Database.h>
#include <SQLiteCpp/Exception.h>
#include <SQLiteCpp/Statement.h>
#include <SQLiteCpp/Transaction.h>

#include <QFile>

namespace {

CellValue cellOf(const SQLite::Column& c) {
    CellValue v;
    if (c.isInteger()) {
        v.type = CellValue::Type::Integer;
        v.integer = c.getInt64();
    } else if (c.isFloat()) {
        v.type = CellValue::Type::Real;
        v.real = c.getDouble();
    } else if (c.isText() || c.isBlob()) {
        v.type = c.isText() ? CellValue::Type::Text : CellValue::Type::Blob;
        v.bytes = QByteArray(static_cast<const char*>(c.getBlob()), c.getBytes());
    }
    return v;
}

// What a text column can hold: text, cut to the column's size.
QVariant cleanText(const CellValue& c, int size) {
    if (c.type == CellValue::Type::Null || c.type == CellValue::Type::Blob)
        return QVariant();
    QString s;
    if (c.type == CellValue::Type::Text) {
        s = QString::fromUtf8(c.bytes);
    } else if (c.type == CellValue::Type::Integer) {
        s = QString::number(c.integer);
    } else {
        // As SQLite writes a real as text.
        s = QString::number(c.real, 'g', 15);
        if (!s.contains(QLatin1Char('.')) && !s.contains(QLatin1Char('e')) && std::isfinite(c.real))
            s += QStringLiteral(".0");
    }
    if (size > 0) {
        const QList<uint> points = s.toUcs4();
        if (points.size() > size)
            s = QString::fromUcs4(reinterpret_cast<const char32_t*>(points.constData()), size);
    }
    return s;
}

QVariant cleanNumber(const CellValue& c) {
    if (c.type == CellValue::Type::Integer)
        return QVariant::fromValue<qint64>(c.integer);
    if (c.type == CellValue::Type::Text) {
        bool ok = false;
        const qint64 v = QString::fromUtf8(c.bytes).trimmed().toLongLong(&ok);
        if (ok)
            return QVariant::fromValue<qint64>(v);
    }
    return QVariant();
}

// Reads the IDs that an index holds, as far as it reads. True when it read to its end.
bool collectIds(SQLite::Database& db, const char* sql, std::set<qint64>& ids) {
    try {
        SQLite::Statement q(db, sql);
        while (q.executeStep())
            ids.insert(q.getColumn(0).getInt64());
        return true;
    } catch (const SQLite::Exception&) {
        return false; // a broken (or missing) index: what it gave up to here still counts
    }
}

} // namespace

SalvageResult salvagePeople(const QString& from, const QString& to) {
    SalvageResult result;
    std::optional<SQLite::Database> src;
    // Which of the program's columns the damaged table has, by position in the select list below.
    std::array<bool, kColumnCount> has{};
    std::vector<int> fileColumns; // the program's column of each of the damaged table's columns, -1 for its own
    std::set<qint64> otherPages;  // pages of the file's other tables, for the read of the leaf pages
    std::string select = "SELECT rowid";
    try {
        src.emplace(nativePath(from), SQLite::OPEN_READONLY, 5000);
        // Lets a file that was cut short be read up to where it ends, and looks harder at every cell it reads.
        src->exec("PRAGMA writable_schema=ON");
        src->exec("PRAGMA cell_size_check=ON");
        SQLite::Statement info(*src, "SELECT name FROM pragma_table_info('Data')");
        while (info.executeStep()) {
            const int col = columnIndex(QString::fromStdString(info.getColumn(0).getString()));
            if (col >= 0)
                has[col] = true;
            fileColumns.push_back(col);
            result.tableFound = true;
        }
    } catch (const SQLite::Exception&) {
        result.tableFound = false;
    }
    if (!result.tableFound)
        return result;
    for (int i = 0; i < kColumnCount; ++i) {
        if (has[i] && i != static_cast<int>(Col::ID))
            select += std::string(", ") + dataColumns()[i].name;
    }
    select += " FROM Data NOT INDEXED WHERE rowid >= ? ORDER BY rowid";

    // The people the indexes know of, to tell how many could not be read.
    std::set<qint64> known;
    const bool byId = collectIds(*src, "SELECT ID FROM Data INDEXED BY ID", known);
    const bool byName = collectIds(*src, "SELECT ID FROM Data INDEXED BY PrimaryKey", known);
    result.knownComplete = byId || byName;
    qint64 highestGiven = 0;
    try {
        SQLite::Statement seq(*src, "SELECT seq FROM sqlite_sequence WHERE name = 'Data' COLLATE NOCASE");
        if (seq.executeStep())
            highestGiven = seq.getColumn(0).getInt64();
    } catch (const SQLite::Exception&) {
        // No readable sequence: the IDs themselves tell.
    }

    // The pages of every other table (and of the schema), which the read of the leaf pages leaves alone.
    try {
        std::vector<std::string> others{"sqlite_schema"};
        SQLite::Statement tables(*src, "SELECT name FROM sqlite_schema WHERE type = 'table' AND name <> 'Data' "
                                       "COLLATE NOCASE");
        while (tables.executeStep())
            others.push_back(tables.getColumn(0).getString());
        SQLite::Statement pages(*src, "SELECT pageno FROM dbstat WHERE name = ?");
        for (const std::string& name : others) {
            try {
                pages.reset();
                pages.bind(1, name);
                while (pages.executeStep())
                    otherPages.insert(pages.getColumn(0).getInt64());
            } catch (const SQLite::Exception&) {
                // A broken table of the user's own: what was listed up to here is still left alone.
            }
        }
    } catch (const SQLite::Exception&) {
        // No list of tables: the rows' shape alone tells which pages are table Data's.
    }

    createEmptyDataFile(to);
    std::set<qint64> saved;
    std::optional<DataConnection> target;
    try {
        DataConnection& dst = target.emplace(to);
        SQLite::Transaction tx(dst.db());
        PersonStatements people(dst, PersonStatements::Stamps::Off); // they keep the dates they had
        SQLite::Statement read(*src, select);
        SQLite::Statement probe(*src, "SELECT rowid FROM Data NOT INDEXED WHERE rowid >= ? ORDER BY rowid LIMIT 1");
        // Whether a read from rowid r onward gets past its first step.
        auto readsFrom = [&](qint64 r) {
            try {
                probe.reset();
                probe.bind(1, static_cast<int64_t>(r));
                probe.executeStep();
                return true;
            } catch (const SQLite::Exception&) {
                return false;
            }
        };
        // values holds each of the program's columns the damaged table has, by the program's column.
        auto store = [&](qint64 id, const std::array<CellValue, kColumnCount>& values) {
            // Every column is written: the ID as it was, null where the damaged table has no such column.
            PersonRecord person;
            person[Col::ID] = QVariant::fromValue<qint64>(id);
            for (int i = 0; i < kColumnCount; ++i) {
                if (i == static_cast<int>(Col::ID) || !has[i])
                    continue;
                const CellValue& c = values[i];
                person.values[i] = dataColumns()[i].text ? cleanText(c, dataColumns()[i].size) : cleanNumber(c);
            }
            try {
                people.insert(kAllColumns, person);
                saved.insert(id);
            } catch (const DataError& e) {
                // A row that no cleaning makes storable is left out; it counts as not read. A disk that takes no
                // more stops the salvage.
                if (obstacleOf(e.sqliteCode(), sqlite3_system_errno(dst.db().getHandle()), from) !=
                    RepairResult::Obstacle::None)
                    throw;
            }
        };
        auto storeRead = [&](SQLite::Statement& row) {
            std::array<CellValue, kColumnCount> values;
            int at = 1;
            for (int i = 0; i < kColumnCount; ++i) {
                if (i != static_cast<int>(Col::ID) && has[i])
                    values[i] = cellOf(row.getColumn(at++));
            }
            store(row.getColumn(0).getInt64(), values);
        };

        constexpr qint64 kMax = std::numeric_limits<qint64>::max();
        // The distance from a to b (a <= b), and the rowid d after a, in unsigned arithmetic: the range of rowids
        // spans more than a signed 64-bit number can hold.
        auto distance = [](qint64 a, qint64 b) { return static_cast<quint64>(b) - static_cast<quint64>(a); };
        auto after = [](qint64 a, quint64 d) { return static_cast<qint64>(static_cast<quint64>(a) + d); };
        std::optional<qint64> next = std::numeric_limits<qint64>::min();
        std::optional<qint64> failedAt; // where the last read that got no further began
        // One person read column by column: every column that reads is kept, the others stay empty.
        auto rescueRow = [&](qint64 id) {
            std::array<CellValue, kColumnCount> values;
            bool cut = false;
            for (int i = 0; i < kColumnCount; ++i) {
                if (i == static_cast<int>(Col::ID) || !has[i])
                    continue;
                try {
                    SQLite::Statement one(*src, std::string("SELECT ") + dataColumns()[i].name +
                                                    " FROM Data NOT INDEXED WHERE rowid = ?");
                    one.bind(1, static_cast<int64_t>(id));
                    if (one.executeStep())
                        values[i] = cellOf(one.getColumn(0));
                } catch (const SQLite::Exception&) {
                    cut = true; // this column of the person does not read
                }
            }
            const bool wasSaved = saved.count(id) > 0;
            store(id, values);
            if (cut && !wasSaved && saved.count(id))
                ++result.cut;
        };
        // Every turn either reaches the end of the table or steps over one unreadable run, and a table has fewer
        // broken runs than pages; the cap is only a guard against a file made of nothing but damage.
        for (int turn = 0; next && turn < 100000; ++turn) {
            qint64 gapStart = *next;
            try {
                read.reset();
                read.bind(1, static_cast<int64_t>(*next));
                while (read.executeStep()) {
                    storeRead(read);
                    const qint64 id = read.getColumn(0).getInt64();
                    if (id == kMax) {
                        next.reset();
                        break;
                    }
                    gapStart = id + 1;
                }
                break; // the end of the table
            } catch (const SQLite::Exception&) {
                ++result.unreadableRuns;
            }
            if (readsFrom(gapStart)) {
                // The table's pages lead to the row, but the row itself does not read whole (a long note whose
                // chain of overflow pages is broken, which a read of the rowid alone never follows): it is read
                // column by column, and what does not read stays empty.
                if (failedAt && *failedAt == gapStart && probe.hasRow()) {
                    const qint64 id = probe.getColumn(0).getInt64();
                    rescueRow(id);
                    if (saved.count(id))
                        result.unreadableRuns -= 2; // both failed reads were this person, who is saved
                    if (id == kMax)
                        break;
                    next = id + 1;
                    continue;
                }
                failedAt = gapStart;
                next = gapStart; // a fresh read from here gets at least one row further
                continue;
            }
            // A read from gapStart fails. Find a rowid after it from which reading works again: first the IDs the
            // indexes know of, in order (a person on a sound page reads from their own ID), then, for rows no
            // index lists, steps that double up to the highest rowid there can be.
            std::optional<qint64> good;
            for (auto it = known.upper_bound(gapStart); it != known.end() && !good; ++it) {
                if (readsFrom(*it))
                    good = *it;
            }
            const quint64 room = distance(gapStart, kMax);
            for (quint64 step = 1; !good && room > 0;) {
                const qint64 at = after(gapStart, std::min(step, room));
                if (readsFrom(at))
                    good = at;
                if (step >= room)
                    break;
                step = step > room / 2 ? room : step * 2;
            }
            if (!good) {
                next.reset(); // nothing after the damage reads through the table's pages: the leaf pages tell
                break;
            }
            // Then halve back to the first rowid from which reading works.
            qint64 lo = gapStart; // fails
            qint64 hi = *good;    // works
            while (distance(lo, hi) > 1) {
                const qint64 mid = after(lo, distance(lo, hi) / 2);
                if (readsFrom(mid))
                    hi = mid;
                else
                    lo = mid;
            }
            next = hi;
        }

        // A broken interior page hides the sound pages below it from every read through the table: the people
        // there are read from the leaf pages themselves (people already saved are not read twice).
        if (result.unreadableRuns > 0) {
            readLeafRows(from, otherPages, [&](const LeafRow& row) {
                if (saved.count(row.rowid) || row.values.empty() || row.values.size() > fileColumns.size())
                    return;
                std::array<CellValue, kColumnCount> values;
                for (size_t k = 0; k < row.values.size(); ++k) {
                    if (fileColumns[k] >= 0)
                        values[fileColumns[k]] = row.values[k];
                }
                store(row.rowid, values);
            });
        }
        const qint64 highestId =
            std::max({highestGiven, saved.empty() ? 0 : *saved.rbegin(), known.empty() ? 0 : *known.rbegin()});
        // New people never get the ID of someone who was lost (a referral might still point at it).
        SQLite::Statement seq(dst.db(), "UPDATE sqlite_sequence SET seq = max(seq, ?) WHERE name = 'Data'");
        seq.bind(1, static_cast<int64_t>(highestId));
        if (seq.exec() == 0) {
            SQLite::Statement add(dst.db(), "INSERT INTO sqlite_sequence (name, seq) VALUES ('Data', ?)");
            add.bind(1, static_cast<int64_t>(highestId));
            add.exec();
        }
        // What the user added to the file with another tool comes along, as far as it reads.
        result.notKept = copyUserObjects(*src, dst.db(), to);
        // And the program's own tables beside Data (when each person was added and changed).
        result.notKept << copyProgramTables(*src, dst.db(), to);
        tx.commit();
    } catch (const std::exception& e) {
        DataError error =
            toDataError(e, QStringLiteral("The people read from %1 could not be written to %2").arg(from, to));
        // What the disk said: out of room reads as such, whatever code SQLite gave the failed write.
        if (target && outOfRoom(error.sqliteCode(), sqlite3_system_errno(target->db().getHandle()), from))
            error = DataError(error.message(), SQLITE_FULL);
        target.reset();
        QFile::remove(to);
        throw error;
    }
    result.saved = static_cast<qint64>(saved.size());
    result.knownIds = static_cast<qint64>(known.size());
    for (qint64 id : known) {
        if (!saved.count(id))
            result.missing.insert(id);
    }
    result.lost = static_cast<qint64>(result.missing.size());
    return result;
}
