// SPDX-License-Identifier: GPL-3.0-or-later
#include "core/data_file/repair/user_objects.h"

#include "core/data_file/repair/repair_obstacles.h"
#include "core/db/schema.h"

#include <map>
#include <optional>
#include <vector>

#include <sqlite3.h>
#include <SQLiteCpp/Database.h>
#include <SQLiteCpp/Exception.h>
#include <SQLiteCpp/Statement.h>

#include <QRegularExpression>

namespace {

struct StoredObject {
    QString type, name, table, sql;
};

// A failure that is the disk's, not the object's, stops the copy.
void rethrowObstacle(const SQLite::Exception& e, SQLite::Database& to, const QString& toPath) {
    if (obstacleOf(e.getExtendedErrorCode(), sqlite3_system_errno(to.getHandle()), toPath) !=
        RepairResult::Obstacle::None)
        throw e;
}

void bindAs(SQLite::Statement& q, int at, const SQLite::Column& c) {
    if (c.isInteger())
        q.bind(at, static_cast<int64_t>(c.getInt64()));
    else if (c.isFloat())
        q.bind(at, c.getDouble());
    else if (c.isText())
        q.bind(at, std::string(static_cast<const char*>(c.getBlob()), static_cast<size_t>(c.getBytes())));
    else if (c.isBlob())
        q.bind(at, c.getBlob(), c.getBytes());
    else
        q.bind(at);
}

// Copies the rows of source (a table of from, as SQL text) that read into table name of to, by the columns both
// have, in the order of their rowids where source has them. False when not all of them came: a row that did not
// read or that the table refused, or a value in a column the table does not have.
bool copyRows(SQLite::Database& from, const std::string& source, SQLite::Database& to, const QString& toPath,
              const QString& name) {
    std::optional<SQLite::Statement> read;
    for (const char* order : {" ORDER BY rowid", ""}) {
        try {
            read.emplace(from, "SELECT * FROM " + source + order);
            break;
        } catch (const SQLite::Exception&) {
            // A table without rowids is read in its own order; one that does not read at all keeps nothing.
        }
    }
    if (!read)
        return false;
    // The columns of the new table that take a value (not those it computes itself), by name.
    std::map<QString, bool> takes;
    SQLite::Statement columns(to, "SELECT name, hidden FROM pragma_table_xinfo(?)");
    columns.bind(1, name.toStdString());
    while (columns.executeStep())
        takes[QString::fromStdString(columns.getColumn(0).getString()).toLower()] = columns.getColumn(1).getInt() == 0;
    std::vector<int> copied, dropped; // the columns of source copied, and those the table has no place for
    std::string names, values;
    for (int i = 0; i < read->getColumnCount(); ++i) {
        const QString column = QString::fromUtf8(read->getColumnName(i));
        const auto found = takes.find(column.toLower());
        if (found == takes.end()) {
            dropped.push_back(i);
        } else if (found->second) {
            names += (copied.empty() ? "" : ", ") + quotedIdentifier(column);
            values += copied.empty() ? "?" : ", ?";
            copied.push_back(i);
        }
    }
    std::optional<SQLite::Statement> write;
    if (!copied.empty())
        write.emplace(to, "INSERT INTO " + quotedIdentifier(name) + " (" + names + ") VALUES (" + values + ")");
    bool whole = true;
    try {
        while (read->executeStep()) {
            for (int i : dropped)
                whole = whole && read->getColumn(i).isNull();
            if (!write) {
                whole = false;
                continue;
            }
            write->tryReset(); // (reset() would throw again the failure of a row the table refused)
            for (size_t at = 0; at < copied.size(); ++at)
                bindAs(*write, static_cast<int>(at) + 1, read->getColumn(copied[at]));
            try {
                write->exec();
            } catch (const SQLite::Exception& e) {
                rethrowObstacle(e, to, toPath);
                whole = false; // a row the new table refuses
            }
        }
    } catch (const SQLite::Exception&) {
        whole = false; // the rest of the damaged table does not read (the writes fail inside the loop)
    }
    return whole;
}

bool copyRows(SQLite::Database& from, SQLite::Database& to, const QString& toPath, const QString& name) {
    return copyRows(from, quotedIdentifier(name), to, toPath, name);
}
} // namespace

