// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <array>
#include <memory>
#include <string_view>
#include <unordered_map>
#include <vector>

#include <QString>
#include <QStringView>

#include "core/db/order_key.h"

class Collation;
class CollationKeys;
class DataConnection;

// The columns the keyword search looks through, in this order: first name, last name, organization, city,
// state, ZIP code, business telephone, title and notes (the search window uses the first three and the
// telephone).
namespace Searched {
enum Column : int { FIRST_NAME, LAST_NAME, COMPANY, CITY, STATE, ZIP, PHONE, TITLE, NOTES };
inline constexpr int kCount = 9;
} // namespace Searched

// An in-memory copy of the searched columns of every person in one data file, read through one connection,
// so that a search is a scan of memory rather than of the file. Each person's nine texts lie one after the
// other in one buffer as stored and in a parallel buffer folded as the pattern match folds letter case, so a
// pattern's literal runs are found with a plain text search over all people at once; the pattern itself is then
// tested only on the people found. The copy keeps the order keys of last name, first name and organization in the
// order of the program's lists (Collation), so results come out in order without asking the file; it reads
// everything again when that order changes.
//
// It follows the file: changes through other connections (PRAGMA data_version) have it read everything again at
// the next catchUp(); rows written through its own connection (whichever row set wrote them) are read again one
// by one. Reading all of 32,767 people takes some tens of milliseconds, a person a few microseconds.
class PeopleIndex {
public:
    struct Person {
        qint64 id = 0;
        qint64 start = 0; // of its texts in the buffers
        // Column c lies at [start + at[c], start + at[c + 1] - 1): the texts are separated by one character.
        std::array<qint32, Searched::kCount + 1> at{};
        quint16 nulls = 0; // bit c: column c is null
        bool alive = true; // false once replaced by a newer copy or removed

        bool isNull(int column) const { return nulls & (1u << column); }
    };

    // The order keys of a copy, apart from the texts' places so that a scan of all people reads less memory.
    struct Keys {
        OrderKey last, first, company;
    };

    // What lies between a person's texts in the buffers.
    static constexpr char16_t kSeparator = u'\n';

    explicit PeopleIndex(std::shared_ptr<DataConnection> conn);
    ~PeopleIndex();
    PeopleIndex(const PeopleIndex&) = delete;
    PeopleIndex& operator=(const PeopleIndex&) = delete;

    const std::shared_ptr<DataConnection>& connection() const { return m_conn; }

    // Brings the copy up to date with the file. Throws DataError.
    void catchUp();
    // How many times everything was read (benchmarks and tests show that a search does not read it all).
    int fullReads() const { return m_fullReads; }
    // A number that changes whenever catchUp() took in a change, so that a list made from the copy can tell
    // whether it is still as the file stands.
    qint64 generation() const { return m_generation; }

    // Every copy ever made, replaced and removed ones included (alive says which count); in buffer order.
    const std::vector<Person>& people() const { return m_people; }
    const Keys& keys(int person) const { return m_keys[static_cast<size_t>(person)]; }
    int liveCount() const { return static_cast<int>(m_live.size()); }
    // The live copy of a person, -1 when the copy has nobody of that ID.
    int liveCopy(qint64 id) const {
        const auto it = m_live.find(id);
        return it == m_live.end() ? -1 : it->second;
    }
    QStringView text(const Person& p, int column) const {
        return QStringView(m_raw.data() + p.start + p.at[column], p.at[column + 1] - p.at[column] - 1);
    }
    std::u16string_view folded(const Person& p, int column) const {
        return std::u16string_view(m_folded.data() + p.start + p.at[column], p.at[column + 1] - p.at[column] - 1);
    }
    // All folded texts of all copies, for the search of a literal run.
    std::u16string_view foldedAll() const { return m_folded; }
    // The copy whose texts hold this offset of the buffers.
    int personAt(qint64 offset) const;

    // The texts with accents and letter case folded away as well (foldAccentsAndCase, then likeFold), for the
    // keyword search that ignores accents: made when first asked for, then kept current like the others. The
    // texts of one person lie as in the buffers above, with offsets of their own (the folding may change a
    // text's length).
    void makePlain();
    std::u16string_view plainAll() const { return m_plain; }
    std::u16string_view plain(int person, int column) const {
        const Plain& p = m_plainOf[static_cast<size_t>(person)];
        return std::u16string_view(m_plain.data() + p.start + p.at[column], p.at[column + 1] - p.at[column] - 1);
    }
    qint64 plainEnd(int person) const {
        const Plain& p = m_plainOf[static_cast<size_t>(person)];
        return p.start + p.at[Searched::kCount];
    }
    int personAtPlain(qint64 offset) const;
    // The live copies in person order (last name, then ID), and in the search window's order (last
    // name, first name, organization, then ID); made when first asked for after a change.
    const std::vector<int>& personOrder();
    const std::vector<int>& finderOrder();

private:
    void readAll();
    void readAgain(const std::vector<qint64>& ids);
    // Appends a copy of the row the statement stands on.
    void append(sqlite3_stmt* row, CollationKeys& keys);
    void remove(qint64 id);
    // Drops the replaced copies once they take more room than the live ones.
    void compact();
    // A new copy into the kept orders, a replaced one out of them.
    void placeInOrders(int person);
    void dropFromOrders(int person);

    std::shared_ptr<DataConnection> m_conn;
    std::vector<Person> m_people;
    std::vector<Keys> m_keys;               // in step with m_people
    std::u16string m_raw;                   // as stored (UTF-16 code units)
    std::u16string m_folded;                // the same, folded
    std::unordered_map<qint64, int> m_live; // ID -> its live copy
    struct Plain {
        qint64 start = 0;
        std::array<qint32, Searched::kCount + 1> at{};
    };
    void appendPlain(int person);
    bool m_plainMade = false;
    std::u16string m_plain;       // accents and case folded away; empty until makePlain()
    std::vector<Plain> m_plainOf; // in step with m_people once made
    qint64 m_deadChars = 0;
    bool m_read = false;
    qint64 m_version = 0;
    qint64 m_changes = 0; // the connection's rowChanges() taken in
    int m_fullReads = 0;
    qint64 m_generation = 0;
    // The order of the keys, and which of the program's orders it was when they were made.
    const Collation* m_collation = nullptr;
    int m_collationGeneration = -1;
    std::vector<int> m_personOrder, m_finderOrder;
    bool m_personOrderValid = false, m_finderOrderValid = false;
};

// Negative, zero or positive as the person order puts copy a before, level with or after copy b.
int comparePersonOrder(const PeopleIndex& index, int a, int b);
