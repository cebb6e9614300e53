// SPDX-License-Identifier: GPL-3.0-or-later
// The check and the repair of a damaged data file: damaged files as the start-up finds them (each made here), the
// indexes mended in place, the people salvaged from a broken table, and a schema that lacks parts.
#include "core/app/paths.h"
#include "core/data_file/repair/data_file_repair.h"
#include "core/data_file/repair/data_file_salvage.h"
#include "core/db/data_connection.h"
#include "core/db/schema.h"
#include "data_file_fixtures.h"
#include "start_up_fixtures.h"
#include "support/file_fixture.h"
#include "support/people_fixture.h"

#include <QDir>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>

#include <SQLiteCpp/Database.h>
#include <SQLiteCpp/Statement.h>

namespace {
enum Damage { ZeroBytes, RandomBytes, Truncated, DataPage, IndexPage, AlteredKeys, Folder, InterruptedWrite };
enum Shape { DroppedObjects, HandMadeTable, LowerCaseNames };
} // namespace

class TestRepair : public QObject {
    Q_OBJECT
private slots:
    void damagedFiles_data();
    void damagedFiles();
    void repairMendsIndexesInPlace_data();
    void repairMendsIndexesInPlace();
    void salvageKeepsEveryReadablePerson();
    void salvageNeverGivesANamedIdAgain();
    void salvageReachesEveryIntactLeaf_data();
    void salvageReachesEveryIntactLeaf();
    void incompleteSchema_data();
    void incompleteSchema();
    void userObjectsAreKept_data();
    void userObjectsAreKept();
};

void TestRepair::damagedFiles_data() {
    QTest::addColumn<int>("damage");
    QTest::addColumn<bool>("withBackup");
    QTest::addColumn<QStringList>("messages"); // unrepairable, lossy, restore, in order
    QTest::addColumn<QStringList>("files");
    QTest::addColumn<int>("peopleMin");
    QTest::addColumn<int>("peopleMax");
    QTest::addColumn<bool>("newFile"); // CreateFile made the data file (progress 25, 30, 35)

    const QStringList rotated{"roster.mdb", "rostback.mdb"};
    const QStringList keptAndRotated{"roster.damaged-*.mdb", "roster.mdb", "rostback.mdb"};
    const QStringList keptBoth{"roster.damaged-*.mdb", "roster.mdb", "rostback.before-repair-*.mdb", "rostback.mdb"};
    const int n = kPeople, b = kBackupPeople;
    for (bool backup : {false, true}) {
        const char* with = backup ? ", backup" : ", no backup";
        const QStringList unrepairable = backup ? QStringList{"unrepairable", "restore"} : QStringList{"unrepairable"};
        const int restored = backup ? b : 0;
        // Nothing in it can be read: it is kept aside, and the start goes on as for a missing file.
        QTest::newRow(qPrintable(QStringLiteral("zero bytes%1").arg(with)))
            << int(ZeroBytes) << backup << unrepairable << keptAndRotated << restored << restored << !backup;
        QTest::newRow(qPrintable(QStringLiteral("random bytes%1").arg(with)))
            << int(RandomBytes) << backup << unrepairable << keptAndRotated << restored << restored << !backup;
        QTest::newRow(qPrintable(QStringLiteral("folder%1").arg(with)))
            << int(Folder) << backup << unrepairable << keptAndRotated << restored << restored << !backup;
        // Part of the table reads: those people are salvaged, the user is told, and the backup is kept too.
        QTest::newRow(qPrintable(QStringLiteral("truncated%1").arg(with)))
            << int(Truncated) << backup << QStringList{"lossy"} << (backup ? keptBoth : keptAndRotated) << 1 << n - 1
            << false;
        QTest::newRow(qPrintable(QStringLiteral("page of Data%1").arg(with)))
            << int(DataPage) << backup << QStringList{"lossy"} << (backup ? keptBoth : keptAndRotated) << n - 100
            << n - 1 << false;
        // The index is dropped and built again: nobody is lost and nothing is said.
        QTest::newRow(qPrintable(QStringLiteral("index page%1").arg(with)))
            << int(IndexPage) << backup << QStringList{} << keptAndRotated << n << n << false;
        // Keys that no longer match their rows but sit in sound pages are seen only by a full integrity check,
        // which costs several times the whole preparation: the start does not see them (the repair mends them
        // when it runs, see repairMendsIndexesInPlace).
        QTest::newRow(qPrintable(QStringLiteral("altered index keys%1").arg(with)))
            << int(AlteredKeys) << backup << QStringList{} << rotated << n << n << false;
        // A crash in the middle of a write is rolled back; that is not damage.
        QTest::newRow(qPrintable(QStringLiteral("interrupted write%1").arg(with)))
            << int(InterruptedWrite) << backup << QStringList{} << rotated << n << n << false;
    }
}

