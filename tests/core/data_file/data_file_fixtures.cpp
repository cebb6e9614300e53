// SPDX-License-Identifier: GPL-3.0-or-later
#include "data_file_fixtures.h"

#include "core/app/paths.h"
#include "core/db/data_connection.h"
#include "core/db/schema.h"

#include <csignal>

#include <grp.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QDebug>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QRandomGenerator>
#include <QRegularExpression>
#include <QStandardPaths>

#include <SQLiteCpp/Database.h>
#include <SQLiteCpp/Statement.h>
#include <SQLiteCpp/Transaction.h>

namespace {
// Page offsets are worked out from this size, so the page helpers fit only data files whose pages
// are 4096 bytes, the SQLite default. With any other size they would read and damage the wrong
// place.
constexpr qint64 kPageSize = 4096;

// The helper's answer when it could not do its work: the reason goes to the test's log, the test sees false.
bool failed(const QString& why) {
    // The result is always false, so a caller can write "worked || failed(reason)": the reason is
    // logged only when the left side did not hold.
    qWarning().noquote() << why;
    return false;
}

// Puts f, opened for reading and writing, at the start of page pageNo.
bool atPage(QFile& f, int pageNo) {
    // SQLite counts pages from 1, so page 1 starts at offset 0 and page 3 at 2 * 4096 = 8192. Page
    // 0 would give a negative offset.
    if (pageNo < 1)
        return failed(QStringLiteral("no page %1 in %2").arg(pageNo).arg(f.fileName()));
    // A file that is already open is only moved to the page, so a caller can come back to it after
    // reading.
    if ((!f.isOpen() && !f.open(QIODevice::ReadWrite)) || !f.seek((pageNo - 1) * kPageSize))
        return failed(
            QStringLiteral("page %1 of %2 cannot be reached: %3").arg(pageNo).arg(f.fileName(), f.errorString()));
    return true;
}

bool writeAll(QFile& f, const QByteArray& bytes) {
    return f.write(bytes) == bytes.size() ||
           failed(QStringLiteral("%1 was not written: %2").arg(f.fileName(), f.errorString()));
}
} // namespace

// Fills a new data file with people whose IDs run from 1 to n. Every value follows from the ID, so
// two files made with the same arguments hold the same people. Person 41, for example, is
// Name00041 of Company 1 in City16, with the phone number ending in 0041, referred by person 20.
bool makePeopleFile(const QString& path, int n, const QString& first) {
    try {
        createEmptyDataFile(path);
        DataConnection conn(path);
        // One transaction spans all rows, which saves a commit for each. If an insert throws, the
        // transaction's destructor rolls back what was added.
        SQLite::Transaction tx(conn.db());
        SQLite::Statement q(conn.db(), "INSERT INTO Data (ID, FIRST_NAME, LAST_NAME, COMPANY, CITY, STATE, PHONE, "
                                       "REFERRED, NOTES) VALUES (?, ?, ?, ?, ?, 'NY', ?, ?, ?)");
        for (int i = 1; i <= n; ++i) {
            q.bind(1, i);
            q.bind(2, QStringLiteral("%1%2").arg(first).arg(i).toStdString());
            // Padding to five digits makes the order by name the same as the order by ID, up to
            // 99999.
            q.bind(3, QStringLiteral("Name%1").arg(i, 5, 10, QLatin1Char('0')).toStdString());
            q.bind(4, QStringLiteral("Company %1").arg(i % 40).toStdString());
            q.bind(5, QStringLiteral("City%1").arg(i % 25).toStdString());
            q.bind(6, QStringLiteral("(555) 555-%1").arg(i % 10000, 4, 10, QLatin1Char('0')).toStdString());
            // Half the ID, rounded down, is a smaller ID from 2 on, so the person referred to has
            // already been inserted. Person 1 has nobody before them and gets NULL.
            if (i > 1)
                q.bind(7, i / 2);
            else
                q.bind(7);
            q.bind(8, QStringLiteral("Met %1 at the spring fair; wants a quote for the kitchen and a call back in May.")
                          .arg(i)
                          .toStdString());
            q.exec();
            // SQLite takes no new values for a statement that has been stepped and not reset.
            q.reset();
        }
        tx.commit();
    } catch (const std::exception& e) {
        return failed(QStringLiteral("%1 was not made: %2").arg(path, QString::fromUtf8(e.what())));
    }
    return true;
}

