// SPDX-License-Identifier: GPL-3.0-or-later
// The program's own tables beside table Data (the identities of table PersonUID): the start-up's check, repair,
// salvage, compaction and backup keep them, the move takes them along, and a repair that cannot read them says so.
#include "core/app/paths.h"
#include "core/data_file/relocation/data_file_move.h"
#include "core/db/data_connection.h"
#include "core/db/person_record.h"
#include "core/db/schema.h"
#include "core/interchange/person_uids.h"
#include "core/removed/removed_people.h"
#include "data_file_fixtures.h"
#include "start_up_fixtures.h"

#include <SQLiteCpp/Database.h>
#include <SQLiteCpp/Statement.h>

#include <stdexcept>

#include <QDir>
#include <QTemporaryDir>
#include <QTest>

namespace {
// Must be large enough that table PersonUID spreads over more than two leaf pages, which
// startUpKeepsThem checks before it breaks the middle one. Identities on the other leaves then
// still read, so the loss is partial and not total.
constexpr int kIdentities = 4000; // over many pages

// An SQL error becomes a warning and false, so the caller's QVERIFY stops the test there and the
// log holds SQLite's own text.
bool addIdentities(const QString& path) {
    try {
        SQLite::Database db(nativePath(path), SQLite::OPEN_READWRITE);
        db.exec(kPersonUidTable);
        // Counts i from 1 to 4000 inside SQLite. Row 1 is
        // 'urn:uuid:00000001-0000-4000-8000-000000000000' for ID 2, row 2000 is for ID 1, and row
        // 2001 is for ID 2 again: the UIDs are all different, as the table's key needs, while the
        // IDs 1 to 2000 come up twice. No person of that ID needs to be in table Data.
        db.exec("WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < " +
                std::to_string(kIdentities) +
                ") INSERT INTO PersonUID (UID, ID) SELECT 'urn:uuid:' || printf('%08d', i) || "
                "'-0000-4000-8000-000000000000', 1 + i % 2000 FROM n");
        return true;
    } catch (const std::exception& e) {
        qWarning("%s", e.what());
        return false;
    }
}

// Gives the rows as "UID=ID" in rowid order, so a comparison of two lists also finds rows that
// changed places. A file or table that does not read gives one marker row and not an empty list,
// which would look like an empty table.
QStringList identities(const QString& path) {
    QStringList out;
    try {
        SQLite::Database db(nativePath(path), SQLite::OPEN_READONLY);
        SQLite::Statement q(db, "SELECT UID || '=' || ID FROM PersonUID ORDER BY rowid");
        while (q.executeStep())
            out << QString::fromStdString(q.getColumn(0).getString());
    } catch (const std::exception&) {
        return {QStringLiteral("does not read")};
    }
    return out;
}
// Removed people in the bin, over many pages.
bool addRemovedPeople(const QString& path) {
    try {
        SQLite::Database db(nativePath(path), SQLite::OPEN_READWRITE);
        db.exec(kRemovedPersonTable);
        // Row 1 reads back as "1|1 2|100001|Gone 1". BinID is left to SQLite, which numbers the
        // rows 1 to 3000; binExpiredByStartUp picks its rows by that number. The 200 letters in
        // NOTES fill the pages, and the removal time of now keeps these people inside the days
        // kept until a test dates them back.
        db.exec("WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 3000) INSERT INTO "
                "RemovedPerson (REMOVED, LINKS, ID, LAST_NAME, NOTES) SELECT datetime('now'), i || ' ' || (i + 1), "
                "100000 + i, 'Gone ' || i, printf('%.*c', 200, 'n') FROM n");
        return true;
    } catch (const std::exception& e) {
        qWarning("%s", e.what());
        return false;
    }
}

// BinID is part of the text, so a compaction or salvage that numbered the bin anew would fail the
// comparison even with all the people there. REMOVED and NOTES are not part of it.
QStringList removedPeople(const QString& path) {
    QStringList out;
    try {
        SQLite::Database db(nativePath(path), SQLite::OPEN_READONLY);
        SQLite::Statement q(db, "SELECT BinID || '|' || LINKS || '|' || ID || '|' || LAST_NAME FROM RemovedPerson "
                                "ORDER BY BinID");
        while (q.executeStep())
            out << QString::fromStdString(q.getColumn(0).getString());
    } catch (const std::exception&) {
        return {QStringLiteral("does not read")};
    }
    return out;
}

// The script may hold several statements. They run without a transaction around them, so a failure
// halfway leaves the earlier ones done; the false returned must end the test.
bool runSql(const QString& path, const QString& script) {
    try {
        SQLite::Database db(nativePath(path), SQLite::OPEN_READWRITE);
        db.exec(script.toStdString());
        return true;
    } catch (const std::exception& e) {
        qWarning("%s", e.what());
        return false;
    }
}

// Reads the first column and nothing else, so a select joins what it wants to see with ||. A NULL
// anywhere in such a join makes the whole row NULL, which arrives here as an empty string. An
// error comes back as a row with SQLite's text, to show up in the failed comparison.
QStringList rowsOf(const QString& path, const QString& select) {
    QStringList out;
    try {
        SQLite::Database db(nativePath(path), SQLite::OPEN_READONLY);
        SQLite::Statement q(db, select.toStdString());
        while (q.executeStep())
            out << QString::fromStdString(q.getColumn(0).getString());
    } catch (const std::exception& e) {
        return {QStringLiteral("does not read: ") + QString::fromUtf8(e.what())};
    }
    return out;
}
} // namespace