void TestRepair::damagedFiles() {
    QFETCH(int, damage);
    QFETCH(bool, withBackup);
    QFETCH(QStringList, messages);
    QFETCH(QStringList, files);
    QFETCH(int, peopleMin);
    QFETCH(int, peopleMax);
    QFETCH(bool, newFile);

    QTemporaryDir dir;
    const QString data = dir.filePath("roster.mdb");
    switch (damage) {
    case ZeroBytes:
        QVERIFY(writeFile(data, QByteArray()));
        break;
    case RandomBytes:
        QVERIFY(writeFile(data, randomBytes(64 * 1024, 11)));
        break;
    case Folder:
        QVERIFY(QDir(dir.path()).mkdir("roster.mdb"));
        QVERIFY(writeFile(dir.filePath("roster.mdb/inside.txt"), "not ours to delete"));
        break;
    case Truncated:
        QVERIFY(makePeopleFile(data, kPeople));
        QVERIFY(truncateFile(data, 0.6));
        break;
    case DataPage:
    case IndexPage:
    case AlteredKeys: {
        QVERIFY(makePeopleFile(data, kPeople));
        const QList<int> leaves = pagesOf(data, damage == DataPage ? "Data" : "LAST_NAME", "leaf");
        QVERIFY(!leaves.isEmpty());
        const int page = leaves[leaves.size() / 2];
        QVERIFY(damage == AlteredKeys ? alterKeysOnPage(data, page, "Name0", "Nbme0") : overwritePage(data, page));
        break;
    }
    case InterruptedWrite:
        QVERIFY(makeInterruptedWrite(data, kPeople));
        break;
    }
    if (withBackup)
        QVERIFY(makePeopleFile(dir.filePath("rostback.mdb"), kBackupPeople, "Back"));
    const QByteArray damaged = readFile(data);

    const auto s = startUp(dir.path());
    QVERIFY(s->ok);
    QVERIFY2(s->dialogs.allDone(), qPrintable(s->dialogs.report()));

    // The messages, in order, all titled Zindo.
    QCOMPARE(s->dialogs.messages.size(), messages.size());
    for (int i = 0; i < messages.size(); ++i) {
        const QString& text = s->dialogs.messages[i];
        QCOMPARE(s->dialogs.messageTitles[i], QStringLiteral("Zindo"));
        if (messages[i] == "restore") {
            QCOMPARE(text, restoreMessage);
        } else if (messages[i] == "unrepairable") {
            QVERIFY2(text.startsWith("The data file " + data +
                                     " is damaged and could not be repaired.\rIt was kept "
                                     "unchanged as " +
                                     dir.filePath("roster.damaged-")),
                     qPrintable(text));
        } else {
            static const QRegularExpression counts("^The data file .* was damaged. It has been repaired, but not "
                                                   "everyone in it could be read: (\\d+) people were saved");
            const QRegularExpressionMatch m = counts.match(text);
            QVERIFY2(m.hasMatch(), qPrintable(text));
            QCOMPARE(m.captured(1).toInt(), peopleIn(data));
            QVERIFY2(text.contains("The damaged file was kept unchanged as " + dir.filePath("roster.damaged-")),
                     qPrintable(text));
            QCOMPARE(text.contains("The automatic backup from the previous start was kept as"), withBackup);
            // With the indexes intact, the people lost are known exactly.
            if (damage == DataPage) {
                static const QRegularExpression lost("(\\d+) people were saved and (\\d+) were lost\\.");
                const QRegularExpressionMatch l = lost.match(text);
                QVERIFY2(l.hasMatch(), qPrintable(text));
                QCOMPARE(l.captured(1).toInt() + l.captured(2).toInt(), kPeople);
            }
        }
    }

    QCOMPARE(folderListing(dir.path()), sorted(files));
    const int people = peopleIn(data);
    QVERIFY2(people >= peopleMin && people <= peopleMax, qPrintable(QString::number(people)));
    QCOMPARE(peopleIn(dir.filePath("rostback.mdb")), people); // the backup is the file as it was before compaction
    if (damage != AlteredKeys) {
        QVERIFY(integrityOk(data));
    }

    // The damaged file was kept aside as it was.
    const QStringList kept = QDir(dir.path()).entryList({"roster.damaged-*"}, QDir::AllEntries | QDir::NoDotAndDotDot);
    if (!kept.isEmpty()) {
        if (damage == Folder)
            QCOMPARE(readFile(dir.filePath(kept.first() + "/inside.txt")), QByteArray("not ours to delete"));
        else
            QCOMPARE(readFile(dir.filePath(kept.first())), damaged);
    }
    if (damage == InterruptedWrite)
        QCOMPARE(dumpPeople(data).filter("half-written").size(), 0);

    const QList<int> tail{40, 50, 60, -1, 70, 80};
    QCOMPARE(s->progress, (newFile ? QList<int>{25, 30, 35} : QList<int>{30}) + tail);
}