// Gives one text for each person, in ID order, so that two files can be compared with a plain list
// comparison. A file that cannot be read gives an empty list, the same as one without people, so a
// caller expecting people must check for that.
QStringList dumpPeople(const QString& path) {
    QStringList rows;
    try {
        SQLite::Database db(nativePath(path), SQLite::OPEN_READONLY);
        SQLite::Statement q(db, "SELECT * FROM Data ORDER BY ID");
        while (q.executeStep()) {
            QStringList cols;
            // NULL gets its own mark, or it would look the same as empty text.
            for (int i = 0; i < q.getColumnCount(); ++i)
                cols << (q.getColumn(i).isNull() ? QStringLiteral("<null>")
                                                 : QString::fromUtf8(q.getColumn(i).getText()));
            rows << cols.join(QLatin1Char('|'));
        }
    } catch (const std::exception&) {
        // Rows read before the error are dropped, so a damaged file never passes for a shorter
        // one.
        return {};
    }
    return rows;
}

// Returns -1 when the file cannot be read, which keeps it apart from 0, a file without people.
int peopleIn(const QString& path) {
    try {
        SQLite::Database db(nativePath(path), SQLite::OPEN_READONLY);
        return db.execAndGet("SELECT count(*) FROM Data").getInt();
    } catch (const std::exception&) {
        return -1;
    }
}

bool integrityOk(const QString& path) {
    try {
        SQLite::Database db(nativePath(path), SQLite::OPEN_READONLY);
        return db.execAndGet("PRAGMA integrity_check").getString() == "ok";
    } catch (const std::exception&) {
        return false;
    }
}

// Asks dbstat, which must be built into SQLite, for the pages of one table or index by type, such
// as leaf or overflow. Errors are not caught here: unlike the helpers around it, this one lets the
// exception reach the caller.
QList<int> pagesOf(const QString& path, const QString& name, const QString& pageType) {
    QList<int> pages;
    SQLite::Database db(nativePath(path), SQLite::OPEN_READONLY);
    SQLite::Statement q(db, "SELECT pageno FROM dbstat WHERE name = ? AND pagetype = ? ORDER BY pageno");
    q.bind(1, name.toStdString());
    q.bind(2, pageType.toStdString());
    while (q.executeStep())
        pages << q.getColumn(0).getInt();
    return pages;
}

// The same seed gives the same bytes, so the damage done with them is the same on each run.
QByteArray randomBytes(int size, quint32 seed) {
    QRandomGenerator gen(seed);
    QByteArray bytes(size, Qt::Uninitialized);
    for (char& c : bytes)
        c = static_cast<char>(gen.bounded(256));
    return bytes;
}

// Replaces the whole page, its header included. On page 1 that also destroys the file header, and
// SQLite no longer takes the file for a database.
bool overwritePage(const QString& path, int pageNo, quint32 seed) {
    QFile f(path);
    return atPage(f, pageNo) && writeAll(f, randomBytes(kPageSize, seed));
}

bool alterKeysOnPage(const QString& path, int pageNo, const QByteArray& from, const QByteArray& to) {
    // A page finds its cells by offset and each cell states its lengths, so a key of another
    // length would shift the bytes after it and break more than the key.
    if (from.size() != to.size())
        return failed(QStringLiteral("the keys would change their length"));
    QFile f(path);
    if (!atPage(f, pageNo))
        return false;
    QByteArray page = f.read(kPageSize);
    // Without this check a wrong page number would leave the file undamaged and the test would go
    // on as if it were.
    if (!page.contains(from))
        return failed(QStringLiteral("page %1 of %2 holds no %3").arg(pageNo).arg(path, QString::fromLatin1(from)));
    page.replace(from, to);
    // Reading moved the position to the end of the page, so it is set back before writing;
    // otherwise the next page would be overwritten.
    return atPage(f, pageNo) && writeAll(f, page);
}

// A share of 0.5 leaves 20480 of 40960 bytes. The result is rounded down to a whole byte and not
// to a page, so the cut can fall inside one.
bool truncateFile(const QString& path, double share) {
    QFile f(path);
    return f.resize(static_cast<qint64>(f.size() * share)) ||
           failed(QStringLiteral("%1 was not cut: %2").arg(path, f.errorString()));
}