// Most tests here follow one path: make a data file in a temporary folder of their own, add rows
// or break a page with the file closed, run startUp on the folder, then read the tables back and
// look at the dialogs it recorded. The tests share no state, so their order does not matter. A
// slot ending in _data fills the rows that the slot of the same name fetches by column name.
class TestProgramTables : public QObject {
    Q_OBJECT
private slots:
    void newFileHasThem();
    void startUpKeepsThem_data();
    void startUpKeepsThem();
    void moveTakesThem();
    void binKeptByStartUp_data();
    void binKeptByStartUp();
    void binExpiredByStartUp_data();
    void binExpiredByStartUp();
    void otherShapeMadeAgain_data();
    void otherShapeMadeAgain();
    void syncOfLostPeopleDropped();
};

void TestProgramTables::newFileHasThem() {
    QTemporaryDir dir;
    const QString data = dir.filePath("roster.mdb");
    createEmptyDataFile(data);
    SQLite::Database db(nativePath(data), SQLite::OPEN_READONLY);
    for (const char* table : {"PersonUID", "SyncState", "SyncBook", "SyncKept"}) {
        // count(*) gives a row even where nothing matches, so a table that is not there shows as 0
        // and is named in the failure. The condition on type keeps a view or an index of that name
        // from passing.
        SQLite::Statement q(db, "SELECT count(*) FROM sqlite_schema WHERE type = 'table' AND name = ?");
        q.bind(1, table);
        QVERIFY(q.executeStep());
        QVERIFY2(q.getColumn(0).getInt() == 1, table);
    }
}

void TestProgramTables::startUpKeepsThem_data() {
    QTest::addColumn<QString>("broken"); // whose leaf page is overwritten; empty: none
    // True where the broken page holds identities themselves. A broken leaf of Data may cost
    // people but must not cost an identity, and an index can be built again from its table.
    QTest::addColumn<bool>("someLost");
    QTest::newRow("sound file: compaction and backup") << QString() << false;
    QTest::newRow("leaf of Data: salvaged") << "Data" << false;
    QTest::newRow("leaf of an index: mended in place") << "LAST_NAME" << false;
    QTest::newRow("leaf of PersonUID: told") << "PersonUID" << true;
}

