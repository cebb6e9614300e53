// SPDX-License-Identifier: GPL-3.0-or-later
#include "core/db/person_dates.h"

#include <SQLiteCpp/Database.h>
#include <SQLiteCpp/Statement.h>

namespace {
// The same shape SQLite's datetime('now') gives, which PersonStatements writes; text in this shape
// also sorts by time.
const QString kFormat = QStringLiteral("yyyy-MM-dd HH:mm:ss");
}

QDateTime storedTime(const QString& text) {
    QDateTime t = QDateTime::fromString(text, kFormat);
    t.setTimeSpec(Qt::UTC);
    return t;
}

QString storedText(const QDateTime& time) {
    return time.toUTC().toString(kFormat);
}

PersonDates readPersonDates(SQLite::Database& db, qint64 id) {
    PersonDates dates;
    // Preparing the query would throw without the table; such a file gives two invalid times
    // instead.
    if (!db.tableExists("PersonDates"))
        return dates;
    SQLite::Statement q(db, "SELECT ADDED, CHANGED FROM PersonDates WHERE ID = ?");
    q.bind(1, static_cast<int64_t>(id));
    if (q.executeStep()) {
        // A null ADDED reads as empty text and so becomes an invalid time.
        dates.added = storedTime(QString::fromStdString(q.getColumn(0).getString()));
        dates.changed = storedTime(QString::fromStdString(q.getColumn(1).getString()));
    }
    return dates;
}