bool writeAt(const QString& path, qint64 offset, const QByteArray& bytes) {
    QFile f(path);
    // ReadWrite does not empty the file on opening, so all bytes outside the written range stay.
    if (!f.open(QIODevice::ReadWrite) || !f.seek(offset))
        return failed(QStringLiteral("%1 cannot be written at %2: %3").arg(path).arg(offset).arg(f.errorString()));
    return writeAll(f, bytes);
}

// Adds people until the highest page dbstat lists is a leaf of Data with at least four rows, so
// that damage at the end of the file hits people and not an index.
bool growUntilLastPageIsDataLeaf(const QString& path) {
    try {
        SQLite::Database db(nativePath(path), SQLite::OPEN_READWRITE);
        SQLite::Statement last(db, "SELECT name, pagetype, ncell FROM dbstat ORDER BY pageno DESC LIMIT 1");
        SQLite::Statement add(db, "INSERT INTO Data (FIRST_NAME, LAST_NAME, NOTES) VALUES ('Grown', 'Grown' || "
                                  "(SELECT max(ID) + 1 FROM Data), 'Added one at a time until a leaf of Data ends "
                                  "the file.')");
        for (int i = 0; i < 500; ++i) {
            // The reset makes the query run again, so it sees the pages as the last insert left
            // them. No transaction is open, so each insert is committed by itself.
            last.reset();
            if (last.executeStep() && last.getColumn(0).getString() == "Data" &&
                last.getColumn(1).getString() == "leaf" && last.getColumn(2).getInt() >= 4)
                return true;
            add.reset();
            add.exec();
        }
    } catch (const std::exception& e) {
        return failed(QStringLiteral("%1 was not grown: %2").arg(path, QString::fromUtf8(e.what())));
    }
    return failed(QStringLiteral("no leaf of Data came to end %1").arg(path));
}

int pageCount(const QString& path) {
    try {
        SQLite::Database db(nativePath(path), SQLite::OPEN_READONLY);
        return db.execAndGet("PRAGMA page_count").getInt();
    } catch (const std::exception&) {
        return -1;
    }
}

// Returns where the cell content of a b-tree page begins, counted from the start of the page. The
// number stands big-endian at offset 5 of the page header; on page 1 that header comes after the
// 100-byte file header. So it is read at 105 for page 1 and at 2 * 4096 + 5 = 8197 for page 3.
int cellAreaStart(const QString& path, int pageNo) {
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly) || !f.seek((pageNo - 1) * kPageSize + (pageNo == 1 ? 100 : 0) + 5))
        return -1;
    const QByteArray at = f.read(2);
    // The casts matter where char is signed: the bytes 0F A0 must give 15 * 256 + 160 = 4000, not
    // a sum with a negative part.
    return at.size() == 2 ? (static_cast<unsigned char>(at[0]) << 8 | static_cast<unsigned char>(at[1])) : -1;
}

// Both ends of the range are included. IDs that do not exist are passed over, so deleting nobody
// also returns true.
bool deletePeople(const QString& path, qint64 first, qint64 last) {
    try {
        SQLite::Database db(nativePath(path), SQLite::OPEN_READWRITE);
        SQLite::Statement q(db, "DELETE FROM Data WHERE ID BETWEEN ? AND ?");
        q.bind(1, static_cast<int64_t>(first));
        q.bind(2, static_cast<int64_t>(last));
        q.exec();
    } catch (const std::exception& e) {
        return failed(QStringLiteral("people were not deleted from %1: %2").arg(path, QString::fromUtf8(e.what())));
    }
    return true;
}

