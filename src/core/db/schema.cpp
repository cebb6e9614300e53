// SPDX-License-Identifier: GPL-3.0-or-later
#include "core/db/schema.h"

#include "core/db/data_connection.h"
#include "core/db/person_record.h"

#include <cerrno>
#include <map>
#include <vector>

#include <unistd.h>

#include <sqlite3.h>
#include <SQLiteCpp/Database.h>
#include <SQLiteCpp/Statement.h>
#include <SQLiteCpp/Transaction.h>

#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>

// Lays down the SQL layout of a data file, judges how far an existing file has it, and creates an
// empty file with it. The statements built here are the one source: schemaObjects() parses their
// text into a list of objects, declaredShapes() runs those for the program's own tables in a
// database in memory, and readSchemaShape() holds a file against both. createEmptyDataFile() runs
// the whole list in order, so a statement must come after the table it refers to. A change of
// wording here also has to keep fitting the pattern in schemaObjects().
QStringList schemaStatements() {
    QStringList columns;
    for (const ColumnInfo& c : dataColumns()) {
        const QString name = QLatin1String(c.name);
        if (name == QLatin1String("ID"))
            columns << QStringLiteral("ID INTEGER PRIMARY KEY AUTOINCREMENT");
        else if (name == QLatin1String("REFERRED"))
            columns << QStringLiteral("REFERRED INTEGER");
        else if (c.size > 0)
            columns << QStringLiteral("%1 TEXT CHECK (length(%1) <= %2)").arg(name).arg(c.size);
        else
            columns << name + QStringLiteral(" TEXT");
    }
    // The terms are joined with OR below, so one matching column is enough for a person to be in
    // ZindoIT. Each reads the parameter "f" when the view runs, so a connection that queries the
    // view needs zindo_like and zindo_param.
    QStringList likeTerms;
    for (const char* c : {"FIRST_NAME", "LAST_NAME", "COMPANY", "CITY", "STATE", "ZIP", "PHONE", "TITLE", "NOTES"})
        likeTerms << QStringLiteral("zindo_like(Data.%1, zindo_param('f'))").arg(QLatin1String(c));

    // Table Data has to stay first: the indexes need it, and createEmptyDataFile() reports its
    // second step of progress after the first statement.
    return {
        QStringLiteral("CREATE TABLE Data (\n  ") + columns.join(QStringLiteral(",\n  ")) + QStringLiteral("\n)"),
        QStringLiteral("CREATE UNIQUE INDEX PrimaryKey ON Data (LAST_NAME COLLATE NOCASE, ID)"),
        QStringLiteral("CREATE INDEX Company ON Data (COMPANY COLLATE NOCASE)"),
        QStringLiteral("CREATE INDEX First_Name ON Data (FIRST_NAME COLLATE NOCASE)"),
        QStringLiteral("CREATE INDEX ID ON Data (ID)"),
        QStringLiteral("CREATE INDEX LAST_NAME ON Data (LAST_NAME COLLATE NOCASE)"),
        QStringLiteral("CREATE INDEX PHONE ON Data (PHONE COLLATE NOCASE)"),
        QStringLiteral("CREATE INDEX CITY ON Data (CITY COLLATE NOCASE)"),
        QStringLiteral("CREATE INDEX STATE ON Data (STATE COLLATE NOCASE)"),
        QStringLiteral("CREATE INDEX ZIP ON Data (ZIP COLLATE NOCASE)"),
        QStringLiteral("CREATE VIEW REFER AS SELECT Data.ID, ") + QLatin1String(kReferName) +
            QStringLiteral(" AS Name FROM Data ORDER BY LAST_NAME COLLATE NOCASE, FIRST_NAME COLLATE NOCASE, ID"),
        QStringLiteral("CREATE VIEW ZindoIT AS SELECT Data.* FROM Data WHERE ") +
            likeTerms.join(QStringLiteral(" OR ")),
        QString::fromLatin1(kPersonDatesTable),
        QString::fromLatin1(kPersonUidTable),
        QString::fromLatin1(kRemovedPersonTable),
        QString::fromLatin1(kSyncStateTable),
        QString::fromLatin1(kSyncBookTable),
        QString::fromLatin1(kSyncKeptTable),
    };
}

