// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <vector>

#include <QByteArray>
#include <QStringView>
#include <QtGlobal>

struct sqlite3_stmt;
class CollationKeys;
namespace SQLite {
class Column;
}

// A column value in the order of the program's lists: null first, then numbers by value, then text in the
// collation's order (the user's language, or the file's own NOCASE order), then blobs by their bytes, as SQLite
// puts the kinds. Kept beside the copy of a person so that results are put in order without asking the file.
struct OrderKey {
    enum Kind : quint8 { Null, Number, Text, Blob };
    Kind kind = Null;
    bool integer = false;
    qint64 whole = 0;
    double real = 0;
    QByteArray bytes; // Text: the collation's key; Blob: as stored

    // The key of a result column of a stepped statement; decoded is the column's text as the caller decoded it
    // (the collation of a language orders that, the file's own order the stored bytes).
    static OrderKey ofColumn(sqlite3_stmt* statement, int column, CollationKeys& keys, QStringView decoded = {});
    static OrderKey ofColumn(const SQLite::Column& column, CollationKeys& keys);
};

// Negative, zero or positive as the order puts a before, level with or after b.
int compareKeys(const OrderKey& a, const OrderKey& b);

// A key with the ID that breaks its ties, as every list of people breaks them.
struct KeyedId {
    OrderKey key;
    qint64 id = 0;
};
void sortByKeyThenId(std::vector<KeyedId>& rows);