void TestRepair::repairMendsIndexesInPlace_data() {
    QTest::addColumn<bool>("brokenPage");
    QTest::newRow("altered keys: REINDEX") << false;
    QTest::newRow("broken index page: dropped and built again") << true;
}

void TestRepair::repairMendsIndexesInPlace() {
    QFETCH(bool, brokenPage);
    QTemporaryDir dir;
    const QString data = dir.filePath("roster.mdb");
    QVERIFY(makePeopleFile(data, kPeople));
    const QStringList before = dumpPeople(data);
    const QList<int> leaves = pagesOf(data, "PrimaryKey", "leaf");
    QVERIFY(leaves.size() > 1);
    QVERIFY(brokenPage ? overwritePage(data, leaves[1]) : alterKeysOnPage(data, leaves[1], "Name0", "Nbme0"));
    QVERIFY(!integrityOk(data));

    const RepairResult r = repairDataFile(data);
    QVERIFY2(r.repaired, qPrintable(r.detail));
    QCOMPARE(int(r.method), int(RepairResult::Method::InPlace));
    QCOMPARE(r.saved, qint64(kPeople));
    QVERIFY(!r.lossy);
    QVERIFY(integrityOk(data));
    QCOMPARE(dumpPeople(data), before);
    // The mended index is there and in use again.
    SQLite::Database db(nativePath(data), SQLite::OPEN_READONLY);
    QCOMPARE(db.execAndGet("SELECT count(*) FROM Data INDEXED BY PrimaryKey WHERE LAST_NAME = 'Name00100'").getInt(),
             1);
}