// Leaves a database at path that is half changed, with the journal that can undo it. The work is
// done on a second file, whose state is copied in the middle of a transaction. n must be large
// enough for the update to outgrow the small cache, or the database pages would still be untouched
// when copied.
bool makeInterruptedWrite(const QString& path, int n) {
    const QString work = path + QStringLiteral(".work");
    if (!makePeopleFile(work, n))
        return false;
    try {
        SQLite::Database db(nativePath(work), SQLite::OPEN_READWRITE);
        db.exec("PRAGMA cache_size=2"); // the update spills to the file before it is committed
        db.exec("BEGIN");
        db.exec("UPDATE Data SET NOTES = 'half-written'");
        // The files as they are at this moment are what a crash leaves behind.
        if (!QFile::exists(work + QStringLiteral("-journal")))
            return failed(QStringLiteral("the update left no journal"));
        // SQLite looks for the journal under the database's name with -journal added, so both
        // copies need matching names. QFile::copy does not overwrite, so a file already at path
        // makes this fail.
        if (!QFile::copy(work, path) ||
            !QFile::copy(work + QStringLiteral("-journal"), path + QStringLiteral("-journal")))
            return failed(QStringLiteral("the files of the interrupted write were not copied to %1").arg(path));
        // This restores only the work file; the copies keep the interrupted state. The rollback
        // also deletes the work file's journal in the default journal mode, so just the work file
        // is left to remove.
        db.exec("ROLLBACK");
    } catch (const std::exception& e) {
        return failed(QStringLiteral("no interrupted write: %1").arg(QString::fromUtf8(e.what())));
    }
    return QFile::remove(work) || failed(QStringLiteral("%1 was not removed").arg(work));
}

QStringList sorted(QStringList names) {
    names.sort();
    return names;
}

// Lists a folder, hidden entries included, in a form that does not depend on the time of the run:
// both x-12345678-123456.bak and x-12345678-123456-2.bak become x-*.bak. Equal names stay in the
// list as often as they occur, so the number of stamped files can still be checked.
QStringList folderListing(const QString& folder) {
    static const QRegularExpression stamp(QStringLiteral("-\\d{8}-\\d{6}(-\\d+)?"));
    QStringList names = QDir(folder).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden);
    for (QString& name : names)
        name.replace(stamp, QStringLiteral("-*"));
    // Sorted after the replacement, as the shortened names can fall in another order.
    names.sort();
    return names;
}

// Device and inode number together name the file itself: writing into it keeps them, putting
// another file in its place changes them. A path that cannot be looked up gives a null string.
QString fileIdentity(const QString& path) {
    struct stat st {};
    if (::stat(QFile::encodeName(path).constData(), &st) != 0)
        return QString();
    return QStringLiteral("%1:%2").arg(st.st_dev).arg(st.st_ino);
}

// Finds which rowids lie on which leaf by walking two lists side by side: the leaves in key order
// with their cell counts, and all rowids in order. Leaves 5 and 9 with 3 and 2 cells and the
// rowids 1, 2, 4, 7, 8 give 5: 1, 2, 4 and 9: 7, 8. The order by path is needed because page
// numbers do not follow the keys.
QMap<int, QList<qint64>> rowidsByLeaf(const QString& path, const QString& table) {
    QMap<int, QList<qint64>> byPage;
    try {
        SQLite::Database db(nativePath(path), SQLite::OPEN_READONLY);
        SQLite::Statement leaves(db,
                                 "SELECT pageno, ncell FROM dbstat WHERE name = ? AND pagetype = 'leaf' ORDER BY path");
        leaves.bind(1, table.toStdString());
        QList<std::pair<int, int>> order;
        while (leaves.executeStep())
            order << std::pair{leaves.getColumn(0).getInt(), leaves.getColumn(1).getInt()};
        // The table's name is the test's own; an identifier cannot be bound.
        SQLite::Statement rows(db, "SELECT rowid FROM \"" + table.toStdString() + "\" ORDER BY rowid");
        for (const auto& [page, cells] : order) {
            QList<qint64>& ids = byPage[page];
            // The count is tested first, so no row is fetched once the leaf is full; the other way
            // round, the first row of the next leaf would be lost.
            for (int i = 0; i < cells && rows.executeStep(); ++i)
                ids << rows.getColumn(0).getInt64();
            if (ids.size() != cells) {
                failed(QStringLiteral("page %1 of %2 holds fewer rows than dbstat says").arg(page).arg(path));
                return {};
            }
        }
        // Rows left over mean the two lists do not match, so no part of the result could be relied
        // on.
        if (rows.executeStep()) {
            failed(QStringLiteral("%1 holds rows on no leaf dbstat lists").arg(path));
            return {};
        }
    } catch (const std::exception& e) {
        failed(QStringLiteral("the leaves of %1 were not read: %2").arg(path, QString::fromUtf8(e.what())));
        return {};
    }
    return byPage;
}

