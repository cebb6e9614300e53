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

constexpr qint64 kMax = std::numeric_limits<qint64>::max();

// The distance from a to b (a <= b), and the rowid d after a, in unsigned arithmetic: the range of rowids spans
// more than a signed 64-bit number can hold.
quint64 distance(qint64 a, qint64 b) {
    return static_cast<quint64>(b) - static_cast<quint64>(a);
}
qint64 after(qint64 a, quint64 d) {
    return static_cast<qint64>(static_cast<quint64>(a) + d);
}

// One salvage, step by step: the damaged file's table and what its indexes and schema know, then, in one
// transaction of the new file, the people read through the table, those read from its leaf pages, the highest ID
// given out and the user's own objects.
class Salvage {
public:
    Salvage(const QString& from, const QString& to) : m_from(from), m_to(to) {}
    SalvageResult run();

private:
    // The damaged file opened and the columns of its table Data; false when it has no such table.
    bool openDamaged();
    // The IDs the indexes know of, to tell how many could not be read, and the highest ID ever given out.
    void readKnownIds();
    // The pages of every other table (and of the schema), which the read of the leaf pages leaves alone.
    void readOtherPages();
    // The new file, written in one transaction; on failure it is removed and the error thrown.
    void writeNewFile();
    // Every person that reads through the table's pages, stepping over the runs that do not.
    void readThroughTable(SQLite::Statement& read);
    // The first rowid after gapStart from which a read works again; none when nothing after it reads.
    std::optional<qint64> nextReadable(qint64 gapStart);
    // One person read column by column: every column that reads is kept, the others stay empty.
    void rescueRow(qint64 id);
    // The people below a broken interior page, read from the leaf pages themselves.
    void readLeafPages();
    // New people never get the ID of someone who was lost (a referral might still point at it).
    void keepHighestId(SQLite::Database& dst);
    // Whether a read from rowid r onward gets past its first step.
    bool readsFrom(qint64 r);
    // values holds each of the program's columns the damaged table has, by the program's column.
    void store(qint64 id, const std::array<CellValue, kColumnCount>& values);
    void storeRead(SQLite::Statement& row);

    const QString m_from, m_to;
    SalvageResult m_result;
    std::optional<SQLite::Database> m_src;
    std::array<bool, kColumnCount> m_has{}; // which of the program's columns the damaged table has
    std::vector<int> m_fileColumns; // the program's column of each of the damaged table's columns, -1 for its own
    std::set<qint64> m_otherPages;  // pages of the file's other tables, for the read of the leaf pages
    std::string m_select = "SELECT rowid";
    std::set<qint64> m_known; // the IDs the indexes know of
    qint64 m_highestGiven = 0;
    std::set<qint64> m_saved;
    // While the new file is written:
    std::optional<DataConnection> m_target;
    PersonStatements* m_people = nullptr;
    SQLite::Statement* m_probe = nullptr;
};

SalvageResult Salvage::run() {
    if (!openDamaged())
        return m_result;
    readKnownIds();
    readOtherPages();
    writeNewFile();
    m_result.saved = static_cast<qint64>(m_saved.size());
    m_result.knownIds = static_cast<qint64>(m_known.size());
    for (qint64 id : m_known) {
        if (!m_saved.count(id))
            m_result.missing.insert(id);
    }
    m_result.lost = static_cast<qint64>(m_result.missing.size());
    return m_result;
}

bool Salvage::openDamaged() {
    try {
        m_src.emplace(nativePath(m_from), SQLite::OPEN_READONLY, 5000);
        // Lets a file that was cut short be read up to where it ends, and looks harder at every cell it reads.
        m_src->exec("PRAGMA writable_schema=ON");
        m_src->exec("PRAGMA cell_size_check=ON");
        SQLite::Statement info(*m_src, "SELECT name FROM pragma_table_info('Data')");
        while (info.executeStep()) {
            const int col = columnIndex(QString::fromStdString(info.getColumn(0).getString()));
            if (col >= 0)
                m_has[col] = true;
            m_fileColumns.push_back(col);
            m_result.tableFound = true;
        }
    } catch (const SQLite::Exception&) {
        m_result.tableFound = false;
    }
    if (!m_result.tableFound)
        return false;
    for (int i = 0; i < kColumnCount; ++i) {
        if (m_has[i] && i != static_cast<int>(Col::ID))
            m_select += std::string(", ") + dataColumns()[i].name;
    }
    m_select += " FROM Data NOT INDEXED WHERE rowid >= ? ORDER BY rowid";
    return true;
}