void TestProgramTables::startUpKeepsThem() {
    QFETCH(QString, broken);
    QFETCH(bool, someLost);
    QTemporaryDir dir;
    const QString data = dir.filePath("roster.mdb");
    QVERIFY(makePeopleFile(data, kPeople));
    QVERIFY(addIdentities(data));
    const QStringList before = identities(data);
    QCOMPARE(before.size(), kIdentities);
    if (!broken.isEmpty()) {
        const QList<int> leaves = pagesOf(data, broken, "leaf");
        // With more than two leaves the middle one is neither the first nor the last: of 3 leaves
        // it is index 1, of 4 it is index 2. Sound rows are then left on both sides of the gap.
        QVERIFY(leaves.size() > 2);
        QVERIFY(overwritePage(data, leaves[leaves.size() / 2]));
    }

    const auto s = startUp(dir.path());
    QVERIFY(s->ok);
    QVERIFY2(s->dialogs.allDone(), qPrintable(s->dialogs.report()));
    QVERIFY(integrityOk(data));
    const QStringList after = identities(data);
    const QString told = "Not all of what Zindo keeps beside the people could be read: part of the identities people "
                         "were given for the exchange with other address books is lost.";
    if (someLost) {
        // The marker row of identities() would pass this size check, being one row against 4000;
        // the loop below catches it, since no row of before has that text.
        QVERIFY(after.size() < before.size() && !after.isEmpty());
        for (const QString& row : after)
            QVERIFY2(before.contains(row), qPrintable(row));
        QCOMPARE(s->dialogs.messages.size(), 1);
        QVERIFY2(s->dialogs.messages[0].contains(told), qPrintable(s->dialogs.messages[0]));
    } else {
        QCOMPARE(after, before);
        // Other messages are allowed here, since a broken leaf of Data can lose people and the
        // user is told so. What must not appear is the sentence about lost identities.
        for (const QString& m : s->dialogs.messages)
            QVERIFY2(!m.contains(told), qPrintable(m));
    }
    // The backup made at this start holds them as the data file does.
    QCOMPARE(identities(dir.filePath("rostback.mdb")), after);
}

// The identities name IDs up to 2000 in a file made with 100 people, so the move has to take the
// table as it stands and not just the identities of people who are there.
void TestProgramTables::moveTakesThem() {
    QTemporaryDir from, to;
    QVERIFY(makePeopleFile(from.filePath("roster.mdb"), 100));
    QVERIFY(addIdentities(from.filePath("roster.mdb")));
    const QStringList before = identities(from.filePath("roster.mdb"));
    const DataFilesMove m = moveDataFiles(from.path(), to.path());
    QVERIFY2(m.moved, qPrintable(m.problem));
    QCOMPARE(identities(to.filePath("roster.mdb")), before);
}

void TestProgramTables::binKeptByStartUp_data() {
    QTest::addColumn<QString>("broken");
    QTest::newRow("sound file: compaction and backup") << QString();
    QTest::newRow("leaf of Data: salvaged") << "Data";
}

// The bin of removed people goes wherever the people go: the compaction, the backup and a salvage keep it whole.
void TestProgramTables::binKeptByStartUp() {
    QFETCH(QString, broken);
    QTemporaryDir dir;
    const QString data = dir.filePath("roster.mdb");
    QVERIFY(makePeopleFile(data, kPeople));
    QVERIFY(addRemovedPeople(data));
    const QStringList before = removedPeople(data);
    // Makes sure the comparisons further down work on a full bin: had the bin not read, before
    // would be the single marker row, and an equally unreadable bin after the start would match
    // it.
    QCOMPARE(before.size(), 3000);
    if (!broken.isEmpty()) {
        const QList<int> leaves = pagesOf(data, broken, "leaf");
        QVERIFY(leaves.size() > 2);
        QVERIFY(overwritePage(data, leaves[leaves.size() / 2]));
    }
    const auto s = startUp(dir.path());
    QVERIFY(s->ok);
    QVERIFY2(s->dialogs.allDone(), qPrintable(s->dialogs.report()));
    QCOMPARE(removedPeople(data), before);
    QCOMPARE(removedPeople(dir.filePath("rostback.mdb")), before);
}