void startHelperWithFileLimit(QProcess& p, const QString& folder, qint64 limit) {
    p.setProcessChannelMode(QProcess::SeparateChannels);
    // In the child, before the helper starts: both survive exec.
    p.setChildProcessModifier([limit] {
        ::signal(SIGXFSZ, SIG_IGN);
        // With SIGXFSZ ignored, a write beyond the limit fails with an error the helper can
        // handle; the signal's default action would end it. The hard limit is set as well, so the
        // helper cannot raise its own without privileges.
        const rlimit size{static_cast<rlim_t>(limit), static_cast<rlim_t>(limit)};
        ::setrlimit(RLIMIT_FSIZE, &size);
    });
    // Only starts the process; waiting for it and reading its two separate channels is left to the
    // caller.
    p.start(QStringLiteral(ZINDO_PREPARE_HELPER), {folder});
}

void startHelperAsUnprivileged(QProcess& p, const QString& folder) {
    p.setProcessChannelMode(QProcess::SeparateChannels);
    p.setChildProcessModifier([] {
        // Permission bits do not stop root, so a child started by root gives up its rights. Any
        // other user is bound by them already and stays as they are.
        if (::geteuid() == 0) {
            constexpr gid_t nobodyGroup = 65534;
            constexpr uid_t nobody = 65534;
            // The user is changed last, because once root is given up the groups can no longer be
            // set.
            if (::setgroups(0, nullptr) != 0 || ::setgid(nobodyGroup) != 0 || ::setuid(nobody) != 0)
                ::_exit(99); // the test sees an exit code no start-up gives
        }
    });
    p.start(QStringLiteral(ZINDO_PREPARE_HELPER), {folder});
}

// Gives every seventh person a note longer than a 4096-byte page, so that part of it must go to
// overflow pages. Person 7 gets 4100 + 259 = 4359 characters; the longest possible is 13099.
bool lengthenNotes(const QString& path) {
    try {
        SQLite::Database db(nativePath(path), SQLite::OPEN_READWRITE);
        SQLite::Transaction tx(db);
        SQLite::Statement ids(db, "SELECT ID FROM Data WHERE ID % 7 = 0");
        SQLite::Statement q(db, "UPDATE Data SET NOTES = ? WHERE ID = ?");
        while (ids.executeStep()) {
            const qint64 id = ids.getColumn(0).getInt64();
            // From just over one page to a few pages long, each note its own text.
            const int length = 4100 + static_cast<int>(id * 37 % 9000);
            QString note = QStringLiteral("Long note of %1: ").arg(id);
            // Adds the length reached so far, again and again, so the text differs along its way
            // and a lost or exchanged part shows. The last piece can go too far and is cut off
            // below.
            while (note.size() < length)
                note += QStringLiteral("%1 ").arg(note.size());
            q.bind(1, note.left(length).toStdString());
            q.bind(2, static_cast<int64_t>(id));
            q.exec();
            q.reset();
        }
        tx.commit();
    } catch (const std::exception& e) {
        return failed(QStringLiteral("the notes of %1 were not lengthened: %2").arg(path, QString::fromUtf8(e.what())));
    }
    return true;
}