void Salvage::readKnownIds() {
    const bool byId = collectIds(*m_src, "SELECT ID FROM Data INDEXED BY ID", m_known);
    const bool byName = collectIds(*m_src, "SELECT ID FROM Data INDEXED BY PrimaryKey", m_known);
    m_result.knownComplete = byId || byName;
    try {
        SQLite::Statement seq(*m_src, "SELECT seq FROM sqlite_sequence WHERE name = 'Data' COLLATE NOCASE");
        if (seq.executeStep())
            m_highestGiven = seq.getColumn(0).getInt64();
    } catch (const SQLite::Exception&) {
        // No readable sequence: the IDs themselves tell.
    }
}

void Salvage::readOtherPages() {
    try {
        std::vector<std::string> others{"sqlite_schema"};
        SQLite::Statement tables(*m_src, "SELECT name FROM sqlite_schema WHERE type = 'table' AND name <> 'Data' "
                                         "COLLATE NOCASE");
        while (tables.executeStep())
            others.push_back(tables.getColumn(0).getString());
        SQLite::Statement pages(*m_src, "SELECT pageno FROM dbstat WHERE name = ?");
        for (const std::string& name : others) {
            try {
                pages.reset();
                pages.bind(1, name);
                while (pages.executeStep())
                    m_otherPages.insert(pages.getColumn(0).getInt64());
            } catch (const SQLite::Exception&) {
                // A broken table of the user's own: what was listed up to here is still left alone.
            }
        }
    } catch (const SQLite::Exception&) {
        // No list of tables: the rows' shape alone tells which pages are table Data's.
    }
}

void Salvage::writeNewFile() {
    createEmptyDataFile(m_to);
    try {
        DataConnection& dst = m_target.emplace(m_to);
        SQLite::Transaction tx(dst.db());
        PersonStatements people(dst, PersonStatements::Stamps::Off); // they keep the dates they had
        SQLite::Statement read(*m_src, m_select);
        SQLite::Statement probe(*m_src, "SELECT rowid FROM Data NOT INDEXED WHERE rowid >= ? ORDER BY rowid LIMIT 1");
        m_people = &people;
        m_probe = &probe;
        readThroughTable(read);
        // A broken interior page hides the sound pages below it from every read through the table.
        if (m_result.unreadableRuns > 0)
            readLeafPages();
        // What the user added to the file with another tool comes along, as far as it reads.
        m_result.notKept = copyUserObjects(*m_src, dst.db(), m_to);
        // And the program's own tables beside Data (when each person was added and changed).
        m_result.ownNotRead = copyProgramTables(*m_src, dst.db(), m_to, &m_result.ownRemade);
        keepHighestId(dst.db());
        tx.commit();
        m_people = nullptr;
        m_probe = nullptr;
    } catch (const std::exception& e) {
        m_people = nullptr;
        m_probe = nullptr;
        DataError error =
            toDataError(e, QStringLiteral("The people read from %1 could not be written to %2").arg(m_from, m_to));
        // What the disk said: out of room reads as such, whatever code SQLite gave the failed write.
        if (m_target && outOfRoom(error.sqliteCode(), sqlite3_system_errno(m_target->db().getHandle()), m_from))
            error = DataError(error.message(), SQLITE_FULL);
        m_target.reset();
        QFile::remove(m_to);
        throw error;
    }
}

void Salvage::readThroughTable(SQLite::Statement& read) {
    std::optional<qint64> next = std::numeric_limits<qint64>::min();
    std::optional<qint64> failedAt; // where the last read that got no further began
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
            ++m_result.unreadableRuns;
        }
        if (readsFrom(gapStart)) {
            // The table's pages lead to the row, but the row itself does not read whole (a long note whose chain
            // of overflow pages is broken, which a read of the rowid alone never follows): it is read column by
            // column, and what does not read stays empty.
            if (failedAt && *failedAt == gapStart && m_probe->hasRow()) {
                const qint64 id = m_probe->getColumn(0).getInt64();
                rescueRow(id);
                if (m_saved.count(id))
                    m_result.unreadableRuns -= 2; // both failed reads were this person, who is saved
                if (id == kMax)
                    break;
                next = id + 1;
                continue;
            }
            failedAt = gapStart;
            next = gapStart; // a fresh read from here gets at least one row further
            continue;
        }
        next = nextReadable(gapStart); // none: nothing after the damage reads through the table's pages
    }
}

