// SPDX-License-Identifier: GPL-3.0-or-later
#include "core/interchange/person_uids.h"

#include "core/db/data_connection.h"
#include "core/db/schema.h"

#include <SQLiteCpp/Database.h>
#include <SQLiteCpp/Statement.h>

#include <algorithm>

#include <QUuid>

namespace {
// Ties UIDs to person IDs in one table, over a connection the caller owns. The order of the rows
// has a meaning: own() and ensure() take a person's lowest rowid as its own identity, so new rows
// must go in as they were given. Single lookups and gives reuse statements held by the object,
// while own(), all() and giveAll() prepare theirs for the call. No method begins a transaction, so
// inside one of the caller's, what is given lasts or vanishes with it.
constexpr const char* kGive = "INSERT INTO PersonUID (UID, ID) VALUES (?1, ?2) ON CONFLICT (UID) DO UPDATE SET ID = ?2";
}

PersonUids::PersonUids(DataConnection& conn) : m_conn(conn) {
    try {
        m_conn.db().exec(kPersonUidTable);
    } catch (const std::exception& e) {
        throw toDataError(e, QStringLiteral("The identities of the people could not be kept in %1").arg(conn.path()));
    }
}

// Defined here because the header just declares SQLite::Statement, and unique_ptr needs the full
// type to delete it.
PersonUids::~PersonUids() = default;

// The text in sql counts at the first call for a slot and is ignored later, so a slot must stay
// with one query. The reference returned belongs to the slot.
SQLite::Statement& PersonUids::prepared(std::unique_ptr<SQLite::Statement>& slot, const char* sql) {
    if (!slot)
        slot = std::make_unique<SQLite::Statement>(m_conn.db(), sql);
    // An earlier use may have ended in an exception halfway through; SQLite refuses new bindings
    // on a statement that is still running.
    slot->reset();
    slot->clearBindings();
    return *slot;
}

// The nine characters of the prefix and the 36 of a UUID without braces make 45.
QString PersonUids::newUid() {
    return QStringLiteral("urn:uuid:") + QUuid::createUuid().toString(QUuid::WithoutBraces);
}

// Trimming comes after the control characters are gone, so blanks that stood behind them go too: "
// u1 " followed by a line break gives "u1". A tab inside is dropped, not replaced. A value of
// blanks and control characters alone gives an empty text.
QString PersonUids::fromFile(const QString& uid) {
    QString line;
    line.reserve(uid.size());
    for (QChar c : uid) {
        if (c.unicode() >= 0x20 && c.unicode() != 0x7F && c.category() != QChar::Other_Control &&
            c.category() != QChar::Separator_Line && c.category() != QChar::Separator_Paragraph)
            line.append(c);
    }
    return line.trimmed();
}

std::unordered_map<qint64, QString> PersonUids::own() {
    std::unordered_map<qint64, QString> ids;
    try {
        // The first a person was given is its own: rows in the order they were added, the first one wins.
        SQLite::Statement q(m_conn.db(), "SELECT ID, UID FROM PersonUID ORDER BY rowid");
        // emplace() leaves a key that is already there alone: the rows (5, a) and (5, b) give 5
        // the identity a.
        while (q.executeStep())
            ids.emplace(q.getColumn(0).getInt64(), QString::fromStdString(q.getColumn(1).getString()));
    } catch (const std::exception& e) {
        throw toDataError(e,
                          QStringLiteral("The identities of the people could not be read from %1").arg(m_conn.path()));
    }
    return ids;
}

QHash<QString, qint64> PersonUids::all() {
    QHash<QString, qint64> uids;
    try {
        SQLite::Statement q(m_conn.db(), "SELECT UID, ID FROM PersonUID");
        while (q.executeStep()) {
            // Whole, as the table holds it: a UID may hold a NUL that another program wrote.
            const SQLite::Column uid = q.getColumn(0);
            // Fetched before the call below, because the order in which arguments are evaluated is
            // open and the byte count should be that of the text.
            const char* text = uid.getText("");
            uids.insert(QString::fromUtf8(text, uid.getBytes()), q.getColumn(1).getInt64());
        }
    } catch (const std::exception& e) {
        throw toDataError(e,
                          QStringLiteral("The identities of the people could not be read from %1").arg(m_conn.path()));
    }
    return uids;
}

std::optional<qint64> PersonUids::personOf(const QString& uid) {
    try {
        SQLite::Statement& q = prepared(m_find, "SELECT ID FROM PersonUID WHERE UID = ?");
        q.bind(1, uid.toStdString());
        std::optional<qint64> id;
        if (q.executeStep())
            id = q.getColumn(0).getInt64();
        // Ends the read now; otherwise the kept statement would stay open on its row until the
        // next lookup.
        q.reset();
        return id;
    } catch (const std::exception& e) {
        throw toDataError(e,
                          QStringLiteral("The identities of the people could not be read from %1").arg(m_conn.path()));
    }
}