namespace {
// Runs the sqlite3 tool on path with script; kill ends it with SIGKILL once the script is done, before it closes.
bool runSqliteTool(const QString& path, const QByteArray& script, bool kill) {
    const QString sqlite3 = QStandardPaths::findExecutable(QStringLiteral("sqlite3"));
    if (sqlite3.isEmpty())
        return failed(QStringLiteral("the sqlite3 tool is needed"));
    QProcess tool;
    // With -bail the tool stops at the first error, so "done" is not printed after a statement
    // that failed. The script must not print that word itself, as it would be taken for the end.
    tool.start(sqlite3, {QStringLiteral("-bail"), path});
    if (!tool.waitForStarted())
        return failed(QStringLiteral("the sqlite3 tool did not start"));
    tool.write(script + ".print done\n");
    QByteArray seen;
    // A generous guard, not a timing: the tool prints "done" when every statement before it has been run.
    for (int i = 0; i < 600 && !seen.contains("done") && tool.state() != QProcess::NotRunning; ++i) {
        tool.waitForReadyRead(100);
        seen += tool.readAllStandardOutput();
    }
    // Takes what arrived between the last read and the end of the tool, which may hold the "done".
    seen += tool.readAllStandardOutput();
    const QByteArray errors = tool.readAllStandardError();
    if (!seen.contains("done") || !errors.isEmpty()) {
        tool.kill();
        tool.waitForFinished();
        return failed(QStringLiteral("the sqlite3 tool failed on %1: %2").arg(path, QString::fromLocal8Bit(errors)));
    }
    // Killed while its input is still open, the tool cannot close the database, so its log stays
    // behind. Closing the input instead lets it reach the end of the script and shut down in the
    // normal way.
    if (kill)
        tool.kill();
    else
        tool.closeWriteChannel();
    // A killed tool has no useful exit code, so for it only the end of the process counts.
    return (tool.waitForFinished(30000) && (kill || tool.exitCode() == 0)) ||
           failed(QStringLiteral("the sqlite3 tool did not end"));
}
} // namespace

// Leaves the file as a writer in WAL mode would, closed or killed, and puts the people it should
// then hold into everyone. The same changes are first made to a copy by a tool that ends normally,
// so the expected people do not depend on reading the log. From 1000 people, 90 are deleted and
// 300 added, which gives 1210.
bool leaveWalWriter(const QString& path, WalLeftover how, QStringList& everyone) {
    const QByteArray changes =
        "BEGIN; UPDATE Data SET NOTES = 'Changed in WAL mode' WHERE ID % 7 = 0; COMMIT;\n"
        "BEGIN; DELETE FROM Data WHERE ID % 11 = 0; COMMIT;\n"
        "BEGIN; WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 300) "
        "INSERT INTO Data (FIRST_NAME, LAST_NAME, NOTES) SELECT 'Logged', 'Logged' || i, 'Only in the log' FROM n; "
        "COMMIT;\n";
    const QString copy = path + QStringLiteral(".expected");
    // A copy left by an earlier run would make QFile::copy fail, as it does not overwrite.
    QFile::remove(copy);
    if (!QFile::copy(path, copy) || !runSqliteTool(copy, changes, false))
        return failed(QStringLiteral("the changes were not made to a copy of %1").arg(path));
    everyone = dumpPeople(copy);
    if (everyone.isEmpty() || !QFile::remove(copy))
        return failed(QStringLiteral("the copy of %1 does not read or stays").arg(path));

    const bool kill = how != WalLeftover::Closed;
    // Without automatic checkpoints the changes stay in the log. Otherwise SQLite could move part
    // of them into the database before the kill.
    if (!runSqliteTool(path, "PRAGMA journal_mode=WAL;\nPRAGMA wal_autocheckpoint=0;\n" + changes, kill))
        return false;
    const QString wal = path + QStringLiteral("-wal"), shm = path + QStringLiteral("-shm");
    // The last connection to close moves the log into the database and deletes it, but the file
    // stays marked as WAL in its header.
    if (!kill)
        return (headerJournalKind(path) == QStringLiteral("wal") && !QFile::exists(wal)) ||
               failed(QStringLiteral("%1 is not a closed file in WAL mode").arg(path));
    // The log's own header is 32 bytes long, so only a larger file can hold changes.
    if (QFileInfo(wal).size() <= 32 || !QFile::exists(shm))
        return failed(QStringLiteral("the killed writer left no log beside %1").arg(path));
    // The index file can be rebuilt from the log, so deleting it leaves a state that still holds
    // every change.
    return how == WalLeftover::LogAndIndex || QFile::remove(shm) ||
           failed(QStringLiteral("%1 was not removed").arg(shm));
}