void TestProgramTables::binExpiredByStartUp_data() {
    QTest::addColumn<bool>("rotationStopped");
    QTest::newRow("compacted: the copy's bin") << false;
    QTest::newRow("the rotation stopped after the copy: the data file's bin") << true;
}

// A start drops the removed people older than the days kept: from the compacted copy before its check, or, where
// that copy does not take the data file's place, from the data file itself. The backup keeps the bin as it was.
void TestProgramTables::binExpiredByStartUp() {
    QFETCH(bool, rotationStopped);
    QTemporaryDir dir;
    const QString data = dir.filePath("roster.mdb");
    QVERIFY(makePeopleFile(data, kPeople));
    QVERIFY(addRemovedPeople(data));
    {
        SQLite::Database db(nativePath(data), SQLite::OPEN_READWRITE);
        // Dates back BinID 3, 6, 9 and so on, 1000 of the 3000 rows, beyond the days kept. The
        // other rows keep the time of their insertion, so a start that emptied the bin altogether
        // would fail too.
        db.exec("UPDATE RemovedPerson SET REMOVED = datetime('now', '-40 days') WHERE BinID % 3 = 0");
    }
    const QStringList before = removedPeople(data);
    QStringList kept;
    // The first field is the BinID: "3|3 4|100003|Gone 3" is expected to go, "4|4 5|100004|Gone 4"
    // to stay.
    for (const QString& row : before)
        if (row.section('|', 0, 0).toInt() % 3 != 0)
            kept << row;
    QCOMPARE(kept.size(), 2000);
    // Taken before the start, so that the test can tell afterwards whether the compacted copy took
    // the data file's place or the original file is still there.
    const QString identity = fileIdentity(data);
    std::function<void(PreparationStep)> afterStep;
    if (rotationStopped)
        afterStep = [](PreparationStep step) {
            // Throws after the compaction step and lets the other steps pass. The start must
            // survive this and still report ok, with the expired people dropped from the file that
            // stayed in place.
            if (step == PreparationStep::Compacted)
                throw std::runtime_error("the disk went away");
        };
    const auto s = startUp(dir.path(), afterStep);
    QVERIFY(s->ok);
    QCOMPARE(removedPeople(data), kept);
    QVERIFY(integrityOk(data));
    // The identity must stay the same exactly when the rotation was stopped. Without this check,
    // both rows of the test could go through the same path unnoticed.
    QCOMPARE(fileIdentity(data) == identity, rotationStopped);
    // The backup must hold all 3000 rows, the 1000 expired ones included, since it is the file as
    // it was before the bin was cleared.
    if (!rotationStopped)
        QCOMPARE(removedPeople(dir.filePath("rostback.mdb")), before);
}