// Gives words for a message about one of the program's own tables, whatever the letter case of its
// name. A name not known here comes back unchanged, so a new table without an entry shows up under
// its bare name.
QString ownTableContents(const QString& name) {
    if (name.compare(QStringLiteral("PersonUID"), Qt::CaseInsensitive) == 0)
        return QStringLiteral("the identities people were given for the exchange with other address books");
    if (name.compare(QStringLiteral("PersonDates"), Qt::CaseInsensitive) == 0)
        return QStringLiteral("the dates people were added and last changed");
    if (name.compare(QStringLiteral("RemovedPerson"), Qt::CaseInsensitive) == 0)
        return QStringLiteral("the removed people kept to be put back");
    if (name.compare(QStringLiteral("SyncState"), Qt::CaseInsensitive) == 0)
        return QStringLiteral("what the last sync with the address book server left");
    if (name.compare(QStringLiteral("SyncBook"), Qt::CaseInsensitive) == 0)
        return QStringLiteral("the address book server's mark of the last sync");
    if (name.compare(QStringLiteral("SyncKept"), Qt::CaseInsensitive) == 0)
        return QStringLiteral("what the address book server's cards hold that the people have no field for");
    return name;
}

// Parsed once, at the first call, and kept for the life of the program, so the reference stays
// valid.
const QList<SchemaObject>& schemaObjects() {
    static const QList<SchemaObject> objects = [] {
        // Table Data does not match, as its statement has no IF NOT EXISTS; SchemaShape keeps it
        // apart in hasTable. For "CREATE INDEX Company ON Data (COMPANY COLLATE NOCASE)" the
        // captures are INDEX, Company and COMPANY. Of an index over several columns only the first
        // is captured, so PrimaryKey gives LAST_NAME.
        static const QRegularExpression named(
            QStringLiteral("^CREATE (?:UNIQUE )?(INDEX|VIEW|TABLE IF NOT EXISTS) (\\w+) (?:ON Data \\((\\w+))?"));
        QList<SchemaObject> list;
        for (const QString& statement : schemaStatements()) {
            const QRegularExpressionMatch m = named.match(statement);
            // An object with neither the view nor the table mark is an index; the captured column
            // stays empty for views.
            if (m.hasMatch())
                list.append({m.captured(1) == QLatin1String("VIEW"), m.captured(2), statement, m.captured(3),
                             m.captured(1).startsWith(QLatin1String("TABLE"))});
        }
        return list;
    }();
    return objects;
}

// The names in columns are lower case, so the declared ones are lowered before the look-up.
// Columns the user added make no difference.
bool SchemaShape::hasAllColumns() const {
    for (const ColumnInfo& c : dataColumns())
        if (!columns.count(QString::fromLatin1(c.name).toLower()))
            return false;
    return true;
}

// The kind chooses the set to look in, so a view that bears the name of an expected index does not
// count as that index.
bool SchemaShape::has(const SchemaObject& o) const {
    return (o.table ? tables : o.view ? views : indexes).count(o.name.toLower()) > 0;
}

// One of the program's own tables that is missing does not make the file incomplete, but one that
// is there in an unfit shape does.
bool SchemaShape::complete() const {
    if (!hasTable || !hasAllColumns() || !misshapen.empty())
        return false;
    for (const SchemaObject& o : schemaObjects())
        if (!o.table && !has(o))
            return false;
    return true;
}