// Adds a table, indexes, a view and a trigger of the user's own beside Data. Of 3000 visits the
// last ten are deleted, so 2990 remain while the AUTOINCREMENT counter stays at 3000; a copy that
// rebuilds the counter from the rows would lose that. The trigger means that deleting people
// afterwards deletes their visits too.
bool addUserObjects(const QString& path) {
    return runSqliteTool(path,
                         "CREATE TABLE Visits (VisitID INTEGER PRIMARY KEY AUTOINCREMENT, PersonID INTEGER, Day TEXT, "
                         "Note TEXT);\n"
                         "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 3000) "
                         "INSERT INTO Visits (PersonID, Day, Note) SELECT i % 500 + 1, date('2020-01-01', '+' || i || "
                         "' days'), 'Visit ' || i || ': talked about the new kitchen and the garden.' FROM n;\n"
                         "DELETE FROM Visits WHERE VisitID > 2990;\n"
                         "CREATE INDEX VisitsByDay ON Visits (Day);\n"
                         "CREATE INDEX DataByCity ON Data (CITY, COMPANY);\n"
                         "CREATE VIEW VisitCount AS SELECT PersonID, count(*) AS n FROM Visits GROUP BY PersonID;\n"
                         "CREATE TRIGGER ForgetVisits AFTER DELETE ON Data BEGIN DELETE FROM Visits WHERE PersonID = "
                         "old.ID; END;\n",
                         false);
}

QStringList userSchema(const QString& path) {
    QStringList objects;
    try {
        SQLite::Database db(nativePath(path), SQLite::OPEN_READONLY);
        // Automatic indexes have no SQL text and are left out by the first condition. The
        // underscore is escaped because LIKE would otherwise match any character there.
        SQLite::Statement q(db, "SELECT type, name, sql FROM sqlite_schema WHERE sql IS NOT NULL AND name NOT LIKE "
                                "'sqlite\\_%' ESCAPE '\\' AND name <> 'Data' COLLATE NOCASE");
        QStringList ours;
        // The program's own objects are dropped by name, in lower case, since SQLite does not tell
        // names apart by case.
        for (const SchemaObject& o : schemaObjects())
            ours << o.name.toLower();
        while (q.executeStep()) {
            const QString name = QString::fromStdString(q.getColumn(1).getString());
            if (!ours.contains(name.toLower()))
                objects << QStringLiteral("%1|%2|%3")
                               .arg(QString::fromStdString(q.getColumn(0).getString()), name,
                                    QString::fromStdString(q.getColumn(2).getString()));
        }
    } catch (const std::exception&) {
        return {};
    }
    objects.sort();
    return objects;
}

QStringList visitsOf(const QString& path) {
    QStringList rows;
    try {
        SQLite::Database db(nativePath(path), SQLite::OPEN_READONLY);
        SQLite::Statement q(db, "SELECT VisitID || '|' || PersonID || '|' || Day || '|' || Note FROM Visits ORDER BY "
                                "VisitID");
        while (q.executeStep())
            rows << QString::fromStdString(q.getColumn(0).getString());
    } catch (const std::exception&) {
        return {};
    }
    return rows;
}

// Reads the AUTOINCREMENT counter, which can be higher than the highest VisitID left: 3000 after
// addUserObjects. Returns -1 if it cannot be read.
qint64 visitsSequence(const QString& path) {
    try {
        SQLite::Database db(nativePath(path), SQLite::OPEN_READONLY);
        return db.execAndGet("SELECT seq FROM sqlite_sequence WHERE name = 'Visits'").getInt64();
    } catch (const std::exception&) {
        return -1;
    }
}

// Bytes 18 and 19 of the database header are the write and read versions: 1 for a rollback
// journal, 2 for WAL. They are read directly, because opening the database could itself change the
// files beside it.
QString headerJournalKind(const QString& path) {
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly) || !f.seek(18))
        return QString();
    const QByteArray versions = f.read(2);
    if (versions == QByteArray("\x01\x01", 2))
        return QStringLiteral("rollback");
    if (versions == QByteArray("\x02\x02", 2))
        return QStringLiteral("wal");
    return QStringLiteral("unknown");
}

// Makes a finished change in a journal mode that keeps its journal file, such as PERSIST or
// TRUNCATE; with DELETE the last check fails. Unlike the journal of makeInterruptedWrite, this one
// has nothing to undo, so everyone is read after the change.
bool leaveToolJournal(const QString& path, const QByteArray& journalMode, QStringList& everyone) {
    if (!runSqliteTool(path,
                       "PRAGMA journal_mode=" + journalMode + ";\nUPDATE Data SET CITY = 'Moved' WHERE ID % 5 = 0;\n",
                       false))
        return false;
    everyone = dumpPeople(path);
    return (!everyone.isEmpty() && QFileInfo(path + QStringLiteral("-journal")).isFile()) ||
           failed(QStringLiteral("the sqlite3 tool left no journal beside %1").arg(path));
}

