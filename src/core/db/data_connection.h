// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <deque>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include <QHash>
#include <QString>
#include <QVariant>

#include "core/db/data_error.h"

namespace SQLite {
class Database;
}

class LikePattern;

// The compiled Like pattern a connection used last.
struct LikeCache {
    bool ignoreAccents = false; // the keyword search's option, for the saved query ZindoIT
    QByteArray text;
    std::unique_ptr<LikePattern> pattern;
    std::vector<QChar> buffer; // the value being matched, decoded
    ~LikeCache();
};

// One connection to a data file. It registers what the program's queries need (the Like pattern match and the
// saved queries' parameters), and writes with journal mode DELETE and synchronous FULL, so a closed data file is
// one self-contained file and every stored person survives a crash.
class DataConnection {
public:
    enum class Mode { ReadWrite, ReadOnly, Create };

    // Throws DataError when the file cannot be opened.
    explicit DataConnection(const QString& path, Mode mode = Mode::ReadWrite);
    ~DataConnection();
    DataConnection(const DataConnection&) = delete;
    DataConnection& operator=(const DataConnection&) = delete;

    SQLite::Database& db() { return *m_db; }
    const QString& path() const { return m_path; }

    // The value a saved query reads for its parameter (ZindoIT's f); bound, never pasted into SQL text.
    void setParameter(const QString& name, const QVariant& value) { m_parameters[name] = value; }
    void clearParameters() { m_parameters.clear(); }
    // Whether the pattern match of the saved queries (zindo_like) ignores accents as well as letter case: the
    // keyword search's option, so that ZindoIT finds the people the keyword group holds.
    void setIgnoreAccents(bool on) { m_like->ignoreAccents = on; }
    bool ignoresAccents() const { return m_like->ignoreAccents; }

    // A number that changes whenever another connection has changed the file since this connection last looked
    // (this connection's own writes leave it alone). Throws DataError.
    qint64 dataVersion();

    // Gives back the memory of the file's pages this connection keeps but is not using; they are read from the
    // file again when next needed (the system keeps the file's recent pages in memory anyway).
    void releaseCache();

    // The IDs of table Data's rows written through this connection (added, changed or removed, whichever row set
    // or statement did it), so that a copy kept in memory can follow them; other connections' changes show in
    // dataVersion() instead. rowChanges() is a running count of such writes; rowsChangedSince(n) gives the IDs
    // written since the count stood at n (an ID may repeat), or nullopt when those are no longer all kept.
    qint64 rowChanges() const { return m_changes.first + static_cast<qint64>(m_changes.ids.size()); }
    std::optional<std::vector<qint64>> rowsChangedSince(qint64 n) const;

    struct ChangeLog {
        std::deque<qint64> ids;
        qint64 first = 0; // the running count of ids.front()
    };

private:
    QString m_path;
    // The functions and the hook registered on m_db point at these, so m_db is closed first.
    QHash<QString, QVariant> m_parameters;
    std::unique_ptr<LikeCache> m_like;
    ChangeLog m_changes;
    std::unique_ptr<SQLite::Database> m_db;
};

// Runs a piece of SQL work and turns SQLite's exceptions into DataError with the given context.
DataError toDataError(const std::exception& e, const QString& context);
// What a failed write means, in the words a user knows, for SQLite's result code ("the disk is full"); empty for a
// code without such words.
QString plainWords(int sqliteCode);