void TestRepair::salvageKeepsEveryReadablePerson() {
    QTemporaryDir dir;
    const QString data = dir.filePath("roster.mdb");
    QVERIFY(makePeopleFile(data, kPeople));
    QHash<QString, QString> original; // by ID
    for (const QString& row : dumpPeople(data))
        original.insert(row.section('|', 0, 0), row);
    // The last page of the table holds the highest IDs.
    const QList<int> leaves = pagesOf(data, "Data", "leaf");
    QVERIFY(!leaves.isEmpty());
    QVERIFY(overwritePage(data, leaves.last()));

    const QString to = dir.filePath("salvaged.mdb");
    const SalvageResult s = salvagePeople(data, to);
    QVERIFY(s.tableFound);
    QVERIFY(s.unreadableRuns >= 1);
    QVERIFY(s.saved > 0 && s.saved < kPeople);
    QCOMPARE(s.saved + s.lost, qint64(kPeople));
    // Every person read is there exactly as they were, with their ID.
    const QStringList saved = dumpPeople(to);
    QCOMPARE(saved.size(), int(s.saved));
    for (const QString& row : saved)
        QCOMPARE(row, original.value(row.section('|', 0, 0)));
    QVERIFY(integrityOk(to));
    // A new person never gets the ID of someone who was lost.
    DataConnection conn(to);
    QCOMPARE(addPerson(conn, {{Col::LAST_NAME, QStringLiteral("New")}}), qint64(kPeople + 1));
}

// A salvage whose record of the IDs given does not read: a new person never gets an ID a removed person, an
// identity or a date still names, which a put back would otherwise take from them.
void TestRepair::salvageNeverGivesANamedIdAgain() {
    QTemporaryDir dir;
    const QString data = dir.filePath("roster.mdb");
    QVERIFY(makePeopleFile(data, kPeople));
    const qint64 removed = kPeople + 40, named = kPeople + 70;
    {
        SQLite::Database db(nativePath(data), SQLite::OPEN_READWRITE);
        db.exec("INSERT INTO RemovedPerson (REMOVED, LINKS, ID, LAST_NAME) VALUES (datetime('now'), '', " +
                std::to_string(removed) + ", 'Gone')");
        db.exec("INSERT INTO PersonUID (UID, ID) VALUES ('gone-own', " + std::to_string(named) + ")");
        db.exec("DELETE FROM sqlite_sequence");
    }
    const QList<int> leaves = pagesOf(data, "Data", "leaf");
    QVERIFY(leaves.size() > 1);
    QVERIFY(overwritePage(data, leaves.first()));

    const QString to = dir.filePath("salvaged.mdb");
    const SalvageResult s = salvagePeople(data, to);
    QVERIFY(s.tableFound && s.saved > 0);
    DataConnection conn(to);
    QCOMPARE(addPerson(conn, {{Col::LAST_NAME, QStringLiteral("New")}}), named + 1);
}

void TestRepair::salvageReachesEveryIntactLeaf_data() {
    QTest::addColumn<QString>("pageType"); // of table Data: "leaf" or "internal"
    QTest::addColumn<int>("which");        // 0 the first in page order, 1 the middle one, 2 the last
    QTest::addColumn<bool>("longNotes");   // some notes spill onto overflow pages
    QTest::newRow("first leaf") << "leaf" << 0 << false;
    QTest::newRow("first interior page") << "internal" << 0 << false;
    QTest::newRow("leaf in the middle") << "leaf" << 1 << false;
    QTest::newRow("last leaf") << "leaf" << 2 << false;
    QTest::newRow("first interior page, long notes") << "internal" << 0 << true;
    QTest::newRow("first leaf, long notes") << "leaf" << 0 << true;
}