void TestProgramTables::otherShapeMadeAgain_data() {
    QTest::addColumn<QString>("table");
    QTest::addColumn<QString>("change"); // what another program did with the sqlite3 tool
    QTest::addColumn<QString>("select"); // the rows looked at, after the start
    QTest::addColumn<QStringList>("rows");
    QTest::addColumn<bool>("remade");
    QTest::addColumn<bool>("someLost");
    // Ordering by rowid shows the order in which the rows were put into the remade table. It also
    // fails on a table WITHOUT ROWID, so such a table left as it was would not pass.
    const QString uids = "SELECT UID || '=' || ID FROM PersonUID ORDER BY rowid";
    const QString bin = "SELECT ifnull(LAST_NAME, '-') || '|' || REMOVED || '|' || LINKS FROM RemovedPerson ORDER BY "
                        "BinID";
    // Deliberately not in alphabetical order, so that rows sorted by their key would be noticed.
    // Where 'b' comes twice, the first row, b=2, is the one to stay, and b=5 is the loss to be
    // told.
    const QStringList bUids{"b=2", "a=1", "c=3"};
    QTest::newRow("PersonUID without its key: rows kept in their order")
        << "PersonUID"
        << "DROP TABLE PersonUID; CREATE TABLE PersonUID (UID TEXT, ID INTEGER); INSERT INTO PersonUID VALUES "
           "('b', 2), ('a', 1), ('c', 3)"
        << uids << bUids << true << false;
    QTest::newRow("PersonUID without its key, a UID twice: the second lost")
        << "PersonUID"
        << "DROP TABLE PersonUID; CREATE TABLE PersonUID (UID TEXT, ID INTEGER); INSERT INTO PersonUID VALUES "
           "('b', 2), ('a', 1), ('b', 5), ('c', 3)"
        << uids << bUids << true << true;
    // Such a table stores its rows by key and keeps no order of insertion, so a, b, c is expected
    // although b was inserted first.
    QTest::newRow("PersonUID WITHOUT ROWID")
        << "PersonUID"
        << "DROP TABLE PersonUID; CREATE TABLE PersonUID (UID TEXT PRIMARY KEY NOT NULL, ID INTEGER) WITHOUT ROWID; "
           "INSERT INTO PersonUID VALUES ('b', 2), ('a', 1), ('c', 3)"
        << uids << QStringList{"a=1", "b=2", "c=3"} << true << false;
    // A view holds no rows of its own. The 50 it would show must not be copied into the new table,
    // and replacing it is not a loss.
    QTest::newRow("PersonUID a view: the table made, nothing lost")
        << "PersonUID"
        << "DROP TABLE PersonUID; CREATE VIEW PersonUID AS SELECT 'u' || ID AS UID, ID FROM Data" << uids
        << QStringList{} << true << false;
    QTest::newRow("RemovedPerson of other columns: its rows do not fit")
        << "RemovedPerson"
        << "DROP TABLE RemovedPerson; CREATE TABLE RemovedPerson (x); INSERT INTO RemovedPerson VALUES ('Gone')" << bin
        << QStringList{} << true << true;
    // The columns must be matched by name and not by position, or LAST_NAME would land in another
    // column. The second row's empty LINKS must stay empty, hence the bar at the end of its
    // expected text.
    QTest::newRow("RemovedPerson in another order, without its key: rows kept")
        << "RemovedPerson"
        << "DROP TABLE RemovedPerson; CREATE TABLE RemovedPerson (LAST_NAME TEXT, BinID INTEGER, REMOVED TEXT NOT "
           "NULL, LINKS TEXT NOT NULL DEFAULT '', ID INTEGER, PREFIX TEXT, FIRST_NAME TEXT, SUFFIX TEXT, COMPANY "
           "TEXT, ADDR TEXT, CITY TEXT, STATE TEXT, ZIP TEXT, PHONE TEXT, FAX_PHONE TEXT, HOME_PHONE TEXT, E_MAIL "
           "TEXT, TITLE TEXT, REFERRED INTEGER, NOTES TEXT); INSERT INTO RemovedPerson (LAST_NAME, BinID, REMOVED, "
           "LINKS) VALUES ('One', 1, '2026-12-01 10:00:00', '4 5'), ('Two', 2, '2026-12-02 10:00:00', '')"
        << bin << QStringList{"One|2026-12-01 10:00:00|4 5", "Two|2026-12-02 10:00:00|"} << true << false;
    // The numbers turn to text in the select's joins, so the expected row is the same whichever
    // type the remade table stores them as.
    QTest::newRow("PersonDates STRICT, of other types")
        << "PersonDates"
        << "DROP TABLE PersonDates; CREATE TABLE PersonDates (ID INTEGER PRIMARY KEY, ADDED INTEGER, CHANGED "
           "INTEGER) STRICT; INSERT INTO PersonDates VALUES (1, 20261201, 20261202)"
        << "SELECT ID || ' ' || ADDED || ' ' || CHANGED FROM PersonDates" << QStringList{"1 20261201 20261202"} << true
        << false;
    QTest::newRow("SyncBook with a column of the user's own: left as it is")
        << "SyncBook"
        << "DROP TABLE SyncBook; CREATE TABLE SyncBook (URL TEXT PRIMARY KEY NOT NULL, TOKEN TEXT, NOTE TEXT); "
           "INSERT INTO SyncBook VALUES ('https://dav.example/book/', 't1', 'mine')"
        << "SELECT URL || ' ' || TOKEN || ' ' || NOTE FROM SyncBook" << QStringList{"https://dav.example/book/ t1 mine"}
        << false << false;
    // Table Data without a column is salvaged into a new file: the program's tables come along the same way.
    QTest::newRow("salvaged: PersonUID without its key")
        << "PersonUID"
        << "ALTER TABLE Data DROP COLUMN FAX_PHONE; DROP TABLE PersonUID; CREATE TABLE PersonUID (UID TEXT, ID "
           "INTEGER); INSERT INTO PersonUID VALUES ('b', 2), ('a', 1), ('b', 5), ('c', 3)"
        << uids << bUids << true << true;
}

