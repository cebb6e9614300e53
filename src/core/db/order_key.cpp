// SPDX-License-Identifier: GPL-3.0-or-later
#include "core/db/order_key.h"

#include "core/text/collation.h"

#include <sqlite3.h>
#include <SQLiteCpp/Column.h>

#include <algorithm>

// Turns SQLite column values into keys that can be compared and sorted in memory. Both forms of
// ofColumn pick the key's kind from the column's storage class and fill the fields that kind uses,
// with text going through CollationKeys. compareKeys therefore needs neither statement nor
// collation, and sortByKeyThenId builds on it.
OrderKey OrderKey::ofColumn(sqlite3_stmt* statement, int column, CollationKeys& keys, QStringView decoded) {
    OrderKey key;
    switch (sqlite3_column_type(statement, column)) {
    case SQLITE_NULL:
        break;
    case SQLITE_INTEGER:
        key.kind = Number;
        key.integer = true;
        key.whole = sqlite3_column_int64(statement, column);
        // Kept in both forms: whole compares exactly with another integer, real compares with a
        // fraction.
        key.real = static_cast<double>(key.whole);
        break;
    case SQLITE_FLOAT:
        key.kind = Number;
        key.real = sqlite3_column_double(statement, column);
        break;
    case SQLITE_BLOB: {
        key.kind = Blob;
        const void* data = sqlite3_column_blob(statement, column);
        key.bytes = QByteArray(static_cast<const char*>(data), sqlite3_column_bytes(statement, column));
        break;
    }
    default: {
        key.kind = Text;
        const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(statement, column));
        // Asked for after the text, since fetching the text may convert the value and change its
        // size.
        const int size = sqlite3_column_bytes(statement, column);
        key.bytes = keys.keyOfUtf8(text, size, decoded);
        break;
    }
    }
    return key;
}

OrderKey OrderKey::ofColumn(const SQLite::Column& column, CollationKeys& keys) {
    OrderKey key;
    switch (column.getType()) {
    case SQLITE_NULL:
        break;
    case SQLITE_INTEGER:
        key.kind = Number;
        key.integer = true;
        key.whole = column.getInt64();
        key.real = static_cast<double>(key.whole);
        break;
    case SQLITE_FLOAT:
        key.kind = Number;
        key.real = column.getDouble();
        break;
    case SQLITE_BLOB:
        key.kind = Blob;
        key.bytes = QByteArray(static_cast<const char*>(column.getBlob()), column.getBytes());
        break;
    default:
        key.kind = Text;
        key.bytes = keys.keyOfUtf8(column.getText(), column.getBytes());
        break;
    }
    return key;
}

int compareKeys(const OrderKey& a, const OrderKey& b) {
    // The order of the enum Kind is the order of the kinds, so moving an enumerator changes every
    // sorted list.
    if (a.kind != b.kind)
        return a.kind < b.kind ? -1 : 1;
    switch (a.kind) {
    case OrderKey::Null:
        return 0;
    case OrderKey::Number:
        // As doubles 9007199254740993 and 9007199254740992 would be level; as whole numbers they
        // are not.
        if (a.integer && b.integer)
            return a.whole < b.whole ? -1 : a.whole > b.whole ? 1 : 0;
        return a.real < b.real ? -1 : a.real > b.real ? 1 : 0;
    case OrderKey::Text:
    case OrderKey::Blob:
        return compareKeyBytes(a.bytes, b.bytes);
    }
    return 0;
}

void sortByKeyThenId(std::vector<KeyedId>& rows) {
    std::sort(rows.begin(), rows.end(), [](const KeyedId& a, const KeyedId& b) {
        const int r = compareKeys(a.key, b.key);
        // std::sort does not keep level rows in place, so the ID fixes their order.
        return r != 0 ? r < 0 : a.id < b.id;
    });
}
