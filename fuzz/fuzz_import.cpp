// SPDX-License-Identifier: GPL-3.0-or-later
// Any bytes imported into a scratch data file: the import ends, asks only its own question (answered Yes or No
// as the input's length says), and leaves the file sound with every index in place.
#include "core/app/dialogs.h"
#include "core/db/data_connection.h"
#include "core/db/schema.h"
#include "core/exchange/people_import.h"

#include <SQLiteCpp/Database.h>

#include <cstdint>
#include <cstdlib>
#include <memory>

#include <QBuffer>
#include <QDir>
#include <QTemporaryDir>

namespace {
void check(bool ok) {
    if (!ok)
        std::abort();
}

struct Answers : Dialogs {
    bool yes = false;
    int asked = 0;
    bool yesNo(const QString& prompt, const QString& title) override {
        // "Error loading at <person>", "Abort the import?", then what went wrong, each on a line of its own.
        check(title == QLatin1String("IMPORT ERROR") && prompt.startsWith(QLatin1String("Error loading at ")) &&
              prompt.contains(QLatin1String("\rAbort the import?")));
        ++asked;
        return yes;
    }
    void message(const QString&, const QString&) override { check(false); }
    QString input(const QString&, const QString&, const QString&) override {
        check(false);
        return {};
    }
    void beep() override {}
};

struct Scratch {
    QTemporaryDir dir;
    std::unique_ptr<DataConnection> conn;
    int runs = 0;
    Scratch() {
        const QString path = dir.filePath(QStringLiteral("roster.mdb"));
        createEmptyDataFile(path);
        conn = std::make_unique<DataConnection>(path);
        // A scratch file needs no syncs; the import's work is the same without them.
        conn->db().exec("PRAGMA synchronous=OFF");
    }
};
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static Scratch scratch;
    QBuffer in;
    in.setData(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size));
    in.open(QIODevice::ReadOnly);
    Answers answers;
    answers.yes = size % 3 == 0;
    const PeopleImport::Result r = PeopleImport(*scratch.conn, answers).importFrom(in);
    check(r.stored >= 0 && (!r.aborted || answers.asked > 0));
    SQLite::Database& db = scratch.conn->db();
    check(db.execAndGet("SELECT count(*) FROM Data").getInt() >= r.stored);
    if (++scratch.runs % 256 == 0) {
        check(readSchemaShape(db).complete());
        check(db.execAndGet("PRAGMA quick_check").getString() == "ok");
        db.exec("DELETE FROM Data");
    }
    return 0;
}
