// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QStringList>

namespace SQLite {
class Database;
}
struct SchemaObject;

// What a user added to a data file with another tool (the sqlite3 tool, say): tables, views, triggers and indexes
// of their own, beside the program's table Data with its indexes and views. A repair keeps them.

// Whether a schema object (by type and name) is the program's own, or SQLite's.
bool isProgramObject(const QString& type, const QString& name);

// Makes the user's objects of from in to (which holds the program's schema), in their order of creation: the
// tables with every row of them that reads, then the indexes, the views and last the triggers (so that no trigger
// fires while the rows are copied). Each object is made from its own CREATE statement, run as one statement and
// only when it is one of its kind. Returns the names of the objects that could not be made, or whose rows did not
// all read. Throws SQLite::Exception when the disk has no room or to cannot be written.
QStringList copyUserObjects(SQLite::Database& from, SQLite::Database& to, const QString& toPath);

// Copies the rows of the program's own tables beside Data (schemaObjects()) of from into the same tables of to,
// as far as they read, by the columns both have: a table another program made again in another shape gives what
// fits (its name added to remade). Returns the names of those whose rows did not all come. Throws
// SQLite::Exception when the disk has no room or to cannot be written.
QStringList copyProgramTables(SQLite::Database& from, SQLite::Database& to, const QString& toPath,
                              QStringList* remade = nullptr);

// Makes the program's own table o of db again as its statement makes it, in place of the table or view of another
// shape another program made under its name, with the rows of that table kept where they fit (by the columns both
// have). False when not all of them did. Runs inside the caller's transaction; throws SQLite::Exception when SQLite
// refuses a step.
bool remakeProgramTable(SQLite::Database& db, const SchemaObject& o, const QString& path);

// Makes one object in db from its stored CREATE statement, if it is a single statement of that kind. Throws
// SQLite::Exception when SQLite refuses it; false when it is not a statement of that kind.
bool createFromStatement(SQLite::Database& db, const QString& type, const QString& sql);