// Whatever page of table Data is broken, every person on a sound leaf page is saved, and the user is told
// exactly how many were saved and lost.
void TestRepair::salvageReachesEveryIntactLeaf() {
    QFETCH(QString, pageType);
    QFETCH(int, which);
    QFETCH(bool, longNotes);
    constexpr int n = 3000;
    QTemporaryDir dir;
    const QString data = dir.filePath("roster.mdb");
    QVERIFY(makePeopleFile(data, n));
    if (longNotes)
        QVERIFY(lengthenNotes(data));
    QHash<qint64, QString> original; // by ID
    for (const QString& row : dumpPeople(data))
        original.insert(row.section('|', 0, 0).toLongLong(), row);
    QCOMPARE(original.size(), n);
    const QMap<int, QList<qint64>> byLeaf = rowidsByLeaf(data, "Data");
    QVERIFY(byLeaf.size() > 10);
    const QList<int> pages = pagesOf(data, "Data", pageType);
    QVERIFY(!pages.isEmpty());
    const int page = pages[which == 0 ? 0 : which == 1 ? pages.size() / 2 : pages.size() - 1];
    const QList<qint64> onPage = byLeaf.value(page); // nobody for an interior page
    QCOMPARE(onPage.isEmpty(), pageType == "internal");
    QVERIFY(overwritePage(data, page));

    const auto s = startUp(dir.path());
    QVERIFY(s->ok);
    QVERIFY2(s->dialogs.allDone(), qPrintable(s->dialogs.report()));
    if (onPage.isEmpty()) {
        QCOMPARE(s->dialogs.messages, QStringList{}); // nobody was lost: nothing to tell
    } else {
        QCOMPARE(s->dialogs.messages.size(), 1);
        QVERIFY2(
            s->dialogs.messages[0].contains(
                QStringLiteral("%1 people were saved and %2 were lost.").arg(n - onPage.size()).arg(onPage.size())),
            qPrintable(s->dialogs.messages[0]));
    }
    // Everyone on a sound leaf is there as they were, and nobody from the broken page.
    const QStringList saved = dumpPeople(data);
    QCOMPARE(saved.size(), n - int(onPage.size()));
    for (const QString& row : saved) {
        const qint64 id = row.section('|', 0, 0).toLongLong();
        QVERIFY2(!onPage.contains(id), qPrintable(row));
        QCOMPARE(row, original.value(id));
    }
    QVERIFY(integrityOk(data));
    DataConnection conn(data);
    QCOMPARE(addPerson(conn, {{Col::LAST_NAME, QStringLiteral("New")}}), qint64(n + 1));
}

void TestRepair::incompleteSchema_data() {
    QTest::addColumn<int>("shape");
    QTest::addColumn<QString>("sql");       // what was done to a data file of the program's own (DroppedObjects)
    QTest::addColumn<int>("emptiedColumn"); // the column whose values are gone afterwards, -1 for none
    QTest::addColumn<bool>("damaged");      // kept aside and repaired
    // The file opens and table Data reads, but the main window could not load from it: the missing views and
    // indexes are built again in place.
    QTest::newRow("view REFER dropped") << int(DroppedObjects) << "DROP VIEW REFER" << -1 << true;
    QTest::newRow("view ZindoIT dropped") << int(DroppedObjects) << "DROP VIEW ZindoIT" << -1 << true;
    QTest::newRow("index CITY dropped") << int(DroppedObjects) << "DROP INDEX CITY" << -1 << true;
    QString dropAll = "DROP VIEW REFER; DROP VIEW ZindoIT;";
    for (const SchemaObject& o : schemaObjects()) {
        if (!o.view && !o.table)
            dropAll += " DROP INDEX " + o.name + ";";
    }
    QTest::newRow("every index and both views dropped") << int(DroppedObjects) << dropAll << -1 << true;
    // Table Data lacks columns: its people are salvaged by the columns it has, the others left empty.
    QTest::newRow("column CITY dropped") << int(DroppedObjects)
                                         << "DROP VIEW ZindoIT; DROP INDEX CITY; ALTER TABLE Data DROP COLUMN CITY"
                                         << int(Col::CITY) << true;
    QTest::newRow("table Data made by hand with two columns") << int(HandMadeTable) << QString() << -1 << true;
    // SQLite's names ignore letter case, and so does the check.
    QTest::newRow("every name in lower case") << int(LowerCaseNames) << QString() << -1 << false;
}