namespace {
// A table's shape as SQLite gives it: what it is (a table, a view...), its kind of storage and its columns, each
// with its declared type, constraint, default and place in the primary key.
struct ColumnShape {
    QString name; // lower case
    QString type; // upper case
    QString defaultValue;
    bool notNull = false;
    int keyPlace = 0; // 0: not in the primary key
};
struct TableShape {
    QString kind;
    bool withoutRowid = false;
    bool strict = false;
    std::vector<ColumnShape> columns;
    // Expects the name in lower case, as readTableShape() stores it. The pointer leads into
    // columns and holds only while that vector is unchanged.
    const ColumnShape* column(const QString& name) const {
        for (const ColumnShape& c : columns)
            if (c.name == name)
                return &c;
        return nullptr;
    }
};

// Returns a shape with an empty kind when the main database has nothing of that name. SQLite
// errors pass through to the caller.
TableShape readTableShape(SQLite::Database& db, const QString& name) {
    TableShape shape;
    // Limited to main, so that a temporary or attached table of the same name is not taken for the
    // file's.
    SQLite::Statement list(db, "SELECT type, wr, strict FROM pragma_table_list(?) WHERE schema = 'main'");
    list.bind(1, name.toStdString());
    if (!list.executeStep())
        return shape;
    shape.kind = QString::fromStdString(list.getColumn(0).getString());
    shape.withoutRowid = list.getColumn(1).getInt() != 0;
    shape.strict = list.getColumn(2).getInt() != 0;
    // table_xinfo also lists generated and hidden columns, which table_info leaves out. The word
    // notnull is quoted because it is a keyword of SQLite.
    SQLite::Statement columns(db, "SELECT name, type, \"notnull\", dflt_value, pk FROM pragma_table_xinfo(?) "
                                  "ORDER BY cid");
    columns.bind(1, name.toStdString());
    // The fields of ColumnShape are in another order than the columns of the query: the default
    // (3) comes before notnull (2). A column without a default gets an empty text.
    while (columns.executeStep())
        shape.columns.push_back({QString::fromStdString(columns.getColumn(0).getString()).toLower(),
                                 QString::fromStdString(columns.getColumn(1).getString()).toUpper(),
                                 QString::fromStdString(columns.getColumn(3).getString()),
                                 columns.getColumn(2).getInt() != 0, columns.getColumn(4).getInt()});
    return shape;
}

// The shape of each of the program's own tables as its statement makes it, read once from a database in memory.
const std::map<QString, TableShape>& declaredShapes() {
    static const std::map<QString, TableShape> shapes = [] {
        std::map<QString, TableShape> out;
        SQLite::Database db(":memory:", SQLite::OPEN_READWRITE | SQLite::OPEN_CREATE);
        for (const SchemaObject& o : schemaObjects()) {
            if (!o.table)
                continue;
            db.exec(o.statement.toStdString());
            // Keyed in lower case, as servesAsDeclared() looks it up.
            out[o.name.toLower()] = readTableShape(db, o.name);
        }
        return out;
    }();
    return shapes;
}

// The statement of table o as SQLite stores it: "CREATE TABLE name (...)", without IF NOT EXISTS.
QString storedStatement(const SchemaObject& o) {
    // The result is compared as exact text with the sql column of sqlite_schema, where SQLite
    // keeps the rest of the statement as it was written, spaces and line breaks included.
    return QString(o.statement).replace(QStringLiteral("CREATE TABLE IF NOT EXISTS "), QStringLiteral("CREATE TABLE "));
}

// Whether the program's own table o, made by another statement than its own, still serves: a table with rowids,
// every column of the statement as it makes it, the same primary key, and only columns of its own the program's
// writes can leave empty.
bool servesAsDeclared(SQLite::Database& db, const SchemaObject& o) {
    // at() throws for anything but one of the program's own tables, so o.table must be set.
    const TableShape& want = declaredShapes().at(o.name.toLower());
    TableShape have;
    try {
        have = readTableShape(db, o.name);
    } catch (const SQLite::Exception&) {
        return false; // its columns do not read (a view of a table that is gone)
    }
    // A view is turned away here even if its columns would fit, since its kind differs.
    if (have.kind != want.kind || have.withoutRowid != want.withoutRowid || have.strict != want.strict)
        return false;
    for (const ColumnShape& w : want.columns) {
        const ColumnShape* h = have.column(w.name);
        // Types are compared in upper case, so "text" equals "TEXT", but VARCHAR is another type
        // even though SQLite would store text in it the same way. Defaults are compared as the
        // text of their expression.
        if (!h || h->type != w.type || h->notNull != w.notNull || h->defaultValue != w.defaultValue ||
            h->keyPlace != w.keyPlace)
            return false;
    }
    // The program's inserts do not name a column they do not know. An extra "note TEXT" therefore
    // does no harm, and neither does "note TEXT NOT NULL DEFAULT 'x'", but "note TEXT NOT NULL"
    // would make each insert fail. An extra column in the primary key would change which rows
    // count as the same.
    for (const ColumnShape& h : have.columns)
        if (!want.column(h.name) && (h.keyPlace != 0 || (h.notNull && h.defaultValue.isEmpty())))
            return false;
    return true;
}
} // namespace