bool isProgramObject(const QString& type, const QString& name) {
    if (name.startsWith(QStringLiteral("sqlite_"), Qt::CaseInsensitive))
        return true;
    if (type == QStringLiteral("table") && name.compare(QStringLiteral("Data"), Qt::CaseInsensitive) == 0)
        return true;
    for (const SchemaObject& o : schemaObjects()) {
        // A view another program put in place of one of the program's tables is not kept as the user's: the
        // table is made again in its place.
        const bool kind = o.table ? type == QStringLiteral("table") || type == QStringLiteral("view")
                                  : type == (o.view ? QStringLiteral("view") : QStringLiteral("index"));
        if (kind && name.compare(o.name, Qt::CaseInsensitive) == 0)
            return true;
    }
    return false;
}

bool createFromStatement(SQLite::Database& db, const QString& type, const QString& sql) {
    // Only the object's own kind of statement, and a virtual table (whose module may not be here) not at all.
    static const QRegularExpression kinds[] = {
        QRegularExpression(QStringLiteral("^\\s*CREATE\\s+(TEMP\\s+|TEMPORARY\\s+)?TABLE\\s"),
                           QRegularExpression::CaseInsensitiveOption),
        QRegularExpression(QStringLiteral("^\\s*CREATE\\s+(UNIQUE\\s+)?INDEX\\s"),
                           QRegularExpression::CaseInsensitiveOption),
        QRegularExpression(QStringLiteral("^\\s*CREATE\\s+(TEMP\\s+|TEMPORARY\\s+)?VIEW\\s"),
                           QRegularExpression::CaseInsensitiveOption),
        QRegularExpression(QStringLiteral("^\\s*CREATE\\s+(TEMP\\s+|TEMPORARY\\s+)?TRIGGER\\s"),
                           QRegularExpression::CaseInsensitiveOption),
    };
    const int kind = type == QStringLiteral("table")     ? 0
                     : type == QStringLiteral("index")   ? 1
                     : type == QStringLiteral("view")    ? 2
                     : type == QStringLiteral("trigger") ? 3
                                                         : -1;
    if (kind < 0 || !kinds[kind].match(sql).hasMatch())
        return false;
    // One statement only: whatever might follow it in the stored text is never run.
    const QByteArray text = sql.toUtf8();
    sqlite3_stmt* statement = nullptr;
    const char* tail = nullptr;
    const int rc =
        sqlite3_prepare_v2(db.getHandle(), text.constData(), static_cast<int>(text.size()), &statement, &tail);
    if (rc != SQLITE_OK) {
        sqlite3_finalize(statement);
        throw SQLite::Exception(db.getHandle(), rc);
    }
    if (!statement || (tail && !QByteArray(tail).trimmed().isEmpty() && QByteArray(tail).trimmed() != ";")) {
        sqlite3_finalize(statement);
        return false;
    }
    const int step = sqlite3_step(statement);
    sqlite3_finalize(statement);
    if (step != SQLITE_DONE)
        throw SQLite::Exception(db.getHandle(), step);
    return true;
}