// One of the program's own tables made again by another program in another shape (the sqlite3 tool): the start's
// check finds it, keeps the file aside and makes the table again as the program makes it, with the rows that fit,
// telling what did not; the program's work on it goes through again. A column of the user's own that the
// program's writes can leave empty is no other shape.
void TestProgramTables::otherShapeMadeAgain() {
    QFETCH(QString, table);
    QFETCH(QString, change);
    QFETCH(QString, select);
    QFETCH(QStringList, rows);
    QFETCH(bool, remade);
    QFETCH(bool, someLost);
    QTemporaryDir dir;
    const QString data = dir.filePath("roster.mdb");
    QVERIFY(makePeopleFile(data, 50));
    // The scripts drop tables without IF EXISTS, so this also relies on makePeopleFile having made
    // the program's tables already.
    QVERIFY(runSql(data, change));
    // Read after the change, since one script also alters table Data; ID and LAST_NAME are in the
    // table in all the cases.
    const QStringList peopleBefore = rowsOf(data, "SELECT ID || ' ' || LAST_NAME FROM Data ORDER BY ID");

    const auto s = startUp(dir.path());
    QVERIFY(s->ok);
    QVERIFY2(s->dialogs.allDone(), qPrintable(s->dialogs.report()));
    QCOMPARE(rowsOf(data, "SELECT ID || ' ' || LAST_NAME FROM Data ORDER BY ID"), peopleBefore);
    QCOMPARE(rowsOf(data, select), rows);
    const QString contents = ownTableContents(table);
    const QStringList kept = QDir(dir.path()).entryList({"roster.damaged-*.mdb"}, QDir::Files);
    // A shape the program can work with must cause no dialog and no file kept aside. The checks
    // after this block know the statements of PersonUID, RemovedPerson and PersonDates; a new row
    // with remade set for another table needs its statement added there.
    if (!remade) {
        QVERIFY2(s->dialogs.shown.isEmpty(), qPrintable(s->dialogs.shown.join('\n')));
        QVERIFY(kept.isEmpty());
        return;
    }
    QCOMPARE(s->dialogs.messages.size(), 1);
    const QString told = s->dialogs.messages[0];
    QVERIFY2(told.contains("Another program had changed the table in which Zindo keeps " + contents + ";"),
             qPrintable(told));
    // Checked in both directions: a loss must be told, and a remake that kept all the rows must
    // not claim one.
    QCOMPARE(told.contains("part of " + contents + " is lost"), someLost);
    QCOMPARE(kept.size(), 1);
    QVERIFY2(told.contains(kept[0]), qPrintable(told));
    // The table is as the program makes it, and its work on it goes through.
    QCOMPARE(rowsOf(data, "SELECT sql FROM sqlite_schema WHERE name = '" + table + "'"),
             QStringList{QString::fromLatin1(table == "PersonUID"       ? kPersonUidTable
                                             : table == "RemovedPerson" ? kRemovedPersonTable
                                                                        : kPersonDatesTable)
                             .replace("IF NOT EXISTS ", "")});
    // These writes run whichever table was changed, so they also show that a remake of one table
    // leaves the others usable.
    DataConnection conn(data);
    PersonRecord removed;
    removed[Col::LAST_NAME] = QStringLiteral("Removed");
    QVERIFY(RemovedPeople::keep(conn.db(), removed, {}) > 0);
    PersonUids uids(conn);
    uids.give(7, QStringLiteral("urn:uuid:given"));
    QCOMPARE(uids.personOf(QStringLiteral("urn:uuid:given")), std::optional<qint64>(7));
}