void PersonUids::give(qint64 id, const QString& uid) {
    try {
        SQLite::Statement& q = prepared(m_give, kGive);
        // The second parameter stands twice in kGive but is bound once, by its number.
        q.bind(1, uid.toStdString());
        q.bind(2, static_cast<int64_t>(id));
        q.exec();
    } catch (const std::exception& e) {
        throw toDataError(e, QStringLiteral("The identity of a person could not be kept in %1").arg(m_conn.path()));
    }
}

void PersonUids::giveAll(std::vector<std::pair<qint64, QString>> gives) {
    // As the table keeps them: UTF-8, which its index orders byte by byte.
    std::vector<std::pair<qint64, std::string>> list;
    list.reserve(gives.size());
    std::vector<qint64> ids;
    ids.reserve(gives.size());
    for (auto& [id, uid] : gives) {
        ids.push_back(id);
        list.emplace_back(id, uid.toStdString());
    }
    // Sorted to bring repeated IDs side by side. This is a list apart, since sorting the pairs
    // themselves would lose the order given.
    std::sort(ids.begin(), ids.end());
    // For (3, u9) and (4, u1) the IDs differ and u1 may go in first. For (3, u9) and (3, u1) the
    // order stays, so that u9 gets the lower rowid and remains the own UID of person 3.
    const bool distinct = std::adjacent_find(ids.begin(), ids.end()) == ids.end();
    // A person's own UID is the first it was given: where one gets several, they go in the order given. A UID given
    // twice goes to the last person given it, as it would one by one: the sort keeps their order.
    if (distinct)
        std::stable_sort(list.begin(), list.end(), [](const auto& a, const auto& b) { return a.second < b.second; });
    try {
        // Many rows a statement, in the order given, which SQLite takes in turn as it would one by one.
        constexpr size_t kRowsAStatement = 256;
        // Two rows give "VALUES (?, ?), (?, ?)". Here excluded.ID takes the ID of whichever row
        // met the conflict, which one numbered parameter could not do for many rows.
        auto giving = [](size_t rows) {
            std::string sql = "INSERT INTO PersonUID (UID, ID) VALUES (?, ?)";
            for (size_t r = 1; r < rows; ++r)
                sql += ", (?, ?)";
            return sql + " ON CONFLICT (UID) DO UPDATE SET ID = excluded.ID";
        };
        // Serves each full batch, while a shorter last one gets a statement of its own: 600 rows
        // go as 256, 256 and 88, with two statements prepared.
        std::unique_ptr<SQLite::Statement> many;
        for (size_t at = 0; at < list.size(); at += kRowsAStatement) {
            const size_t rows = std::min(kRowsAStatement, list.size() - at);
            std::unique_ptr<SQLite::Statement> rest;
            if (rows == kRowsAStatement && !many)
                many = std::make_unique<SQLite::Statement>(m_conn.db(), giving(rows));
            else if (rows < kRowsAStatement)
                rest = std::make_unique<SQLite::Statement>(m_conn.db(), giving(rows));
            SQLite::Statement& q = rest ? *rest : *many;
            for (size_t r = 0; r < rows; ++r) {
                // Parameters count from 1, so row 3 takes numbers 7 and 8. The text is not copied:
                // list must stay unchanged until exec() is done.
                q.bindNoCopy(int(2 * r + 1), list[at + r].second);
                q.bind(int(2 * r + 2), static_cast<int64_t>(list[at + r].first));
            }
            q.exec();
            // Needed before the next full batch can bind to the same statement.
            q.reset();
        }
    } catch (const std::exception& e) {
        throw toDataError(e, QStringLiteral("The identity of a person could not be kept in %1").arg(m_conn.path()));
    }
}

QString PersonUids::ensure(qint64 id) {
    try {
        SQLite::Statement& q = prepared(m_ownOf, "SELECT UID FROM PersonUID WHERE ID = ? ORDER BY rowid LIMIT 1");
        q.bind(1, static_cast<int64_t>(id));
        if (q.executeStep()) {
            const QString uid = QString::fromStdString(q.getColumn(0).getString());
            q.reset();
            return uid;
        }
    } catch (const std::exception& e) {
        throw toDataError(e,
                          QStringLiteral("The identities of the people could not be read from %1").arg(m_conn.path()));
    }
    // Stands outside the try block, so that an error from give() keeps its own message instead of
    // the one about reading.
    const QString uid = newUid();
    give(id, uid);
    return uid;
}
