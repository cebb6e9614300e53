// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <functional>
#include <set>
#include <string>

#include <QList>
#include <QString>
#include <QStringList>

namespace SQLite {
class Database;
}

// The SQL that makes an empty data file: table Data with its 17 columns, the nine indexes, the saved queries
// REFER and ZindoIT (as views; ZindoIT reads its pattern through zindo_param('f')).
QStringList schemaStatements();

// The indexes and views every data file has besides table Data, each with the statement that makes it: the one
// list the check, the repair and the creation of a file work from.
struct SchemaObject {
    bool view = false; // else an index of table Data
    QString name;
    QString statement;
    QString column; // an index: a column it holds, to read the index through from end to end
    // A table of the program's own beside Data. A file made before it is whole without it: it is made when
    // missing (its statement says IF NOT EXISTS), and its rows go wherever the people go.
    bool table = false;
};
const QList<SchemaObject>& schemaObjects();

// What a data file has of the program's schema, by name (letter case ignored, as SQLite ignores it): read from
// its schema alone, which costs microseconds. Throws SQLite::Exception when the schema does not read.
struct SchemaShape {
    bool hasTable = false;     // table Data
    std::set<QString> columns; // of table Data, lower case
    std::set<QString> indexes; // of table Data, lower case
    std::set<QString> views;   // lower case
    std::set<QString> tables;  // the program's and the user's beside Data, lower case
    // The program's own tables beside Data that are there but not as the program makes them (another program
    // made them again with other columns or another key, WITHOUT ROWID, or put a view in their place), lower
    // case: the program's work on them fails until they are made again.
    std::set<QString> misshapen;
    bool hasAllColumns() const;
    bool has(const SchemaObject& o) const;
    // Table Data with every column, every index and view of schemaObjects(), and none of the program's own tables
    // misshapen (they are made when missing).
    bool complete() const;
};
SchemaShape readSchemaShape(SQLite::Database& db);

// When each person was added and last changed, from the day the program began to record it: one row per person
// by ID, the times as SQLite's datetime() writes them in UTC ("2026-12-21 09:30:00"). A person older than the
// table has no row (or no ADDED); a row whose ID is gone is left for the person's return.
inline constexpr const char* kPersonDatesTable =
    "CREATE TABLE IF NOT EXISTS PersonDates (ID INTEGER PRIMARY KEY, ADDED TEXT, CHANGED TEXT)";
// The identities (UIDs) people have in the exchange with other address books: one or more a person, by ID; the
// first a person was given is its own. A UID whose ID is gone is given to whoever next arrives with it.
inline constexpr const char* kPersonUidTable =
    "CREATE TABLE IF NOT EXISTS PersonUID (UID TEXT PRIMARY KEY NOT NULL, ID INTEGER NOT NULL)";
// The removed people kept for a while (the bin): each as it was when removed, with when (UTC, as datetime()
// writes it) and the IDs of the people whose referral link to it the removal cleared (separated by spaces). Its
// own BinID orders it; ID is the person's ID when removed.
inline constexpr const char* kRemovedPersonTable =
    "CREATE TABLE IF NOT EXISTS RemovedPerson (BinID INTEGER PRIMARY KEY, REMOVED TEXT NOT NULL, "
    "LINKS TEXT NOT NULL DEFAULT '', ID INTEGER, PREFIX TEXT, FIRST_NAME TEXT, LAST_NAME TEXT, SUFFIX TEXT, "
    "COMPANY TEXT, ADDR TEXT, CITY TEXT, STATE TEXT, ZIP TEXT, PHONE TEXT, FAX_PHONE TEXT, HOME_PHONE TEXT, "
    "E_MAIL TEXT, TITLE TEXT, REFERRED INTEGER, NOTES TEXT)";
// The state of the sync with an address book on a server, as both sides stood after the last sync: one row a
// person who went through it, by UID, with the card's address (HREF, relative to the server), its version there
// (ETAG), a digest of the person's fields and the fields themselves (FIELDS, a JSON array by column, the referrer's
// UID last) and the referrer's UID on its own (REFERRER), so a referral link to someone not yet in the roster can
// be made when that person arrives. A kill at any moment leaves rows the next sync can trust.
inline constexpr const char* kSyncStateTable =
    "CREATE TABLE IF NOT EXISTS SyncState (UID TEXT PRIMARY KEY NOT NULL, HREF TEXT NOT NULL, ETAG TEXT, "
    "DIGEST TEXT, REFERRER TEXT, FIELDS TEXT)";
// What a synced card on the server holds that the roster has no field for (a birthday, a photo, a mobile number
// once the telephones are taken), by UID, to be written back with the card: PROPS, a JSON object with the card's
// version and its properties, each with the line it gave the notes.
inline constexpr const char* kSyncKeptTable =
    "CREATE TABLE IF NOT EXISTS SyncKept (UID TEXT PRIMARY KEY NOT NULL, PROPS TEXT NOT NULL)";
// The address book the state belongs to (its URL) and the server's sync token as of the last finished sync.
inline constexpr const char* kSyncBookTable =
    "CREATE TABLE IF NOT EXISTS SyncBook (URL TEXT PRIMARY KEY NOT NULL, TOKEN TEXT)";
// What one of the program's own tables beside Data holds, in the user's words ("the dates ..."), for a repair
// that could not keep all of it; the name itself for a table it does not know.
QString ownTableContents(const QString& name);

// The order in which the people are delivered everywhere: last name (null first, letter case ignored), then ID.
inline constexpr const char* kPersonOrder = "LAST_NAME COLLATE NOCASE, ID";
// The name the saved query REFER gives a person of table Data: "Last, First  Company".
inline constexpr const char* kReferName =
    "ifnull(LAST_NAME, '') || ', ' || ifnull(FIRST_NAME, '') || '  ' || ifnull(COMPANY, '')";

// Writes a new, empty data file at path. The file is built under a temporary name beside it and takes its name
// only when complete, so a failure never leaves half a file. progress(n) reports 25, 30 and 35 on the way.
// Throws DataError; an existing file at path is replaced only by the caller's choice (CreateFile).
void createEmptyDataFile(const QString& path, const std::function<void(int)>& progress = {});

// A table's, index's or column's name as SQL text: in double quotes, an inner double quote doubled.
std::string quotedIdentifier(const QString& name);