void TestRepair::incompleteSchema() {
    QFETCH(int, shape);
    QFETCH(QString, sql);
    QFETCH(int, emptiedColumn);
    QFETCH(bool, damaged);
    constexpr int n = 300;
    QTemporaryDir dir;
    const QString data = dir.filePath("roster.mdb");
    QStringList expected; // the people afterwards, as dumpPeople shows them
    switch (shape) {
    case DroppedObjects: {
        QVERIFY(makePeopleFile(data, n));
        for (QString row : dumpPeople(data)) {
            if (emptiedColumn >= 0) {
                QStringList cols = row.split('|');
                cols[emptiedColumn] = "<null>";
                row = cols.join('|');
            }
            expected << row;
        }
        SQLite::Database db(nativePath(data), SQLite::OPEN_READWRITE);
        db.exec(sql.toStdString());
        break;
    }
    case HandMadeTable: {
        // As made with the sqlite3 tool.
        SQLite::Database db(nativePath(data), SQLite::OPEN_READWRITE | SQLite::OPEN_CREATE);
        db.exec("CREATE TABLE Data(ID INTEGER PRIMARY KEY, LAST_NAME TEXT);"
                "INSERT INTO Data VALUES (5, 'Ames'), (9, NULL), (12, 'Zorn')");
        for (const auto& [id, name] : {std::pair{"5", "Ames"}, std::pair{"9", "<null>"}, std::pair{"12", "Zorn"}}) {
            QStringList cols(kColumnCount, "<null>");
            cols[int(Col::ID)] = id;
            cols[int(Col::LAST_NAME)] = name;
            expected << cols.join('|');
        }
        break;
    }
    case LowerCaseNames: {
        {
            DataConnection conn(data, DataConnection::Mode::Create);
            for (const QString& statement : schemaStatements())
                conn.db().exec(statement.toLower().toStdString());
            addNumberedPeople(conn, n);
        }
        expected = dumpPeople(data);
        break;
    }
    }
    const QByteArray before = readFile(data);
    const QStringList files = sorted(damaged ? QStringList{"roster.damaged-*.mdb", "roster.mdb", "rostback.mdb"}
                                             : QStringList{"roster.mdb", "rostback.mdb"});

    const auto s = startUp(dir.path());
    QVERIFY(s->ok);
    QCOMPARE(s->dialogs.shown, QStringList{}); // nobody was lost: nothing to tell
    QCOMPARE(folderListing(dir.path()), files);
    const QStringList kept = QDir(dir.path()).entryList({"roster.damaged-*"});
    if (damaged)
        QCOMPARE(readFile(dir.filePath(kept.first())), before); // kept aside first, as it was
    QCOMPARE(dumpPeople(data), expected);
    // The backup is the mended file before compaction, not the one the program could not use.
    QCOMPARE(dumpPeople(dir.filePath("rostback.mdb")), expected);

    // Everything the windows read is there again.
    {
        DataConnection conn(data);
        SQLite::Database& db = conn.db();
        QStringList columns;
        SQLite::Statement info(db, "SELECT name FROM pragma_table_info('Data')");
        while (info.executeStep())
            columns << QString::fromStdString(info.getColumn(0).getString()).toUpper();
        QStringList names;
        for (const ColumnInfo& c : dataColumns())
            names << c.name;
        QCOMPARE(columns, names);
        QCOMPARE(db.execAndGet("SELECT count(*) FROM sqlite_schema WHERE type = 'index' AND sql IS NOT NULL").getInt(),
                 9);
        QCOMPARE(db.execAndGet("SELECT count(*) FROM REFER").getInt(), int(expected.size()));
        conn.setParameter("f", QStringLiteral("*"));
        QVERIFY(db.execAndGet("SELECT count(*) FROM ZindoIT").getInt() > 0);
        QVERIFY(integrityOk(data));
    }
    // It stays mended: the next start finds nothing to do but compact.
    const auto next = startUp(dir.path());
    QVERIFY(next->ok);
    QCOMPARE(next->dialogs.shown, QStringList{});
    QCOMPARE(folderListing(dir.path()), files);
    QCOMPARE(dumpPeople(data), expected);
}

