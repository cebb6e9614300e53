// The data file at start-up: the check, the repair of damaged files (each made here), the restore from the
// automatic backup, the compaction and backup rotation (also when it is interrupted or killed half-way), the
// lock that keeps a second copy of the program away, and CountPeople.
#include "core/app/dialogs.h"
#include "core/data_file/data_file_check.h"
#include "core/data_file/data_file_lock.h"
#include "core/data_file/data_file_preparation.h"
#include "core/data_file/data_file_repair.h"
#include "core/db/count_people.h"
#include "core/db/data_connection.h"
#include "core/db/data_error.h"
#include "core/db/schema.h"
#include "data_file_fixtures.h"
#include "support/file_fixture.h"
#include "support/people_fixture.h"
#include "support/scripted_dialogs.h"

#include <optional>

#include <fcntl.h>
#include <unistd.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>

#include <SQLiteCpp/Database.h>
#include <SQLiteCpp/Statement.h>

namespace {
constexpr int kPeople = 2000;       // in the data file
constexpr int kBackupPeople = 1500; // in the automatic backup, so it is plain which of the two survived

enum Damage { ZeroBytes, RandomBytes, Truncated, DataPage, IndexPage, AlteredKeys, Folder, InterruptedWrite };

const QString restoreMessage = QStringLiteral("Data file missing or damaged\rAbout to restore from auto-backup");

// Thrown by a test's step hook: the preparation stops there as if the program had been killed.
struct SimulatedCrash {};

struct Start {
    bool ok = false;
    ScriptedDialogs dialogs;
    QList<int> progress; // -1 marks where the window placement was read
    DataFileLock::State lockState = DataFileLock::State::NotTried;
};

// One start-up of the data file; the lock is given up at the end, as when the program ends.
std::unique_ptr<Start> startUp(const QString& folder, std::function<void(PreparationStep)> afterStep = {},
                               bool useLease = true) {
    auto s = std::make_unique<Start>();
    DataFileLock lock;
    PreparationSteps steps;
    steps.progress = [&](int n) { s->progress << n; };
    steps.loadWindowPlace = [&] { s->progress << -1; };
    steps.afterStep = std::move(afterStep);
    steps.useLease = useLease;
    s->ok = prepareDataFile(folder, s->dialogs, steps, lock);
    s->lockState = lock.state();
    return s;
}

QStringList sorted(QStringList names) {
    names.sort();
    return names;
}

bool integrityOk(const QString& path) {
    try {
        SQLite::Database db(QFile::encodeName(path).toStdString(), SQLite::OPEN_READONLY);
        return db.execAndGet("PRAGMA integrity_check").getString() == "ok";
    } catch (const std::exception&) {
        return false;
    }
}

// Waits (with a generous guard, not a timing) until the helper process prints a line containing text.
bool waitForOutput(QProcess& p, const QByteArray& text, QByteArray& seen) {
    for (int i = 0; i < 600 && !seen.contains(text); ++i) {
        if (p.state() == QProcess::NotRunning)
            break;
        p.waitForReadyRead(100);
        seen += p.readAllStandardOutput();
    }
    return seen.contains(text);
}

std::string native(const QString& path) {
    return QFile::encodeName(path).toStdString();
}

// Waits (with a generous guard) until process pid sleeps in an open that waits for the holder of a lease.
bool waitsForLease(qint64 pid) {
    for (int i = 0; i < 3000; ++i) {
        QFile wchan(QStringLiteral("/proc/%1/wchan").arg(pid));
        if (wchan.open(QIODevice::ReadOnly) && wchan.readAll() == "__break_lease")
            return true;
        QTest::qSleep(10);
    }
    return false;
}

void startHelper(QProcess& p, const QString& folder, const QString& pauseAfter) {
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("ZINDO_TEST_PAUSE_AFTER"), pauseAfter);
    p.setProcessEnvironment(env);
    p.setProcessChannelMode(QProcess::SeparateChannels);
    p.start(QStringLiteral(ZINDO_PREPARE_HELPER), {folder});
}
} // namespace