// After a salvage that lost people, the sync state of those people goes (the next sync takes their cards back from
// the server instead of removing them there); the state of the people it kept, and of those in the bin (removed by
// the user, a removal still to travel), stays.
void TestProgramTables::syncOfLostPeopleDropped() {
    QTemporaryDir dir;
    const QString data = dir.filePath("roster.mdb");
    QVERIFY(makePeopleFile(data, kPeople));
    {
        SQLite::Database db(nativePath(data), SQLite::OPEN_READWRITE);
        for (const char* table : {kPersonUidTable, kRemovedPersonTable, kSyncStateTable, kSyncKeptTable})
            db.exec(table);
        // Everyone synced, and one more since removed by the user (in the bin, ID 9000).
        db.exec("INSERT INTO PersonUID (UID, ID) SELECT 'u' || ID, ID FROM Data");
        // ID 9000 belongs to nobody in table Data; the row in the bin below is what tells this
        // removed person from one lost with a broken page.
        db.exec("INSERT INTO PersonUID (UID, ID) VALUES ('binned', 9000)");
        db.exec("INSERT INTO RemovedPerson (REMOVED, ID, LAST_NAME) VALUES (datetime('now'), 9000, 'Gone')");
        // Selecting from PersonUID gives SyncState and SyncKept a row for each identity, the
        // binned one included: kPeople + 1 rows in both.
        db.exec("INSERT INTO SyncState (UID, HREF, ETAG) SELECT UID, UID || '.vcf', 'e' FROM PersonUID");
        db.exec("INSERT INTO SyncKept (UID, PROPS) SELECT UID, '{}' FROM PersonUID");
    }
    const QList<int> leaves = pagesOf(data, "Data", "leaf");
    QVERIFY(leaves.size() > 2);
    QVERIFY(overwritePage(data, leaves[leaves.size() / 2]));

    const auto s = startUp(dir.path());
    QVERIFY(s->ok);
    const int saved = peopleIn(data);
    // Both halves matter: with nobody lost there would be no sync state to drop, and with nobody
    // saved none to keep.
    QVERIFY(saved > 0 && saved < kPeople);
    SQLite::Database db(nativePath(data), SQLite::OPEN_READONLY);
    const auto column = [&db](const char* sql) {
        QStringList out;
        SQLite::Statement q(db, sql);
        while (q.executeStep())
            out << QString::fromStdString(q.getColumn(0).getString());
        return out;
    };
    // The UIDs that must be left: 'u' and the ID for those still in Data, plus 'binned'. If person
    // 57 was lost, 'u57' must be gone from both sync tables. The order is that of text, 'u10'
    // before 'u2', and the selects below sort the same way, so the lists can be compared directly.
    const QStringList named = column("SELECT 'u' || ID FROM Data UNION ALL SELECT 'binned' ORDER BY 1");
    QCOMPARE(named.size(), saved + 1);
    QCOMPARE(column("SELECT UID FROM SyncState ORDER BY 1"), named);
    QCOMPARE(column("SELECT UID FROM SyncKept ORDER BY 1"), named);
    // The identities stay: a card that comes back meets its UID.
    QCOMPARE(column("SELECT count(*) FROM PersonUID"), QStringList{QString::number(kPeople + 1)});
}

// Runs the tests without a GUI application. The include after it is needed because a class with
// Q_OBJECT is declared in this source file and not in a header.
QTEST_GUILESS_MAIN(TestProgramTables)
#include "tst_program_tables.moc"
