// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <optional>

#include <QtGlobal>

struct sqlite3;

// The number of entries of the index b-tree whose root is rootPage, read from the data file's pages through the
// connection's own file handle: the leaf pages' cell counts and the interior pages' cells, without SQLite's page
// cache. The connection must hold a read of the file (a transaction begun and a statement stepped), so that no
// other program writes while the pages are read. Nothing when the connection reads the file through a
// write-ahead log (the file alone is not the data then) or a page is not as an index page is laid out: the
// caller then counts through SQL, which tells what is wrong.
std::optional<qint64> indexEntryCount(sqlite3* db, quint32 rootPage);