QStringList copyUserObjects(SQLite::Database& from, SQLite::Database& to, const QString& toPath) {
    QStringList notKept;
    std::vector<StoredObject> objects;
    try {
        SQLite::Statement q(from, "SELECT type, name, tbl_name, sql FROM sqlite_schema WHERE sql IS NOT NULL "
                                  "ORDER BY rowid");
        while (q.executeStep()) {
            StoredObject o{
                QString::fromStdString(q.getColumn(0).getString()), QString::fromStdString(q.getColumn(1).getString()),
                QString::fromStdString(q.getColumn(2).getString()), QString::fromStdString(q.getColumn(3).getString())};
            if (!isProgramObject(o.type, o.name))
                objects.push_back(o);
        }
    } catch (const SQLite::Exception&) {
        // The schema does not read: there is nothing to tell the user's objects by.
    }
    QStringList virtualTables;
    for (const StoredObject& o : objects) {
        if (o.type == QStringLiteral("table") &&
            o.sql.contains(QRegularExpression(QStringLiteral("^\\s*CREATE\\s+VIRTUAL\\s"),
                                              QRegularExpression::CaseInsensitiveOption)))
            virtualTables << o.name;
    }
    QStringList made; // the tables made, whose rows are then copied
    for (const QString& type :
         {QStringLiteral("table"), QStringLiteral("index"), QStringLiteral("view"), QStringLiteral("trigger")}) {
        for (const StoredObject& o : objects) {
            if (o.type != type)
                continue;
            // A virtual table keeps its rows in tables of its own (name_...), which go with it.
            bool ofVirtual = false;
            for (const QString& v : virtualTables)
                ofVirtual = ofVirtual || o.name == v || o.name.startsWith(v + QLatin1Char('_')) ||
                            o.table.compare(v, Qt::CaseInsensitive) == 0;
            if (ofVirtual) {
                if (virtualTables.contains(o.name))
                    notKept << o.name;
                continue;
            }
            try {
                if (!createFromStatement(to, o.type, o.sql)) {
                    notKept << o.name;
                    continue;
                }
            } catch (const SQLite::Exception& e) {
                rethrowObstacle(e, to, toPath);
                notKept << o.name;
                continue;
            }
            if (type == QStringLiteral("table")) {
                if (!copyRows(from, to, toPath, o.name))
                    notKept << o.name;
                made << o.name;
            }
        }
    }
    // New rows of a table with AUTOINCREMENT never get a number that was given out before.
    try {
        SQLite::Statement seq(from, "SELECT name, seq FROM sqlite_sequence");
        SQLite::Statement raise(to, "UPDATE sqlite_sequence SET seq = max(seq, ?) WHERE name = ?");
        SQLite::Statement add(to, "INSERT INTO sqlite_sequence (name, seq) SELECT ?2, ?1 WHERE NOT EXISTS "
                                  "(SELECT 1 FROM sqlite_sequence WHERE name = ?2)");
        while (seq.executeStep()) {
            const QString name = QString::fromStdString(seq.getColumn(0).getString());
            if (!made.contains(name))
                continue;
            for (SQLite::Statement* q : {&raise, &add}) {
                q->reset();
                q->bind(1, static_cast<int64_t>(seq.getColumn(1).getInt64()));
                q->bind(2, name.toStdString());
                q->exec();
            }
        }
    } catch (const SQLite::Exception& e) {
        rethrowObstacle(e, to, toPath);
        // No readable sequence (or none in the new file): the rows themselves tell.
    }
    notKept.removeDuplicates();
    return notKept;
}

QStringList copyProgramTables(SQLite::Database& from, SQLite::Database& to, const QString& toPath,
                              QStringList* remade) {
    QStringList notKept;
    SchemaShape shape;
    try {
        shape = readSchemaShape(from);
    } catch (const SQLite::Exception&) {
        return notKept; // the schema does not read: there is nothing to tell the tables by
    }
    for (const SchemaObject& o : schemaObjects()) {
        const bool misshapen = o.table && shape.misshapen.count(o.name.toLower()) > 0;
        if (misshapen && remade)
            *remade << o.name;
        // A view in a table's place holds no rows of its own.
        if (o.table && (shape.has(o) || misshapen) && !shape.views.count(o.name.toLower()) &&
            !copyRows(from, to, toPath, o.name))
            notKept << o.name;
    }
    return notKept;
}

bool remakeProgramTable(SQLite::Database& db, const SchemaObject& o, const QString& path) {
    std::string type, spelt;
    {
        SQLite::Statement find(db, "SELECT type, name FROM sqlite_schema WHERE type IN ('table', 'view') AND name = ? "
                                   "COLLATE NOCASE");
        find.bind(1, o.name.toStdString());
        if (find.executeStep()) {
            type = find.getColumn(0).getString();
            spelt = find.getColumn(1).getString();
        }
    }
    bool whole = true;
    bool kept = false;
    db.exec("DROP TABLE IF EXISTS temp.zindo_remade");
    if (type == "table") {
        // Its rows wait in a table of the connection's own while the table is made again.
        for (const char* order : {" ORDER BY rowid", ""}) {
            try {
                db.exec("CREATE TEMP TABLE zindo_remade AS SELECT * FROM main." +
                        quotedIdentifier(QString::fromStdString(spelt)) + order);
                kept = true;
                break;
            } catch (const SQLite::Exception& e) {
                rethrowObstacle(e, db, path);
            }
        }
        whole = kept;
    }
    // A view in its place holds no rows of its own: what it shows stays where it comes from.
    if (!type.empty())
        db.exec((type == "view" ? "DROP VIEW main." : "DROP TABLE main.") +
                quotedIdentifier(QString::fromStdString(spelt)));
    db.exec(o.statement.toStdString());
    if (kept) {
        whole = copyRows(db, "temp.zindo_remade", db, path, o.name);
        db.exec("DROP TABLE temp.zindo_remade");
    }
    return whole;
}