QString fileMode(const QString& path) {
    struct stat st {};
    if (::stat(QFile::encodeName(path).constData(), &st) != 0)
        return QString();
    // The mask drops the file type and keeps the permission and special bits, so a regular file's
    // 0100644 is shown as 0644.
    return QStringLiteral("%1").arg(st.st_mode & 07777, 4, 8, QLatin1Char('0'));
}

bool setFileMode(const QString& path, int mode) {
    return ::chmod(QFile::encodeName(path).constData(), static_cast<mode_t>(mode)) == 0 ||
           failed(QStringLiteral("the mode of %1 was not set").arg(path));
}

QString fileOwner(const QString& path) {
    struct stat st {};
    if (::stat(QFile::encodeName(path).constData(), &st) != 0)
        return QString();
    return QStringLiteral("%1:%2").arg(st.st_uid).arg(st.st_gid);
}

// Giving a file to another user normally needs root, so a caller must expect false without it.
bool setFileOwner(const QString& path, unsigned uid, unsigned gid) {
    return ::chown(QFile::encodeName(path).constData(), uid, gid) == 0 ||
           failed(QStringLiteral("the owner of %1 was not set").arg(path));
}

bool setModified(const QString& path, const QDateTime& when) {
    QFile f(path);
    return (f.open(QIODevice::ReadWrite) && f.setFileTime(when, QFileDevice::FileModificationTime)) ||
           failed(QStringLiteral("the time of %1 was not set").arg(path));
}

// Groups the overflow pages of a table by the cell they belong to, one list for each chain in
// chain order. Ordering by path puts the pages of a cell next to each other, so a change in the
// part before the plus sign starts a new list: a+0, a+1, b+0 gives two pages and then one.
QList<QList<int>> overflowChains(const QString& path, const QString& table) {
    QList<QList<int>> chains;
    try {
        SQLite::Database db(nativePath(path), SQLite::OPEN_READONLY);
        // An overflow page's path is its cell's path and "+" its place in the chain.
        SQLite::Statement q(db,
                            "SELECT pageno, path FROM dbstat WHERE name = ? AND pagetype = 'overflow' ORDER BY path");
        q.bind(1, table.toStdString());
        QString cell;
        while (q.executeStep()) {
            const QString at = QString::fromStdString(q.getColumn(1).getString());
            const QString owner = at.section(QLatin1Char('+'), 0, 0);
            if (chains.isEmpty() || owner != cell)
                chains.append(QList<int>());
            cell = owner;
            chains.last().append(q.getColumn(0).getInt());
        }
    } catch (const std::exception& e) {
        failed(QStringLiteral("the overflow pages of %1 were not read: %2").arg(path, QString::fromUtf8(e.what())));
        return {};
    }
    return chains;
}

// An overflow page begins with the number of the next page in four big-endian bytes, and 0 ends
// the chain. Only these are replaced, so the page keeps its content while the chain leads
// elsewhere; 258 is written as 00 00 01 02.
bool setOverflowNext(const QString& path, int pageNo, quint32 next) {
    QByteArray pointer(4, '\0');
    for (int i = 0; i < 4; ++i)
        pointer[i] = static_cast<char>((next >> (8 * (3 - i))) & 0xff);
    QFile f(path);
    return atPage(f, pageNo) && writeAll(f, pointer);
}

// Maps each ID to its note, with NULL read as empty text, so the two cannot be told apart here. An
// error is logged and gives an empty map, without the notes read before it.
QMap<qint64, QString> notesOf(const QString& path) {
    QMap<qint64, QString> notes;
    try {
        SQLite::Database db(nativePath(path), SQLite::OPEN_READONLY);
        SQLite::Statement q(db, "SELECT ID, coalesce(Notes, '') FROM Data ORDER BY ID");
        while (q.executeStep())
            notes.insert(q.getColumn(0).getInt64(), QString::fromStdString(q.getColumn(1).getString()));
    } catch (const std::exception& e) {
        failed(QStringLiteral("the notes of %1 were not read: %2").arg(path, QString::fromUtf8(e.what())));
        return {};
    }
    return notes;
}