void TestRepair::userObjectsAreKept_data() {
    QTest::addColumn<QString>("broken"); // the table or index one of whose leaf pages is overwritten
    QTest::addColumn<bool>("visitsCut"); // some rows of Visits do not read
    // Mended in place: the broken index is built again from its own statement.
    QTest::newRow("index of the program") << "LAST_NAME" << false;
    QTest::newRow("the user's index on their table") << "VisitsByDay" << false;
    QTest::newRow("the user's index on Data") << "DataByCity" << false;
    // Salvaged into a new file: the user's objects are made there, with every row that reads.
    QTest::newRow("leaf of Data") << "Data" << false;
    QTest::newRow("leaf of the user's table") << "Visits" << true;
}

// A repair keeps the tables, views, triggers and indexes the user added with the sqlite3 tool.
void TestRepair::userObjectsAreKept() {
    QFETCH(QString, broken);
    QFETCH(bool, visitsCut);
    QTemporaryDir dir;
    const QString data = dir.filePath("roster.mdb");
    QVERIFY(makePeopleFile(data, kPeople));
    QVERIFY(addUserObjects(data));
    const QStringList schema = userSchema(data);
    QCOMPARE(schema.size(), 5);
    const QStringList visits = visitsOf(data);
    QCOMPARE(visits.size(), 2990);
    const qint64 sequence = visitsSequence(data);
    QCOMPARE(sequence, qint64(3000));
    const QList<int> leaves = pagesOf(data, broken, "leaf");
    QVERIFY(leaves.size() > 2);
    QVERIFY(overwritePage(data, leaves[leaves.size() / 2]));

    const auto s = startUp(dir.path());
    QVERIFY(s->ok);
    QVERIFY2(s->dialogs.allDone(), qPrintable(s->dialogs.report()));
    QCOMPARE(QDir(dir.path()).entryList({"roster.damaged-*"}).size(), 1);
    QVERIFY(integrityOk(data));
    QCOMPARE(userSchema(data), schema);
    QCOMPARE(visitsSequence(data), sequence); // a new visit never gets the number of an old one
    const QStringList after = visitsOf(data);
    const QString notKept = "these could not be kept, or not in full: ";
    if (visitsCut) {
        QVERIFY(after.size() < visits.size() && !after.isEmpty());
        for (const QString& row : after)
            QVERIFY2(visits.contains(row), qPrintable(row));
        QCOMPARE(s->dialogs.messages.size(), 1);
        QVERIFY2(s->dialogs.messages[0].contains(notKept + "Visits."), qPrintable(s->dialogs.messages[0]));
    } else {
        QCOMPARE(after, visits);
        QCOMPARE(s->dialogs.messages.size(), broken == "Data" ? 1 : 0); // people on the broken leaf are lost
        for (const QString& m : s->dialogs.messages)
            QVERIFY2(!m.contains(notKept), qPrintable(m));
    }
    // The user's index is there to be used, and the trigger still deletes a person's visits with them.
    SQLite::Database db(nativePath(data), SQLite::OPEN_READWRITE);
    QVERIFY(db.execAndGet("SELECT count(*) FROM Visits INDEXED BY VisitsByDay WHERE Day > '2021-01-01'").getInt() > 0);
    const int person = db.execAndGet("SELECT max(PersonID) FROM Visits").getInt();
    QVERIFY(db.execAndGet("SELECT count(*) FROM Data WHERE ID = " + std::to_string(person)).getInt() == 1);
    db.exec("DELETE FROM Data WHERE ID = " + std::to_string(person));
    QCOMPARE(db.execAndGet("SELECT count(*) FROM VisitCount WHERE PersonID = " + std::to_string(person)).getInt(), 0);
}

QTEST_GUILESS_MAIN(TestRepair)
#include "tst_repair.moc"
