// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <unordered_map>
#include <vector>

#include <QString>
#include <QVariant>

#include "core/db/person_record.h"

class DataConnection;
namespace SQLite {
class Statement;
}

// A set of columns of table Data, one bit per column in column order.
using ColumnMask = std::uint32_t;
static_assert(kColumnCount <= 32);
constexpr ColumnMask columnBit(Col c) {
    return ColumnMask{1} << static_cast<int>(c);
}
inline constexpr ColumnMask kAllColumns = (ColumnMask{1} << kColumnCount) - 1;

// A number column (ID, REFERRED) takes whole numbers, and an empty text there means none: nullopt for a null or
// empty value. ok is false for a value that is not a whole number.
std::optional<qint64> numberValue(const QVariant& v, bool* ok);

// The reads and writes of people in table Data through one connection. Each statement is prepared the first time
// it is needed and kept, one for each set of columns written, so stepping and saving cost no SQL compilation.
// Values are bound as their column stores them: a text column takes the value's text (a null as null); a number
// column a whole number as numberValue() reads it, and refuses anything else with a DataError in plain words.
// Every failure throws DataError that names the file.
//
// Each person added or changed through it is stamped in table PersonDates (made when missing) with the time, in
// the same transaction as the write itself, so the stamp costs no extra write to the disk. A repair, which
// carries people over from one file to another, writes without stamps. An import, which writes many people in
// one transaction, gathers the stamps and has them written at once (writeStamps) before it commits.
class PersonStatements {
public:
    enum class Stamps { On, Off, Gathered };
    // The connection must outlive this.
    explicit PersonStatements(DataConnection& conn, Stamps stamps = Stamps::On);
    ~PersonStatements();
    PersonStatements(const PersonStatements&) = delete;
    PersonStatements& operator=(const PersonStatements&) = delete;

    // The person with this ID as stored; nullopt when there is none.
    std::optional<PersonRecord> read(qint64 id);
    // Writes the given columns of values to the person with this ID; false when there is no such person.
    bool update(qint64 id, ColumnMask columns, const PersonRecord& values);
    // Adds a person with the given columns of values set (the others take their defaults) and returns its ID: the
    // ID given when the ID column is among them, otherwise the one the database gives.
    qint64 insert(ColumnMask columns, const PersonRecord& values);
    // The same for values that are UTF-8 text already, as an import reads them: texts[c] for each text column in
    // the mask, referred for REFERRED and id for ID (nullopt stores null, and the database then gives the ID). The
    // texts are bound as they are, without a copy.
    qint64 insertTexts(ColumnMask columns, const std::array<std::string, kColumnCount>& texts,
                       std::optional<qint64> referred = std::nullopt, std::optional<qint64> id = std::nullopt);
    // One person for insertMany(): its texts as insertTexts() takes them, its referrer and its ID.
    struct TextRow {
        const std::array<std::string, kColumnCount>* texts = nullptr;
        std::optional<qint64> referred;
        qint64 id = 0;
    };
    // Adds the people in order, all with the same columns (ID among them), as insertTexts() would one by one, a few
    // hundred to a statement. When the file refuses one (DataError), none of them is stored.
    void insertMany(ColumnMask columns, std::span<const TextRow> rows);
    // With Stamps::Gathered: stamps every person added or changed since the last call, in two statements (the
    // same stamps, in the same transaction, as each write would have made). Throws DataError.
    void writeStamps();
    void remove(qint64 id);
    // The IDs of the people whose column matches the Like pattern, in no particular order.
    std::vector<qint64> matching(Col column, const QString& likePattern);
    // Sorted IDs of people in the file now, enough to tell which of ids are still there: those of them for a few
    // IDs, every ID in the file for many (one pass over the table is then cheaper than a look-up each).
    std::vector<qint64> present(const std::vector<qint64>& ids);

    // The data version of the file as this connection last saw it (at its last statement): it changes with every
    // change of the file, through this connection or any other. Reading it costs no file access.
    unsigned int fileVersion();
    // Has the connection look at the file as it stands now (one small statement), so that fileVersion() is current.
    void lookAtFile();

private:
    using Slot = std::unique_ptr<SQLite::Statement>;
    SQLite::Statement& prepared(Slot& slot, const QString& sql);
    QString context(const char* what) const;
    // Runs write (which returns the ID written, 0 for none) and stamps that person, both or neither.
    qint64 stamped(bool added, const std::function<qint64()>& write);
    // Makes table PersonDates when the file was made before it.
    void prepareDates();
    // The stamp's statement; false (nothing stamped) where a table of that name the user made keeps no dates.
    bool runStamp(Slot& slot, const QString& sql, const std::function<void(SQLite::Statement&)>& bind);
    qint64 insertTextsUnstamped(ColumnMask columns, const std::array<std::string, kColumnCount>& texts,
                                std::optional<qint64> referred, std::optional<qint64> id);
    // Binds one person's columns from parameter index on; returns the next parameter.
    static int bindTexts(SQLite::Statement& q, int index, ColumnMask columns,
                         const std::array<std::string, kColumnCount>& texts, std::optional<qint64> referred,
                         std::optional<qint64> id);

    DataConnection& m_conn;
    Stamps m_stamps;
    bool m_datesReady = false;
    Slot m_stampAdded;
    Slot m_stampChanged;
    Slot m_select;
    Slot m_exists;
    Slot m_allIds;
    Slot m_dataVersion;
    Slot m_delete;
    Slot m_gatheredAdded;
    Slot m_gatheredChanged;
    std::vector<qint64> m_added, m_changed; // the IDs gathered, in the order written
    std::unordered_map<ColumnMask, Slot> m_updates;
    std::unordered_map<ColumnMask, Slot> m_inserts;
    std::unordered_map<ColumnMask, Slot> m_insertsMany; // with as many rows as a statement takes
    std::unordered_map<int, Slot> m_finds;
};
