// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <functional>
#include <set>
#include <vector>

#include <QByteArray>
#include <QString>

// Reads table rows straight from the leaf pages of a database file, without SQLite's tree walk. The salvage uses
// it for the people whose page SQLite can no longer reach (a broken interior page hides every page below it,
// though those pages are sound). Every length and page number read from the file is checked: a cell that does
// not decode in full is left out, never guessed at.

struct CellValue {
    enum class Type { Null, Integer, Real, Text, Blob };
    Type type = Type::Null;
    qint64 integer = 0;
    double real = 0;
    QByteArray bytes; // text (UTF-8) or blob
};

struct LeafRow {
    qint64 rowid = 0;
    std::vector<CellValue> values; // in the table's column order; a row may have fewer values than the table
};

// Calls take(row) for every row of every table leaf page of the file at path, in page order, except on the pages
// listed in skip (pages of other tables) and the free pages. False when the file's header does not read (nothing is
// taken then); a file in a text encoding other than UTF-8 is not read either.
bool readLeafRows(const QString& path, const std::set<qint64>& skip, const std::function<void(const LeafRow&)>& take);