// Only reads. Names go into the shape in lower case, which has() and hasAllColumns() rely on.
SchemaShape readSchemaShape(SQLite::Database& db) {
    SchemaShape shape;
    // Gives no rows when there is no Data, and columns then stays empty.
    SQLite::Statement info(db, "SELECT name FROM pragma_table_info('Data')");
    while (info.executeStep())
        shape.columns.insert(QString::fromStdString(info.getColumn(0).getString()).toLower());
    // Views and tables are taken from the whole file, indexes only where they belong to Data.
    SQLite::Statement objects(db, "SELECT type, name, sql FROM sqlite_schema WHERE type IN ('view', 'table') OR "
                                  "tbl_name = 'Data' COLLATE NOCASE");
    std::map<QString, std::pair<std::string, QString>> programTables; // by name: what the file has there
    // Looking up the key makes an empty entry for each of the program's own tables. An entry whose
    // type is still empty after the loop below means the file has nothing of that name.
    for (const SchemaObject& o : schemaObjects())
        if (o.table)
            programTables[o.name.toLower()];
    while (objects.executeStep()) {
        const std::string type = objects.getColumn(0).getString();
        const QString name = QString::fromStdString(objects.getColumn(1).getString()).toLower();
        // Noted whatever its type is, so that a view under the name of one of these tables is
        // found out below.
        if (const auto own = programTables.find(name); own != programTables.end())
            own->second = {type, QString::fromStdString(objects.getColumn(2).getString())};
        // Data itself is told by hasTable and is not put among tables.
        if (type == "table" && name == QLatin1String("data"))
            shape.hasTable = true;
        else if (type == "table")
            shape.tables.insert(name);
        else if (type == "index")
            shape.indexes.insert(name);
        else if (type == "view")
            shape.views.insert(name);
    }
    // The program's own tables: as their statements make them (the text compared, which costs nothing), or else
    // looked at column by column.
    for (const SchemaObject& o : schemaObjects()) {
        if (!o.table)
            continue;
        const auto& [type, sql] = programTables.at(o.name.toLower());
        // A missing table is no misshapen one. Text that differs in as little as a space is not
        // refused yet; it goes on to the comparison by columns.
        if (type.empty() || (type == "table" && sql == storedStatement(o)))
            continue;
        if (type != "table" || !servesAsDeclared(db, o))
            shape.misshapen.insert(o.name.toLower());
    }
    return shape;
}

// Builds the file under a temporary name and renames it once it is whole, so a failure leaves no
// half-made file at path. The function progress may be empty; otherwise it gets 25, 30 and 35.
// Failures come out as DataError.
void createEmptyDataFile(const QString& path, const std::function<void(int)>& progress) {
    auto report = [&](int n) {
        if (progress)
            progress(n);
    };
    // The temporary file lies in the same folder, so the rename does not have to carry it to
    // another disk.
    const QString temp = path + QStringLiteral(".new");
    // A file left there by an earlier attempt would otherwise get in the way of a fresh start.
    QFile::remove(temp);
    try {
        {
            // The block around the connection closes it before the rename. The transaction is
            // declared after the connection and so ends first: if a statement throws, it rolls
            // back while the connection is still open.
            DataConnection conn(temp, DataConnection::Mode::Create);
            report(25);
            SQLite::Transaction tx(conn.db());
            const QStringList statements = schemaStatements();
            for (int i = 0; i < statements.size(); ++i) {
                conn.db().exec(statements[i].toStdString());
                if (i == 0)
                    report(30);
            }
            report(35);
            tx.commit();
        }
        // rename() refuses to replace an existing file; the caller has cleared the way.
        if (!QFile::rename(temp, path))
            throw DataError(QStringLiteral("The new data file could not be given the name %1").arg(path));
    } catch (const std::exception& e) {
        // Also reached when the rename failed, with the temporary file complete; it is removed
        // then too.
        QFile::remove(temp);
        // A folder that cannot be written is said as such, not as a file of a name the user never chose that
        // could not be opened.
        const QString folder = QFileInfo(path).absolutePath();
        // Asked only after a failure, to find the words for it. The folder's name is encoded as
        // the file system expects it.
        if (::access(QFile::encodeName(folder).constData(), W_OK) != 0) {
            // errno has to be read before another call can change it.
            const bool readOnlyDisk = errno == EROFS;
            throw DataError(
                QStringLiteral("The folder %1 cannot be written%2, so the data file %3 could not be "
                               "created there.")
                    .arg(folder, readOnlyDisk ? QStringLiteral(" (it is on a disk that cannot be written)") : QString(),
                         path),
                SQLITE_CANTOPEN);
        }
        const QString context = QStringLiteral("The data file %1 could not be created").arg(path);
        // A DataError already carries a code and words, so it is taken apart here instead of going
        // through toDataError(). Plain words for the code come first; without them its own message
        // follows in brackets, as for the failed rename if its code has none. The code is passed
        // on in both cases.
        if (const auto* known = dynamic_cast<const DataError*>(&e)) {
            if (const QString words = plainWords(known->sqliteCode()); !words.isEmpty())
                throw DataError(context + QStringLiteral(": ") + words + QLatin1Char('.'), known->sqliteCode());
            throw DataError(context + QStringLiteral(" (%1).").arg(known->message()), known->sqliteCode());
        }
        throw toDataError(e, context); // SQLite's own words turned into the user's
    }
}

// Makes a name fit to stand in SQL as an identifier: a"b becomes "a""b". Going byte by byte is
// enough for UTF-8, where the byte of a quote never occurs inside a longer character.
std::string quotedIdentifier(const QString& name) {
    std::string q = "\"";
    for (char c : name.toStdString()) {
        q += c;
        if (c == '"')
            q += '"';
    }
    return q + "\"";
}
