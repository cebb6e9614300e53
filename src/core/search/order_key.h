// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QByteArray>
#include <QtGlobal>

struct sqlite3_stmt;

// A column value as SQLite orders it under COLLATE NOCASE: null first, then numbers by value, then text by its
// UTF-8 bytes with the ASCII letters folded (what NOCASE does), then blobs by their bytes. Kept beside the copy
// of a person so that results are put in the file's own order without asking the file.
struct OrderKey {
    enum Kind : quint8 { Null, Number, Text, Blob };
    Kind kind = Null;
    bool integer = false;
    qint64 whole = 0;
    double real = 0;
    QByteArray bytes; // Text: folded as NOCASE folds; Blob: as stored

    // The key of a result column of a stepped statement.
    static OrderKey ofColumn(sqlite3_stmt* statement, int column);
};

// Negative, zero or positive as SQLite's ORDER BY ... COLLATE NOCASE puts a before, level with or after b.
int compareKeys(const OrderKey& a, const OrderKey& b);
