// SPDX-License-Identifier: GPL-3.0-or-later
#include "core/data_file/files/copy_check.h"

#include "core/app/paths.h"

#include <sqlite3.h>
#include <SQLiteCpp/Database.h>
#include <SQLiteCpp/Exception.h>
#include <SQLiteCpp/Statement.h>

namespace {
CopyReading failed(const SQLite::Exception& e) {
    const int code = e.getErrorCode();
    return code == SQLITE_CORRUPT || code == SQLITE_NOTADB ? CopyReading::NotWhole : CopyReading::NotRead;
}
} // namespace

CopyReading readCopy(SQLite::Database& copy, qint64 people) {
    try {
        // The pages, not the values: a value longer than its field's limit (the table's CHECK constraints, which
        // the check reads on a connection that may write) is copied as it was written and is no damage.
        copy.exec("PRAGMA ignore_check_constraints = ON");
        SQLite::Statement check(copy, "PRAGMA quick_check");
        const bool sound = check.executeStep() && check.getColumn(0).getString() == "ok";
        check.reset();
        copy.exec("PRAGMA ignore_check_constraints = OFF");
        if (!sound)
            return CopyReading::NotWhole;
        return copy.execAndGet("SELECT count(*) FROM Data").getInt64() == people ? CopyReading::Whole
                                                                                 : CopyReading::NotWhole;
    } catch (const SQLite::Exception& e) {
        return failed(e);
    }
}

CopyReading readCopy(const QString& path, qint64 people) {
    try {
        SQLite::Database copy(nativePath(path), SQLite::OPEN_READONLY, 5000);
        return readCopy(copy, people);
    } catch (const SQLite::Exception& e) {
        return failed(e);
    }
}