class TestDataFile : public QObject {
    Q_OBJECT
private slots:
    void damagedFiles_data();
    void damagedFiles();
    void repairMendsIndexesInPlace_data();
    void repairMendsIndexesInPlace();
    void salvageKeepsEveryReadablePerson();
    void incompleteSchema_data();
    void incompleteSchema();
    void healthyStartRotatesBackup();
    void firstStartCreatesFile();
    void leftoverTemp_data();
    void leftoverTemp();
    void orphanJournalIsSetAside();
    void failedStepChangesNothing_data();
    void failedStepChangesNothing();
    void interruptedBlock_data();
    void interruptedBlock();
    void killedInTheMiddle();
    void secondCopyLeavesFilesAlone();
    void anotherProgramHasTheFileOpen_data();
    void anotherProgramHasTheFileOpen();
    void damagedWhileAnotherCopyRuns();
    void lockIsExclusiveAndGivenUp();
    void countPeople_data();
    void countPeople();
};

void TestDataFile::damagedFiles_data() {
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

void TestDataFile::damagedFiles() {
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

void TestDataFile::repairMendsIndexesInPlace_data() {
    QTest::addColumn<bool>("brokenPage");
    QTest::newRow("altered keys: REINDEX") << false;
    QTest::newRow("broken index page: dropped and built again") << true;
}

void TestDataFile::repairMendsIndexesInPlace() {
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
    SQLite::Database db(QFile::encodeName(data).toStdString(), SQLite::OPEN_READONLY);
    QCOMPARE(db.execAndGet("SELECT count(*) FROM Data INDEXED BY PrimaryKey WHERE LAST_NAME = 'Name00100'").getInt(),
             1);
}

void TestDataFile::salvageKeepsEveryReadablePerson() {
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

enum Shape { DroppedObjects, HandMadeTable, LowerCaseNames };

void TestDataFile::incompleteSchema_data() {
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
        if (!o.view)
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

void TestDataFile::incompleteSchema() {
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
        SQLite::Database db(native(data), SQLite::OPEN_READWRITE);
        db.exec(sql.toStdString());
        break;
    }
    case HandMadeTable: {
        // As made with the sqlite3 tool.
        SQLite::Database db(native(data), SQLite::OPEN_READWRITE | SQLite::OPEN_CREATE);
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

void TestDataFile::healthyStartRotatesBackup() {
    QTemporaryDir dir;
    const QString data = dir.filePath("roster.mdb");
    QVERIFY(makePeopleFile(data, kPeople));
    {
        // Deleted people leave free pages for the compaction to drop.
        DataConnection conn(data);
        conn.db().exec("DELETE FROM Data WHERE ID > 1000");
    }
    const QByteArray before = readFile(data);
    const auto s = startUp(dir.path());
    QVERIFY(s->ok);
    QCOMPARE(s->dialogs.shown, QStringList{});
    QCOMPARE(s->progress, (QList<int>{30, 40, 50, 60, -1, 70, 80}));
    QCOMPARE(s->lockState, DataFileLock::State::Held);
    QCOMPARE(folderListing(dir.path()), sorted((QStringList{"roster.mdb", "rostback.mdb"})));
    QCOMPARE(readFile(dir.filePath("rostback.mdb")), before); // the file as it was before compaction
    QCOMPARE(peopleIn(data), 1000);
    QVERIFY(QFileInfo(data).size() < before.size());
    QVERIFY(integrityOk(data));
}

void TestDataFile::firstStartCreatesFile() {
    QTemporaryDir dir;
    const auto s = startUp(dir.path());
    QVERIFY(s->ok);
    QCOMPARE(s->dialogs.shown, QStringList{});
    QCOMPARE(s->progress, (QList<int>{25, 30, 35, 40, 50, 60, -1, 70, 80}));
    QCOMPARE(folderListing(dir.path()), sorted((QStringList{"roster.mdb", "rostback.mdb"})));
    QCOMPARE(CountPeople(dir.filePath("roster.mdb")), 0);
}

void TestDataFile::leftoverTemp_data() {
    QTest::addColumn<bool>("dataPresent");
    QTest::addColumn<QStringList>("files");
    QTest::addColumn<int>("people");
    // The data file is still the one the leftover was made from: the leftover goes.
    QTest::newRow("data file present") << true << QStringList{"roster.mdb", "rostback.mdb"} << kPeople;
    // A new data file had to be made: the leftover may be the only copy of its people, so it is kept.
    QTest::newRow("no data file, no backup")
        << false << QStringList{"roster.mdb", "rostback.mdb", "rosttemp.leftover-*.mdb"} << 0;
}

void TestDataFile::leftoverTemp() {
    QFETCH(bool, dataPresent);
    QFETCH(QStringList, files);
    QFETCH(int, people);
    QTemporaryDir dir;
    if (dataPresent)
        QVERIFY(makePeopleFile(dir.filePath("roster.mdb"), kPeople));
    QVERIFY(makePeopleFile(dir.filePath("rosttemp.mdb"), 7));
    const auto s = startUp(dir.path());
    QVERIFY(s->ok);
    QCOMPARE(s->dialogs.shown, QStringList{});
    QCOMPARE(folderListing(dir.path()), sorted(files));
    QCOMPARE(peopleIn(dir.filePath("roster.mdb")), people);
    const QStringList kept = QDir(dir.path()).entryList({"rosttemp.leftover-*"});
    if (!kept.isEmpty())
        QCOMPARE(peopleIn(dir.filePath(kept.first())), 7);
}

void TestDataFile::orphanJournalIsSetAside() {
    // A journal whose data file is gone would be played back into the restored file and ruin it.
    QTemporaryDir dir;
    const QString data = dir.filePath("roster.mdb");
    QVERIFY(makeInterruptedWrite(data, kPeople));
    QVERIFY(QFile::remove(data));
    QVERIFY(makePeopleFile(dir.filePath("rostback.mdb"), kBackupPeople, "Back"));
    const QStringList backupPeople = dumpPeople(dir.filePath("rostback.mdb"));

    const auto s = startUp(dir.path());
    QVERIFY(s->ok);
    QCOMPARE(s->dialogs.messages, QStringList{restoreMessage});
    QCOMPARE(dumpPeople(data), backupPeople);
    QVERIFY(integrityOk(data));
    QCOMPARE(folderListing(dir.path()), sorted({"roster.mdb", "roster.orphan-*.mdb-journal", "rostback.mdb"}));
}

void TestDataFile::failedStepChangesNothing_data() {
    QTest::addColumn<QString>("blocker");
    // The leftover cannot be removed, so there is nowhere to compact to.
    QTest::newRow("rosttemp.mdb cannot be cleared") << "rosttemp.mdb";
    // The data file cannot become the backup: the compacted copy is dropped and the data file stays.
    QTest::newRow("rostback.mdb cannot be replaced") << "rostback.mdb";
}

void TestDataFile::failedStepChangesNothing() {
    QFETCH(QString, blocker);
    QTemporaryDir dir;
    const QString data = dir.filePath("roster.mdb");
    QVERIFY(makePeopleFile(data, kPeople));
    // A folder with something in it cannot be removed or replaced by a file.
    QVERIFY(QDir(dir.path()).mkpath(blocker + "/keep"));
    const QString identity = fileIdentity(data);
    const QByteArray before = readFile(data);

    const auto s = startUp(dir.path());
    QVERIFY(s->ok); // errors of the block are silent and the start goes on
    QCOMPARE(s->dialogs.shown, QStringList{});
    QCOMPARE(s->progress, (QList<int>{30, 40, 50, 60, -1, 70, 80}));
    QCOMPARE(fileIdentity(data), identity);
    QCOMPARE(readFile(data), before);
    QVERIFY(QFileInfo(dir.filePath(blocker + "/keep")).isDir());
    QCOMPARE(folderListing(dir.path()), sorted((QStringList{blocker, "roster.mdb"})));
}

void TestDataFile::interruptedBlock_data() {
    QTest::addColumn<int>("step");
    QTest::addColumn<QStringList>("nextMessages");
    QTest::addColumn<QStringList>("nextFiles");
    const QStringList rotated{"roster.mdb", "rostback.mdb"};
    QTest::newRow("after clearing the target") << int(PreparationStep::TempCleared) << QStringList{} << rotated;
    QTest::newRow("after compacting") << int(PreparationStep::Compacted) << QStringList{} << rotated;
    // No data file, the current data as the backup: the next start restores it.
    QTest::newRow("after the data file became the backup")
        << int(PreparationStep::DataToBackup) << QStringList{restoreMessage}
        << QStringList{"roster.mdb", "rostback.mdb", "rosttemp.leftover-*.mdb"};
    QTest::newRow("after reading the window placement")
        << int(PreparationStep::WindowPlaceRead) << QStringList{restoreMessage}
        << QStringList{"roster.mdb", "rostback.mdb", "rosttemp.leftover-*.mdb"};
    QTest::newRow("after the compacted copy became the data file")
        << int(PreparationStep::TempToData) << QStringList{} << rotated;
}

void TestDataFile::interruptedBlock() {
    QFETCH(int, step);
    QFETCH(QStringList, nextMessages);
    QFETCH(QStringList, nextFiles);
    QTemporaryDir dir;
    const QString data = dir.filePath("roster.mdb"), backup = dir.filePath("rostback.mdb");
    QVERIFY(makePeopleFile(data, kPeople));
    QVERIFY(makePeopleFile(backup, kBackupPeople, "Back")); // from the start before
    const QStringList everyone = dumpPeople(data);

    bool crashed = false;
    try {
        startUp(dir.path(), [&](PreparationStep s) {
            if (int(s) == step)
                throw SimulatedCrash();
        });
    } catch (const SimulatedCrash&) {
        crashed = true;
    }
    QVERIFY(crashed);
    // At every point the current people are in the data file or in the backup.
    QVERIFY(dumpPeople(data) == everyone || dumpPeople(backup) == everyone);

    const auto next = startUp(dir.path());
    QVERIFY(next->ok);
    QCOMPARE(next->dialogs.messages, nextMessages);
    QCOMPARE(dumpPeople(data), everyone);
    QCOMPARE(folderListing(dir.path()), sorted(nextFiles));
}

void TestDataFile::killedInTheMiddle() {
    QTemporaryDir dir;
    const QString data = dir.filePath("roster.mdb"), backup = dir.filePath("rostback.mdb");
    QVERIFY(makePeopleFile(data, kPeople));
    QVERIFY(makePeopleFile(backup, kBackupPeople, "Back"));
    const QStringList everyone = dumpPeople(data);

    // Killed between the two renames, where there is no data file at all.
    QProcess helper;
    startHelper(helper, dir.path(), "DataToBackup");
    QByteArray seen;
    QVERIFY2(waitForOutput(helper, "paused", seen), seen.constData());
    helper.kill();
    QVERIFY(helper.waitForFinished(30000));
    QVERIFY(!QFile::exists(data));
    QCOMPARE(dumpPeople(backup), everyone);
    QVERIFY(QFile::exists(dir.filePath("rosttemp.mdb")));

    const auto next = startUp(dir.path());
    QVERIFY(next->ok);
    QCOMPARE(next->lockState, DataFileLock::State::Held); // the killed process's lock went with it
    QCOMPARE(next->dialogs.messages, QStringList{restoreMessage});
    QCOMPARE(dumpPeople(data), everyone);
    QCOMPARE(folderListing(dir.path()), sorted((QStringList{"roster.mdb", "rostback.mdb", "rosttemp.leftover-*.mdb"})));
}

void TestDataFile::secondCopyLeavesFilesAlone() {
    QTemporaryDir dir;
    const QString data = dir.filePath("roster.mdb"), backup = dir.filePath("rostback.mdb");
    QVERIFY(makePeopleFile(data, kPeople));
    QVERIFY(makePeopleFile(backup, kBackupPeople, "Back"));

    // The first copy has started and runs on, holding the lock.
    QProcess first;
    startHelper(first, dir.path(), "end");
    QByteArray seen;
    QVERIFY2(waitForOutput(first, "paused", seen), seen.constData());
    QVERIFY(seen.contains("prepared"));
    std::optional<DataConnection> firstsConnection(std::in_place, data); // the first copy's open data file
    const QString identity = fileIdentity(data);
    const QByteArray backupBefore = readFile(backup);

    const auto second = startUp(dir.path());
    QVERIFY(second->ok);
    QCOMPARE(second->lockState, DataFileLock::State::HeldByOther);
    QCOMPARE(second->dialogs.shown, QStringList{});
    QCOMPARE(second->progress, (QList<int>{30, 40, 50, 60, -1, 70, 80}));
    QCOMPARE(fileIdentity(data), identity);   // not compacted
    QCOMPARE(readFile(backup), backupBefore); // not rotated
    QVERIFY(!QFile::exists(dir.filePath("rosttemp.mdb")));

    // What the first copy stores still lands in the data file.
    addPerson(*firstsConnection, {{Col::LAST_NAME, QStringLiteral("Stored by the first copy")}});
    QCOMPARE(CountPeople(data), kPeople + 1);

    first.kill();
    QVERIFY(first.waitForFinished(30000));
    firstsConnection.reset(); // it went with the first copy
    const auto third = startUp(dir.path());
    QCOMPARE(third->lockState, DataFileLock::State::Held);
    QCOMPARE(CountPeople(data), kPeople + 1);
    QVERIFY(fileIdentity(data) != identity); // compacted this time
}

enum Holder { WriterHere, ReservedHere, ToolWriting, ToolOpen, ToolOpensDuringCompaction };

// Whether the file system of folder grants a write lease to this process (some do not, e.g. network file systems);
// nothing when the probe file cannot be made, so that a failing folder is not taken for one without leases.
std::optional<bool> leasesGranted(const QString& folder) {
    const QByteArray probe = QFile::encodeName(folder + QStringLiteral("/lease-probe"));
    if (!writeFile(QString::fromLocal8Bit(probe), QByteArray()))
        return std::nullopt;
    const int fd = ::open(probe.constData(), O_RDONLY);
    bool granted = false;
#ifdef F_SETLEASE
    if (fd >= 0 && ::fcntl(fd, F_SETLEASE, F_WRLCK) == 0) {
        granted = true;
        ::fcntl(fd, F_SETLEASE, F_UNLCK);
    }
#endif
    if (fd >= 0)
        ::close(fd);
    QFile::remove(QString::fromLocal8Bit(probe));
    return granted;
}

void TestDataFile::anotherProgramHasTheFileOpen_data() {
    QTest::addColumn<int>("holder");
    QTest::addColumn<bool>("useLease");
    for (bool lease : {true, false}) {
        const QString way = lease ? QString() : QStringLiteral("without leases: ");
        QTest::newRow(qPrintable(way + "connection of this process, BEGIN IMMEDIATE and an insert"))
            << int(WriterHere) << lease;
        QTest::newRow(qPrintable(way + "connection of this process, BEGIN IMMEDIATE, nothing written yet"))
            << int(ReservedHere) << lease;
        QTest::newRow(qPrintable(way + "sqlite3 tool in a write transaction")) << int(ToolWriting) << lease;
    }
    // Only a lease sees a program that merely has the file open, or one that opens it during the compaction.
    QTest::newRow("sqlite3 tool with the file open between two statements") << int(ToolOpen) << true;
    QTest::newRow("sqlite3 tool opening the file during the compaction") << int(ToolOpensDuringCompaction) << true;
}

void TestDataFile::anotherProgramHasTheFileOpen() {
    QFETCH(int, holder);
    QFETCH(bool, useLease);
    const QString sqlite3 = QStandardPaths::findExecutable("sqlite3");
    QVERIFY2(!sqlite3.isEmpty(), "the sqlite3 tool is needed");
    QTemporaryDir dir;
    if (holder == ToolOpen || holder == ToolOpensDuringCompaction) {
        const std::optional<bool> leases = leasesGranted(dir.path());
        QVERIFY2(leases.has_value(), "no probe file could be made for the lease");
        if (!*leases)
            QSKIP("this file system grants no file leases, so an idle opener cannot be seen");
    }
    const QString data = dir.filePath("roster.mdb"), backup = dir.filePath("rostback.mdb");
    QVERIFY(makePeopleFile(data, kPeople));
    QVERIFY(makePeopleFile(backup, kBackupPeople, "Back"));
    const QString identity = fileIdentity(data);
    const QByteArray backupBefore = readFile(backup);
    const QByteArray insert = "INSERT INTO Data (LAST_NAME) VALUES ('Written elsewhere');\n";

    std::optional<SQLite::Database> here;
    QProcess tool;
    QByteArray seen;
    // Starts the tool on the data file and waits until it has done input.
    auto runTool = [&](const QByteArray& input) {
        tool.start(sqlite3, {data});
        if (!tool.waitForStarted())
            return false;
        tool.write(input + ".print ready\n");
        return waitForOutput(tool, "ready", seen);
    };
    std::function<void(PreparationStep)> afterStep;
    bool toolWaitsForLease = false; // set by afterStep, which cannot fail the test from inside the preparation
    switch (holder) {
    case WriterHere:
    case ReservedHere:
        here.emplace(native(data), SQLite::OPEN_READWRITE);
        here->exec("BEGIN IMMEDIATE");
        if (holder == WriterHere)
            here->exec(insert.toStdString());
        break;
    case ToolWriting:
        QVERIFY2(runTool("BEGIN IMMEDIATE;\n" + insert), tool.readAllStandardError().constData());
        break;
    case ToolOpen:
        QVERIFY2(runTool("SELECT count(*) FROM Data;\n"), tool.readAllStandardError().constData());
        break;
    case ToolOpensDuringCompaction:
        afterStep = [&](PreparationStep step) {
            if (step != PreparationStep::Compacted)
                return;
            // The tool opens the file when it comes to the insert, and waits there until the lease is given up.
            tool.start(sqlite3, {data});
            if (!tool.waitForStarted())
                return;
            tool.write(insert + ".print ready\n");
            toolWaitsForLease = waitsForLease(tool.processId());
        };
        break;
    }

    const auto s = startUp(dir.path(), afterStep, useLease);
    if (holder == ToolOpensDuringCompaction)
        QVERIFY2(toolWaitsForLease, "the sqlite3 tool did not come to wait for the lease");
    QVERIFY(s->ok);
    QCOMPARE(s->dialogs.shown, QStringList{});
    QCOMPARE(s->progress, (QList<int>{30, 40, 50, 60, -1, 70, 80}));
    QCOMPARE(fileIdentity(data), identity);   // neither compacted nor replaced
    QCOMPARE(readFile(backup), backupBefore); // not rotated
    QVERIFY(!QFile::exists(dir.filePath("rosttemp.mdb")));

    // The other program finishes its work; it lands in the data file.
    switch (holder) {
    case WriterHere:
        here->exec("COMMIT");
        break;
    case ReservedHere:
        here->exec(insert.toStdString());
        here->exec("COMMIT");
        break;
    case ToolWriting:
        tool.write("COMMIT;\n");
        break;
    case ToolOpen:
        tool.write(insert);
        break;
    case ToolOpensDuringCompaction:
        QVERIFY2(waitForOutput(tool, "ready", seen), tool.readAllStandardError().constData());
        break;
    }
    here.reset();
    if (tool.state() != QProcess::NotRunning) {
        tool.write(".quit\n");
        QVERIFY(tool.waitForFinished(30000));
        QCOMPARE(tool.readAllStandardError(), QByteArray());
        QCOMPARE(tool.exitCode(), 0);
    }
    QCOMPARE(dumpPeople(data).filter("Written elsewhere").size(), 1);
    QCOMPARE(peopleIn(data), kPeople + 1);
    QCOMPARE(readFile(backup), backupBefore);
    QCOMPARE(folderListing(dir.path()), sorted((QStringList{"roster.mdb", "rostback.mdb"})));

    // With the other program gone, the next start compacts and rotates as always.
    const auto next = startUp(dir.path(), {}, useLease);
    QVERIFY(next->ok);
    QVERIFY(fileIdentity(data) != identity);
    QCOMPARE(peopleIn(data), kPeople + 1);
    QCOMPARE(peopleIn(backup), kPeople + 1);
}

void TestDataFile::damagedWhileAnotherCopyRuns() {
    QTemporaryDir dir;
    const QString data = dir.filePath("roster.mdb");
    QVERIFY(writeFile(data, randomBytes(8192, 3)));
    QVERIFY(makePeopleFile(dir.filePath("rostback.mdb"), kBackupPeople, "Back"));
    DataFileLock other;
    QCOMPARE(other.acquire(dir.path()), DataFileLock::State::Held);

    const auto s = startUp(dir.path());
    QVERIFY(!s->ok); // the program ends
    QCOMPARE(s->dialogs.messages.size(), 1);
    QVERIFY2(s->dialogs.messages[0].contains("another copy of Zindo is using its folder"),
             qPrintable(s->dialogs.messages[0]));
    QCOMPARE(readFile(data), randomBytes(8192, 3)); // nothing touched
    QCOMPARE(folderListing(dir.path()), sorted((QStringList{"roster.ldb", "roster.mdb", "rostback.mdb"})));
}

void TestDataFile::lockIsExclusiveAndGivenUp() {
    QTemporaryDir dir;
    DataFileLock a, b;
    QCOMPARE(a.acquire(dir.path()), DataFileLock::State::Held);
    QCOMPARE(a.acquire(dir.path()), DataFileLock::State::Held); // asking again changes nothing
    QCOMPARE(b.acquire(dir.path()), DataFileLock::State::HeldByOther);
    QVERIFY(QFile::exists(dir.filePath("roster.ldb")));
    a.release();
    QVERIFY(!QFile::exists(dir.filePath("roster.ldb")));
    QCOMPARE(b.acquire(dir.path()), DataFileLock::State::Held);
    QCOMPARE(a.acquire(dir.path()), DataFileLock::State::HeldByOther);
    QCOMPARE(a.acquire(dir.filePath("no-such-folder")), DataFileLock::State::Unavailable);
}

void TestDataFile::countPeople_data() {
    QTest::addColumn<int>("people");
    QTest::newRow("empty table") << 0;
    QTest::newRow("one") << 1;
    QTest::newRow("more than 16 bits hold") << 40000;
}

void TestDataFile::countPeople() {
    QFETCH(int, people);
    QTemporaryDir dir;
    const QString data = dir.filePath("roster.mdb");
    createEmptyDataFile(data);
    {
        DataConnection conn(data);
        addNumberedPeople(conn, people);
    }
    QCOMPARE(CountPeople(data), people);
    QVERIFY_THROWS_EXCEPTION(DataError, CountPeople(dir.filePath("missing.mdb")));
}

QTEST_GUILESS_MAIN(TestDataFile)
#include "tst_data_file.moc"
