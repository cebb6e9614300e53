// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <memory>
#include <optional>
#include <unordered_map>
#include <utility>
#include <vector>

#include <QHash>
#include <QString>

class DataConnection;
namespace SQLite {
class Statement;
}

// The identities (UIDs) people have in other address books, kept in the program's table PersonUID beside table
// Data: a person gets one the first time it leaves the program or arrives in it, and keeps it. A person may have
// several (an address book that gave it another one, matched later); the first it was given is its own, the one
// written out. A UID of a person deleted since points at nobody and is given to whoever next arrives with it.
class PersonUids {
public:
    // Makes the table when the file was made before it, so the connection must be writable. Throws DataError.
    explicit PersonUids(DataConnection& conn);
    ~PersonUids();

    // A new identity: "urn:uuid:" and a random UUID.
    static QString newUid();
    // A UID as a file gave it, made one line of printable characters: control characters (line breaks, NUL)
    // dropped and blanks trimmed, so that a value from a file can never break a card the program writes, and the
    // same file read twice gives the same identity.
    static QString fromFile(const QString& uid);

    // Every person's own identity, by ID (one read of the table).
    std::unordered_map<qint64, QString> own();
    // Every UID the program knows, with the person it was given to (one read of the table).
    QHash<QString, qint64> all();
    // The person a UID was given to (who may have been deleted since); nullopt when it is unknown.
    std::optional<qint64> personOf(const QString& uid);
    // Gives the UID to the person (taking it from anybody who had it). Throws DataError.
    void give(qint64 id, const QString& uid);
    // The same for many (person, UID) at once, with the same outcome as give() for each in turn; cheaper for the
    // table's index, which takes them in the order of the UIDs wherever no person gets two. Throws DataError.
    void giveAll(std::vector<std::pair<qint64, QString>> gives);
    // The person's own identity, given now when it has none.
    QString ensure(qint64 id);

private:
    SQLite::Statement& prepared(std::unique_ptr<SQLite::Statement>& slot, const char* sql);

    DataConnection& m_conn;
    std::unique_ptr<SQLite::Statement> m_find, m_give, m_ownOf;
};