std::optional<qint64> Salvage::nextReadable(qint64 gapStart) {
    // First the IDs the indexes know of, in order (a person on a sound page reads from their own ID), then, for
    // rows no index lists, steps that double up to the highest rowid there can be.
    std::optional<qint64> good;
    for (auto it = m_known.upper_bound(gapStart); it != m_known.end() && !good; ++it) {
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
    if (!good)
        return std::nullopt;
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
    return hi;
}

void Salvage::rescueRow(qint64 id) {
    std::array<CellValue, kColumnCount> values;
    bool cut = false;
    for (int i = 0; i < kColumnCount; ++i) {
        if (i == static_cast<int>(Col::ID) || !m_has[i])
            continue;
        try {
            SQLite::Statement one(*m_src, std::string("SELECT ") + dataColumns()[i].name +
                                              " FROM Data NOT INDEXED WHERE rowid = ?");
            one.bind(1, static_cast<int64_t>(id));
            if (one.executeStep())
                values[i] = cellOf(one.getColumn(0));
        } catch (const SQLite::Exception&) {
            cut = true; // this column of the person does not read
        }
    }
    const bool wasSaved = m_saved.count(id) > 0;
    store(id, values);
    if (cut && !wasSaved && m_saved.count(id))
        ++m_result.cut;
}

void Salvage::readLeafPages() {
    // People already saved are not read twice.
    readLeafRows(m_from, m_otherPages, [&](const LeafRow& row) {
        if (m_saved.count(row.rowid) || row.values.empty() || row.values.size() > m_fileColumns.size())
            return;
        std::array<CellValue, kColumnCount> values;
        for (size_t k = 0; k < row.values.size(); ++k) {
            if (m_fileColumns[k] >= 0)
                values[m_fileColumns[k]] = row.values[k];
        }
        store(row.rowid, values);
    });
}

void Salvage::keepHighestId(SQLite::Database& dst) {
    qint64 highestId =
        std::max({m_highestGiven, m_saved.empty() ? 0 : *m_saved.rbegin(), m_known.empty() ? 0 : *m_known.rbegin()});
    // An ID a removed person, an identity or a date stamp still names is never given to a new person: a put back
    // would otherwise take that person's identities and dates.
    for (const char* sql :
         {"SELECT max(ID) FROM RemovedPerson", "SELECT max(ID) FROM PersonUID", "SELECT max(ID) FROM PersonDates"}) {
        try {
            SQLite::Statement q(dst, sql);
            if (q.executeStep() && !q.getColumn(0).isNull())
                highestId = std::max<qint64>(highestId, q.getColumn(0).getInt64());
        } catch (const SQLite::Exception&) {
            // A table the repair could not bring back names no ID.
        }
    }
    SQLite::Statement seq(dst, "UPDATE sqlite_sequence SET seq = max(seq, ?) WHERE name = 'Data'");
    seq.bind(1, static_cast<int64_t>(highestId));
    if (seq.exec() == 0) {
        SQLite::Statement add(dst, "INSERT INTO sqlite_sequence (name, seq) VALUES ('Data', ?)");
        add.bind(1, static_cast<int64_t>(highestId));
        add.exec();
    }
}

bool Salvage::readsFrom(qint64 r) {
    try {
        m_probe->reset();
        m_probe->bind(1, static_cast<int64_t>(r));
        m_probe->executeStep();
        return true;
    } catch (const SQLite::Exception&) {
        return false;
    }
}

void Salvage::store(qint64 id, const std::array<CellValue, kColumnCount>& values) {
    // Every column is written: the ID as it was, null where the damaged table has no such column.
    PersonRecord person;
    person[Col::ID] = QVariant::fromValue<qint64>(id);
    for (int i = 0; i < kColumnCount; ++i) {
        if (i == static_cast<int>(Col::ID) || !m_has[i])
            continue;
        const CellValue& c = values[i];
        person.values[i] = dataColumns()[i].text ? cleanText(c, dataColumns()[i].size) : cleanNumber(c);
    }
    try {
        m_people->insert(kAllColumns, person);
        m_saved.insert(id);
    } catch (const DataError& e) {
        // A row that no cleaning makes storable is left out; it counts as not read. A disk that takes no more
        // stops the salvage.
        if (obstacleOf(e.sqliteCode(), sqlite3_system_errno(m_target->db().getHandle()), m_from) !=
            RepairResult::Obstacle::None)
            throw;
    }
}

void Salvage::storeRead(SQLite::Statement& row) {
    std::array<CellValue, kColumnCount> values;
    int at = 1;
    for (int i = 0; i < kColumnCount; ++i) {
        if (i != static_cast<int>(Col::ID) && m_has[i])
            values[i] = cellOf(row.getColumn(at++));
    }
    store(row.getColumn(0).getInt64(), values);
}

} // namespace

SalvageResult salvagePeople(const QString& from, const QString& to) {
    return Salvage(from, to).run();
}
