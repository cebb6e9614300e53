// The row set the windows are bound to: order, flags, moves, editing, finding, and rows changed or deleted
// behind its back.
#include "core/db/data_connection.h"
#include "core/db/pattern_match.h"
#include "core/db/saved_query.h"
#include "core/records/row_set.h"
#include "support/people_fixture.h"
#include "support/temp_data_file.h"

#include <SQLiteCpp/Database.h>
#include <SQLiteCpp/Statement.h>

#include <QSignalSpy>
#include <QTest>

using IdList = QList<qint64>;

namespace {
// Runs the move a test row names: "next", "previous", "first", "last" or "move<n>" (n signed, e.g. "move-1");
// false when the name is not a move.
bool applyMove(RowSet& rs, const QString& name) {
    if (name == "next")
        rs.MoveNext();
    else if (name == "previous")
        rs.MovePrevious();
    else if (name == "first")
        rs.MoveFirst();
    else if (name == "last")
        rs.MoveLast();
    else if (name.startsWith("move"))
        rs.Move(name.mid(4).trimmed().toInt());
    else
        return false;
    return true;
}
} // namespace

class TestRowSet : public QObject {
    Q_OBJECT
private slots:
    void init();
    void cleanup();

    void personOrder();
    void emptySet();
    void moves_data();
    void moves();
    void deleteWhileStepping_data();
    void deleteWhileStepping();
    void deleteOnlyRow();
    void renamedRowKeepsItsPlace();
    void pendingEditStoredBeforeTheRowChanges_data();
    void pendingEditStoredBeforeTheRowChanges();
    void tooLongValueRefused();
    void emptyTextAndNull();
    void addNewJoinsTheEnd();
    void addNewOnEmptySet();
    void untouchedNewRowStoresNothing();
    void newRowStoredAlikeByUpdateAndMove_data();
    void newRowStoredAlikeByUpdateAndMove();
    void findFirst_data();
    void findFirst();
    void findOnlyInsideTheSet();
    void rowsChangedElsewhere();
    void rowsDeletedElsewhereAreSkipped();
    void stepOverRowsDeletedElsewhere();
    void currentRowDeletedElsewhere();
    void editOfRowDeletedElsewhereIsDropped_data();
    void editOfRowDeletedElsewhereIsDropped();
    void keywordSetWithParameter();
    void idsBeyondSixteenBits();

private:
    qint64 person(const QVariant& last, const QVariant& first = {});
    std::unique_ptr<RowSet> openData() { return std::make_unique<RowSet>(m_conn, RowSourceName::Data); }
    QVariant stored(qint64 id, Col column);
    int peopleInFile();
    static IdList stepForward(RowSet& rs);
    static IdList stepBack(RowSet& rs);

    std::unique_ptr<TempDataFile> m_file;
    QString m_path;
    std::shared_ptr<DataConnection> m_conn;
};

void TestRowSet::init() {
    m_file = std::make_unique<TempDataFile>();
    QVERIFY2(m_file->ok(), m_file->error());
    m_path = m_file->path();
    m_conn = m_file->sharedConn();
}

void TestRowSet::cleanup() {
    m_conn.reset();
    m_file.reset();
}

qint64 TestRowSet::person(const QVariant& last, const QVariant& first) {
    return addPerson(*m_conn, {{Col::LAST_NAME, last}, {Col::FIRST_NAME, first}});
}

QVariant TestRowSet::stored(qint64 id, Col column) {
    SQLite::Statement q(m_conn->db(),
                        QStringLiteral("SELECT %1 FROM Data WHERE ID = ?").arg(columnInfo(column).name).toStdString());
    q.bind(1, static_cast<int64_t>(id));
    if (!q.executeStep())
        return QStringLiteral("<no such row>");
    if (q.getColumn(0).isNull())
        return {};
    return QString::fromStdString(q.getColumn(0).getString());
}

int TestRowSet::peopleInFile() {
    return m_conn->db().execAndGet("SELECT count(*) FROM Data").getInt();
}

IdList TestRowSet::stepForward(RowSet& rs) {
    IdList ids;
    rs.MoveFirst();
    while (!rs.isEOF()) {
        if (rs.AbsolutePosition() != ids.size())
            return {-1};
        ids << rs.current().id();
        rs.MoveNext();
    }
    return ids;
}

IdList TestRowSet::stepBack(RowSet& rs) {
    IdList ids;
    rs.MoveLast();
    while (!rs.isBOF()) {
        ids.prepend(rs.current().id());
        rs.MovePrevious();
    }
    return ids;
}

void TestRowSet::personOrder() {
    const qint64 smith = person("smith");
    const qint64 null1 = person(QVariant(), "no last name");
    const qint64 empty = person("");
    const qint64 adams = person("Adams");
    const qint64 smith2 = person("Smith");
    const qint64 null2 = person(QVariant());
    const qint64 adams2 = person("adams");
    const qint64 zed = person("Zed");
    const qint64 b = person("b");
    // Null before empty, letter case ignored, equal last names by ID.
    const IdList expected{null1, null2, empty, adams, adams2, b, smith, smith2, zed};

    auto rs = openData();
    QCOMPARE(rs->RecordCount(), expected.size());
    QCOMPARE(rs->AbsolutePosition(), 0);
    QVERIFY(!rs->isBOF() && !rs->isEOF());
    QCOMPARE(rs->current().id(), null1);
    QCOMPARE(stepForward(*rs), expected);
    QCOMPARE(stepBack(*rs), expected);
    // The values of the current row are those of the file, nulls as nulls.
    rs->MoveLast();
    QCOMPARE(rs->current()[Col::LAST_NAME].toString(), QString("Zed"));
    QVERIFY(rs->current()[Col::FIRST_NAME].isNull());
    QVERIFY(rs->current()[Col::REFERRED].isNull());
}

void TestRowSet::emptySet() {
    auto rs = openData();
    auto check = [&](const char* after) {
        QVERIFY2(rs->isBOF() && rs->isEOF(), after);
        QVERIFY2(!rs->hasCurrent(), after);
        QCOMPARE(rs->AbsolutePosition(), -1);
        QCOMPARE(rs->RecordCount(), 0);
        QVERIFY2(rs->current()[Col::ID].isNull() && rs->current()[Col::LAST_NAME].isNull(), after);
        QVERIFY(!rs->stored());
    };
    check("open");
    rs->MoveNext();
    check("MoveNext");
    rs->MovePrevious();
    check("MovePrevious");
    rs->MoveLast();
    check("MoveLast");
    rs->Move(3);
    check("Move(3)");
    rs->Move(-3);
    check("Move(-3)");
    QVERIFY(!rs->FindFirst(Col::LAST_NAME, "*"));
    QVERIFY(rs->NoMatch());
    check("FindFirst");
    QVERIFY_THROWS_EXCEPTION(DataError, rs->Delete());
    // A keyword set that finds nobody is empty the same way.
    person("Lee");
    RowSet none(m_conn, RowSourceName::ZindoIT, {{"f", "*nobody*"}});
    QVERIFY(none.isBOF() && none.isEOF());
    QCOMPARE(none.RecordCount(), 0);
}

void TestRowSet::moves_data() {
    QTest::addColumn<int>("start"); // position before the move; -1 = at start (before the first), 4 = at end
    QTest::addColumn<QString>("move");
    QTest::addColumn<int>("rows");
    QTest::addColumn<int>("position"); // -1 = no current row
    QTest::addColumn<bool>("bof");
    QTest::addColumn<bool>("eof");
    // Four people, positions 0..3.
    QTest::newRow("next") << 1 << "next" << 0 << 2 << false << false;
    QTest::newRow("next from last") << 3 << "next" << 0 << -1 << false << true;
    QTest::newRow("next at end stays") << 4 << "next" << 0 << -1 << false << true;
    QTest::newRow("previous") << 2 << "previous" << 0 << 1 << false << false;
    QTest::newRow("previous from first") << 0 << "previous" << 0 << -1 << true << false;
    QTest::newRow("previous at start stays") << -1 << "previous" << 0 << -1 << true << false;
    QTest::newRow("previous from end") << 4 << "previous" << 0 << 3 << false << false;
    QTest::newRow("next from start") << -1 << "next" << 0 << 0 << false << false;
    QTest::newRow("first") << 2 << "first" << 0 << 0 << false << false;
    QTest::newRow("last") << 0 << "last" << 0 << 3 << false << false;
    QTest::newRow("move +2") << 1 << "move" << 2 << 3 << false << false;
    QTest::newRow("move -1") << 1 << "move" << -1 << 0 << false << false;
    QTest::newRow("move 0") << 2 << "move" << 0 << 2 << false << false;
    QTest::newRow("move past end") << 1 << "move" << 3 << -1 << false << true;
    QTest::newRow("move far past end") << 1 << "move" << 100000 << -1 << false << true;
    QTest::newRow("move past start") << 1 << "move" << -2 << -1 << true << false;
    QTest::newRow("move far past start") << 2 << "move" << -100000 << -1 << true << false;
    QTest::newRow("move back from end") << 4 << "move" << -2 << 2 << false << false;
    QTest::newRow("move on from start") << -1 << "move" << 2 << 1 << false << false;
}

void TestRowSet::moves() {
    QFETCH(int, start);
    QFETCH(QString, move);
    QFETCH(int, rows);
    QFETCH(int, position);
    QFETCH(bool, bof);
    QFETCH(bool, eof);
    const IdList ids{person("A"), person("B"), person("C"), person("D")};
    auto rs = openData();
    if (start < 0) {
        rs->MovePrevious();
        QVERIFY(rs->isBOF());
    } else {
        rs->Move(start);
        QCOMPARE(rs->isEOF(), start == 4);
    }
    QSignalSpy changed(rs.get(), &RowSet::currentChanged);
    QVERIFY(applyMove(*rs, move == "move" ? QStringLiteral("move%1").arg(rows) : move));
    QCOMPARE(rs->AbsolutePosition(), position);
    QCOMPARE(rs->hasCurrent(), position >= 0);
    QCOMPARE(rs->isBOF(), bof);
    QCOMPARE(rs->isEOF(), eof);
    QCOMPARE(rs->RecordCount(), 4);
    QCOMPARE(changed.size(), 1);
    if (position >= 0)
        QCOMPARE(rs->current().id(), ids[position]);
    else
        QVERIFY(rs->current()[Col::ID].isNull());
}

void TestRowSet::deleteWhileStepping_data() {
    QTest::addColumn<int>("deleted"); // position of the deleted row among five
    QTest::addColumn<QString>("then");
    QTest::addColumn<int>("lands"); // position among the original five; -1 = at start, 5 = at end
    QTest::newRow("next goes to the follower") << 2 << "next" << 3;
    QTest::newRow("previous goes to the one before") << 2 << "previous" << 1;
    QTest::newRow("next after the last") << 4 << "next" << 5;
    QTest::newRow("previous after the last") << 4 << "previous" << 3;
    QTest::newRow("previous before the first") << 0 << "previous" << -1;
    QTest::newRow("next after the first") << 0 << "next" << 1;
    QTest::newRow("move 1 after delete") << 2 << "move+1" << 3;
    QTest::newRow("move -1 after delete") << 2 << "move-1" << 1;
    QTest::newRow("move 2 after delete") << 1 << "move+2" << 3;
}

void TestRowSet::deleteWhileStepping() {
    QFETCH(int, deleted);
    QFETCH(QString, then);
    QFETCH(int, lands);
    const IdList ids{person("A"), person("B"), person("C"), person("D"), person("E")};
    auto rs = openData();
    rs->Move(deleted);
    rs->setField(Col::COMPANY, "typed before the delete");
    QSignalSpy removed(rs.get(), &RowSet::rowDeleted);
    rs->Delete();
    QCOMPARE(removed.size(), 1);
    QCOMPARE(removed[0][0].toLongLong(), ids[deleted]);
    QCOMPARE(stored(ids[deleted], Col::LAST_NAME), QVariant("<no such row>"));
    // Until the next move there is no current row.
    QVERIFY(!rs->hasCurrent());
    QCOMPARE(rs->AbsolutePosition(), -1);
    QVERIFY(!rs->isBOF() && !rs->isEOF());
    QVERIFY(!rs->isDirty());
    QCOMPARE(rs->RecordCount(), 4);

    QVERIFY(applyMove(*rs, then));
    if (lands < 0) {
        QVERIFY(rs->isBOF());
        QVERIFY(!rs->hasCurrent());
    } else if (lands >= 5) {
        QVERIFY(rs->isEOF());
        QVERIFY(!rs->hasCurrent());
    } else {
        QCOMPARE(rs->current().id(), ids[lands]);
        QCOMPARE(rs->AbsolutePosition(), lands > deleted ? lands - 1 : lands);
    }
    IdList rest = ids;
    rest.removeAt(deleted);
    QCOMPARE(stepForward(*rs), rest);
}

void TestRowSet::deleteOnlyRow() {
    person("Only");
    auto rs = openData();
    rs->Delete();
    QVERIFY(rs->isBOF() && rs->isEOF());
    QCOMPARE(rs->RecordCount(), 0);
    rs->MoveNext();
    QVERIFY(rs->isBOF() && rs->isEOF());
    QCOMPARE(rs->AbsolutePosition(), -1);
    QCOMPARE(peopleInFile(), 0);
}

void TestRowSet::renamedRowKeepsItsPlace() {
    const IdList ids{person("Adams"), person("Baker"), person("Carter")};
    auto rs = openData();
    rs->MoveNext();
    rs->setField(Col::LAST_NAME, "Zimmer");
    rs->MoveNext(); // stores the new name
    QCOMPARE(stored(ids[1], Col::LAST_NAME), QVariant("Zimmer"));
    QCOMPARE(stepForward(*rs), ids);
    rs->MoveFirst();
    rs->Move(1);
    QCOMPARE(rs->current()[Col::LAST_NAME].toString(), QString("Zimmer"));
    // Until the set is read again.
    rs->reload();
    QCOMPARE(stepForward(*rs), (IdList{ids[0], ids[2], ids[1]}));
}

void TestRowSet::pendingEditStoredBeforeTheRowChanges_data() {
    QTest::addColumn<QString>("operation");
    for (const char* op : {"next", "previous", "first", "last", "move-1", "move 0", "find", "find id", "find nothing",
                           "add", "reload", "update"})
        QTest::newRow(op) << QString(op);
}

void TestRowSet::pendingEditStoredBeforeTheRowChanges() {
    QFETCH(QString, operation);
    const IdList ids{person("Adams"), person("Baker"), person("Carter")};
    auto rs = openData();
    rs->MoveNext();
    rs->setField(Col::COMPANY, "Acme");
    rs->setField(Col::NOTES, "line one\r\nline two");
    QVERIFY(rs->isDirty());
    QCOMPARE(rs->current()[Col::COMPANY].toString(), QString("Acme"));
    QVERIFY((*rs->stored())[Col::COMPANY].isNull());
    QSignalSpy written(rs.get(), &RowSet::rowWritten);
    if (operation == "find")
        QVERIFY(rs->FindFirst(Col::LAST_NAME, "C*"));
    else if (operation == "find id")
        QVERIFY(rs->FindFirstId(ids[0]));
    else if (operation == "find nothing")
        QVERIFY(!rs->FindFirst(Col::LAST_NAME, "Q*"));
    else if (operation == "add") {
        rs->AddNew();
        rs->CancelUpdate(); // the new row is not typed into: only the edit before it is stored
    } else if (operation == "reload")
        rs->reload();
    else if (operation == "update")
        QCOMPARE(rs->Update(), ids[1]);
    else
        QVERIFY(applyMove(*rs, operation));
    QCOMPARE(stored(ids[1], Col::COMPANY), QVariant("Acme"));
    QCOMPARE(stored(ids[1], Col::NOTES), QVariant("line one\r\nline two"));
    QCOMPARE(written.size(), 1);
    QCOMPARE(written[0][0].toLongLong(), ids[1]);
    QVERIFY(!rs->isDirty());
    QCOMPARE(rs->Update(), 0); // nothing pending any more
}

void TestRowSet::tooLongValueRefused() {
    const IdList ids{person("Adams"), person("Baker")};
    auto rs = openData();
    rs->setField(Col::CITY, "Springfield");
    rs->setField(Col::STATE, "ILL"); // two letters at most
    QVERIFY_THROWS_EXCEPTION(DataError, rs->MoveNext());
    // Nothing moved and nothing typed was lost; nothing half-stored either.
    QCOMPARE(rs->AbsolutePosition(), 0);
    QCOMPARE(rs->current().id(), ids[0]);
    QVERIFY(rs->isDirty());
    QCOMPARE(rs->current()[Col::STATE].toString(), QString("ILL"));
    QCOMPARE(rs->current()[Col::CITY].toString(), QString("Springfield"));
    QCOMPARE(stored(ids[0], Col::CITY), QVariant());
    QVERIFY_THROWS_EXCEPTION(DataError, rs->Update());
    QVERIFY_THROWS_EXCEPTION(DataError, rs->FindFirstId(ids[1]));
    QCOMPARE(rs->current().id(), ids[0]);
    rs->setField(Col::STATE, "IL");
    rs->MoveNext();
    QCOMPARE(rs->current().id(), ids[1]);
    QCOMPARE(stored(ids[0], Col::STATE), QVariant("IL"));
    QCOMPARE(stored(ids[0], Col::CITY), QVariant("Springfield"));

    // A new row that is refused stays pending with what was typed, and stores nothing.
    rs->AddNew();
    rs->setField(Col::LAST_NAME, QString(26, 'x'));
    rs->setField(Col::FIRST_NAME, "Ann");
    QVERIFY_THROWS_EXCEPTION(DataError, rs->Update());
    QVERIFY(rs->isAdding());
    QCOMPARE(rs->current()[Col::FIRST_NAME].toString(), QString("Ann"));
    QCOMPARE(peopleInFile(), 2);
    QCOMPARE(rs->RecordCount(), 2);
    rs->setField(Col::LAST_NAME, "Xavier");
    QVERIFY(rs->Update() > ids[1]);
    QCOMPARE(peopleInFile(), 3);
}

void TestRowSet::emptyTextAndNull() {
    const qint64 id = addPerson(*m_conn, {{Col::LAST_NAME, "Lee"}, {Col::PHONE, "555-1234"}, {Col::REFERRED, 7}});
    auto rs = openData();
    rs->setField(Col::COMPANY, QString(""));
    rs->setField(Col::PHONE, QVariant());
    rs->setField(Col::REFERRED, QVariant());
    rs->Update();
    const QString types = QString::fromStdString(
        m_conn->db()
            .execAndGet(QStringLiteral("SELECT typeof(COMPANY) || typeof(PHONE) || typeof(REFERRED) || typeof(CITY) "
                                       "FROM Data WHERE ID = %1")
                            .arg(id)
                            .toStdString())
            .getString());
    QCOMPARE(types, QString("textnullnullnull"));
    QVERIFY(!rs->current()[Col::COMPANY].isNull());
    QVERIFY(rs->current()[Col::PHONE].isNull());

    // Setting a value back to what is stored is no edit.
    rs->setField(Col::COMPANY, QString(""));
    rs->setField(Col::REFERRED, QString("")); // an empty referral is none
    QVERIFY(!rs->isDirty());
    rs->setField(Col::REFERRED, 12);
    QVERIFY(rs->isDirty());
    rs->Update();
    QCOMPARE(rs->current()[Col::REFERRED].toLongLong(), 12);
    rs->setField(Col::REFERRED, QString("twelve"));
    QVERIFY_THROWS_EXCEPTION(DataError, rs->Update());
    rs->CancelUpdate();
    QVERIFY(!rs->isDirty());
    QCOMPARE(rs->current()[Col::REFERRED].toLongLong(), 12);
}

void TestRowSet::addNewJoinsTheEnd() {
    const IdList ids{person("Baker"), person("Carter"), person("Davis")};
    auto rs = openData();
    rs->MoveNext();
    QSignalSpy written(rs.get(), &RowSet::rowWritten);
    rs->AddNew();
    QVERIFY(rs->isAdding());
    for (int i = 0; i < kColumnCount; ++i)
        QVERIFY(rs->current().values[i].isNull());
    QCOMPARE(peopleInFile(), 3); // nothing stored yet
    rs->setField(Col::LAST_NAME, "");
    rs->setField(Col::FIRST_NAME, "Aaron");
    const qint64 id = rs->Update();
    QVERIFY(id > ids.back());
    QVERIFY(!rs->isAdding());
    QCOMPARE(written.size(), 1);
    QCOMPARE(written[0][0].toLongLong(), id);
    // The row that was current stays current; the new key is at the end although its name sorts first.
    QCOMPARE(rs->current().id(), ids[1]);
    QCOMPARE(rs->AbsolutePosition(), 1);
    QCOMPARE(rs->RecordCount(), 4);
    QCOMPARE(stepForward(*rs), (IdList{ids[0], ids[1], ids[2], id}));
    QCOMPARE(stored(id, Col::LAST_NAME), QVariant(""));
    QCOMPARE(stored(id, Col::FIRST_NAME), QVariant("Aaron"));
    QCOMPARE(stored(id, Col::COMPANY), QVariant());
    rs->reload();
    QCOMPARE(rs->current().id(), id);
}

void TestRowSet::addNewOnEmptySet() {
    auto rs = openData();
    rs->AddNew();
    QVERIFY(rs->isBOF() && rs->isEOF());
    rs->setField(Col::LAST_NAME, "First");
    const qint64 id = rs->Update();
    // With nothing current before, the stored row becomes current, so what is typed next has a row.
    QVERIFY(rs->hasCurrent());
    QCOMPARE(rs->current().id(), id);
    QCOMPARE(rs->AbsolutePosition(), 0);
    QCOMPARE(rs->RecordCount(), 1);
    QVERIFY(!rs->isBOF() && !rs->isEOF());

    // A new row that was typed into is stored by a move, like any pending edit.
    rs->AddNew();
    rs->setField(Col::LAST_NAME, "Second");
    rs->MoveNext();
    QCOMPARE(peopleInFile(), 2);
    QCOMPARE(rs->RecordCount(), 2);
    QCOMPARE(rs->current()[Col::LAST_NAME].toString(), QString("Second"));
}

void TestRowSet::untouchedNewRowStoresNothing() {
    person("Baker");
    auto rs = openData();
    for (const char* step : {"next", "cancel", "delete", "reload", "update"}) {
        rs->AddNew();
        if (QByteArray(step) == "next")
            rs->MoveNext();
        else if (QByteArray(step) == "cancel")
            rs->CancelUpdate();
        else if (QByteArray(step) == "delete")
            rs->Delete();
        else if (QByteArray(step) == "reload")
            rs->reload();
        else
            QCOMPARE(rs->Update(), 0);
        QVERIFY2(!rs->isAdding(), step);
        QCOMPARE(peopleInFile(), 1);
        QCOMPARE(rs->RecordCount(), 1);
        rs->MoveFirst();
    }
    // A typed new row dropped by CancelUpdate stores nothing either.
    rs->AddNew();
    rs->setField(Col::LAST_NAME, "Never");
    rs->CancelUpdate();
    QCOMPARE(peopleInFile(), 1);
    QCOMPARE(rs->current()[Col::LAST_NAME].toString(), QString("Baker"));
}

void TestRowSet::newRowStoredAlikeByUpdateAndMove_data() {
    QTest::addColumn<QString>("typed"); // what is set in the new row
    QTest::addColumn<QString>("by");    // what stores it
    for (const char* typed : {"nothing", "empty last name", "first name"})
        for (const char* by : {"update", "next", "find", "add", "reload"})
            QTest::addRow("%s, %s", typed, by) << QString(typed) << QString(by);
}

// On an empty data file (the main window starts a new row there at once): an explicit Update() and the store
// before a move give the same result. A row nothing was set in is dropped, one with any field set is stored,
// even when that field is an empty last name.
void TestRowSet::newRowStoredAlikeByUpdateAndMove() {
    QFETCH(QString, typed);
    QFETCH(QString, by);
    auto rs = openData();
    rs->AddNew();
    if (typed == "empty last name")
        rs->setField(Col::LAST_NAME, QString(""));
    else if (typed == "first name")
        rs->setField(Col::FIRST_NAME, "Cher");
    const bool kept = typed != "nothing";
    QSignalSpy written(rs.get(), &RowSet::rowWritten);
    QSignalSpy changed(rs.get(), &RowSet::currentChanged);
    if (by == "update") {
        const qint64 id = rs->Update();
        QCOMPARE(id != 0, kept);
        if (kept)
            QCOMPARE(written.value(0).value(0).toLongLong(), id);
    } else if (by == "next") {
        rs->MoveNext();
    } else if (by == "find") {
        rs->FindFirst(Col::LAST_NAME, "*");
    } else if (by == "add") {
        rs->AddNew();
        rs->CancelUpdate();
    } else {
        rs->reload();
    }
    QVERIFY(!rs->isAdding());
    QVERIFY(changed.size() >= 1); // the fields no longer show the new row
    QCOMPARE(written.size(), kept ? 1 : 0);
    QCOMPARE(peopleInFile(), kept ? 1 : 0);
    QCOMPARE(rs->RecordCount(), kept ? 1 : 0);
    QCOMPARE(
        m_conn->db().execAndGet("SELECT count(*) FROM Data WHERE LAST_NAME IS NULL AND FIRST_NAME IS NULL").getInt(),
        0);
    if (typed == "empty last name")
        QCOMPARE(m_conn->db().execAndGet("SELECT count(*) FROM Data WHERE LAST_NAME = ''").getInt(), 1);
    QCOMPARE(rs->Update(), 0); // nothing pending any more
}

void TestRowSet::findFirst_data() {
    QTest::addColumn<int>("column");
    QTest::addColumn<QString>("pattern");
    QTest::addColumn<QString>("found"); // last name of the row found; empty = no match
    const int last = int(Col::LAST_NAME);
    QTest::newRow("initial, case ignored") << last << "b*"
                                           << "baker";
    QTest::newRow("first in set order") << last << "*er"
                                        << "baker";
    QTest::newRow("range") << last << "[c-d]*"
                           << "Carter";
    QTest::newRow("literal pattern characters") << last << literalPattern("O'[B]") + "*"
                                                << "O'[B]rien";
    QTest::newRow("other column") << int(Col::CITY) << "Aus*"
                                  << "Davis";
    QTest::newRow("nulls never match") << int(Col::COMPANY) << "*"
                                       << "Carter";
    QTest::newRow("no match") << last << "Zz*"
                              << "";
}

void TestRowSet::findFirst() {
    QFETCH(int, column);
    QFETCH(QString, pattern);
    QFETCH(QString, found);
    addPerson(*m_conn, {{Col::LAST_NAME, "Adams"}});
    addPerson(*m_conn, {{Col::LAST_NAME, "Brown"}});
    addPerson(*m_conn, {{Col::LAST_NAME, "baker"}, {Col::CITY, "Boston"}});
    addPerson(*m_conn, {{Col::LAST_NAME, "Carter"}, {Col::COMPANY, "Acme"}});
    addPerson(*m_conn, {{Col::LAST_NAME, "Davis"}, {Col::CITY, "Austin"}});
    addPerson(*m_conn, {{Col::LAST_NAME, "O'[B]rien"}});
    auto rs = openData();
    rs->MoveLast();
    const qint64 before = rs->current().id();
    QSignalSpy changed(rs.get(), &RowSet::currentChanged);
    const bool hit = rs->FindFirst(static_cast<Col>(column), pattern);
    QCOMPARE(hit, !found.isEmpty());
    QCOMPARE(rs->NoMatch(), found.isEmpty());
    if (hit) {
        QCOMPARE(rs->current()[Col::LAST_NAME].toString(), found);
        QCOMPARE(changed.size(), 1);
        // A later hit clears the flag; a miss sets it and leaves the current row.
    } else {
        QCOMPARE(rs->current().id(), before);
        QCOMPARE(rs->AbsolutePosition(), 5);
        QCOMPARE(changed.size(), 0);
        QVERIFY(rs->FindFirst(Col::LAST_NAME, "A*"));
        QVERIFY(!rs->NoMatch());
    }
}

void TestRowSet::findOnlyInsideTheSet() {
    const qint64 smith = addPerson(*m_conn, {{Col::LAST_NAME, "Smith"}, {Col::COMPANY, "Acme"}});
    const qint64 kent = addPerson(*m_conn, {{Col::LAST_NAME, "Kent"}});
    const qint64 king = addPerson(*m_conn, {{Col::LAST_NAME, "King"}, {Col::NOTES, "met at acme"}});
    RowSet group(m_conn, RowSourceName::ZindoIT, {{"f", "*acme*"}});
    QCOMPARE(group.RecordCount(), 2);
    QCOMPARE(group.current().id(), king);
    group.MoveNext();
    QVERIFY(group.FindFirst(Col::LAST_NAME, "K*"));
    QCOMPARE(group.current().id(), king);
    QVERIFY(!group.FindFirstId(kent));
    QVERIFY(group.NoMatch());
    QCOMPARE(group.current().id(), king);
    QVERIFY(group.FindFirstId(smith));
    QCOMPARE(group.AbsolutePosition(), 1);
}

void TestRowSet::rowsChangedElsewhere() {
    const qint64 referrer = person("Adams");
    const qint64 client = addPerson(*m_conn, {{Col::LAST_NAME, "Baker"}, {Col::REFERRED, referrer}});
    auto rs = openData();
    {
        DataConnection other(m_path);
        other.db().exec(QStringLiteral("UPDATE Data SET REFERRED = 0 WHERE ID = %1").arg(client).toStdString());
        other.db().exec(QStringLiteral("UPDATE Data SET LAST_NAME = 'Aaa' WHERE ID = %1").arg(client).toStdString());
    }
    rs->MoveNext();
    QCOMPARE(rs->current().id(), client);
    QCOMPARE(rs->current()[Col::REFERRED].toLongLong(), 0);
    QCOMPARE(rs->current()[Col::LAST_NAME].toString(), QString("Aaa"));
    // It keeps its place until reload.
    QCOMPARE(rs->AbsolutePosition(), 1);
    rs->reload();
    QCOMPARE(rs->current().id(), client);
}

void TestRowSet::rowsDeletedElsewhereAreSkipped() {
    IdList ids;
    for (const char* name : {"A", "B", "C", "D", "E", "F"})
        ids << person(name);
    auto rs = openData();
    RowSet sameConnection(m_conn, RowSourceName::Data);
    rs->Move(1);
    {
        DataConnection other(m_path);
        other.db().exec(QStringLiteral("DELETE FROM Data WHERE ID IN (%1, %2)").arg(ids[0]).arg(ids[2]).toStdString());
    }
    // Count and position are exact at once; stepping skips the rows that are gone.
    QCOMPARE(rs->RecordCount(), 4);
    QCOMPARE(rs->AbsolutePosition(), 0);
    QCOMPARE(rs->current().id(), ids[1]);
    rs->MoveNext();
    QCOMPARE(rs->current().id(), ids[3]);
    QCOMPARE(rs->AbsolutePosition(), 1);

    // A delete through another row set on the same connection counts as well.
    sameConnection.FindFirstId(ids[4]);
    sameConnection.Delete();
    rs->MoveNext();
    QCOMPARE(rs->current().id(), ids[5]);
    QCOMPARE(rs->RecordCount(), 3);
    QCOMPARE(stepBack(*rs), (IdList{ids[1], ids[3], ids[5]}));
    QVERIFY(!rs->FindFirstId(ids[2]));

    // The same in a large set, which checks its keys in one pass over the table.
    addNumberedPeople(*m_conn, 700);
    rs->reload();
    QCOMPARE(rs->RecordCount(), 703);
    rs->Move(400);
    const qint64 at400 = rs->current().id();
    m_conn->db().exec("DELETE FROM Data WHERE ID IN (SELECT ID FROM Data ORDER BY LAST_NAME LIMIT 10)");
    QCOMPARE(rs->RecordCount(), 693);
    QCOMPARE(rs->AbsolutePosition(), 390);
    QCOMPARE(rs->current().id(), at400);
}

void TestRowSet::stepOverRowsDeletedElsewhere() {
    const IdList ids{person("A"), person("B"), person("C"), person("D"), person("E")};
    auto rs = openData();
    rs->Move(1);
    {
        DataConnection other(m_path);
        other.db().exec(QStringLiteral("DELETE FROM Data WHERE ID IN (%1, %2, %3)")
                            .arg(ids[0])
                            .arg(ids[2])
                            .arg(ids[3])
                            .toStdString());
    }
    // The very next step skips them, and position and count follow at once.
    rs->MoveNext();
    QCOMPARE(rs->current().id(), ids[4]);
    QCOMPARE(rs->AbsolutePosition(), 1);
    QCOMPARE(rs->RecordCount(), 2);
    rs->MovePrevious();
    QCOMPARE(rs->current().id(), ids[1]);
    QCOMPARE(rs->AbsolutePosition(), 0);
    rs->MovePrevious();
    QVERIFY(rs->isBOF());
}

void TestRowSet::currentRowDeletedElsewhere() {
    const IdList ids{person("A"), person("B"), person("C")};
    auto rs = openData();
    rs->Move(1);
    rs->setField(Col::COMPANY, "typed");
    {
        DataConnection other(m_path);
        other.db().exec(QStringLiteral("DELETE FROM Data WHERE ID = %1").arg(ids[1]).toStdString());
    }
    QSignalSpy dropped(rs.get(), &RowSet::editDropped);
    QSignalSpy changed(rs.get(), &RowSet::currentChanged);
    // An explicit update says that the edit cannot be stored; the edit is gone with the row, and the row still
    // shows as it was, so the caller is not asked to store it again.
    QVERIFY_THROWS_EXCEPTION(DataError, rs->Update());
    QVERIFY(!rs->isDirty());
    QVERIFY(rs->current()[Col::COMPANY].isNull());
    QCOMPARE(rs->current().id(), ids[1]);
    QCOMPARE(changed.size(), 1);
    QCOMPARE(rs->Update(), 0);
    QCOMPARE(dropped.size(), 0); // the error was the notice
    // Moving off it goes on from its place, as after a delete.
    rs->MoveNext();
    QCOMPARE(rs->current().id(), ids[2]);
    QCOMPARE(rs->RecordCount(), 2);
    rs->MovePrevious();
    QCOMPARE(rs->current().id(), ids[0]);
    QCOMPARE(dropped.size(), 0);
}

void TestRowSet::editOfRowDeletedElsewhereIsDropped_data() {
    QTest::addColumn<QString>("operation");
    QTest::addColumn<int>("lands");     // index among the four people of the row current afterwards; -1 = a new row
    QTest::addColumn<QString>("value"); // typed into STATE of the second person
    QTest::newRow("next") << "next" << 2 << "IL";
    QTest::newRow("next, refused value") << "next" << 2 << "ILL";
    QTest::newRow("previous") << "previous" << 0 << "IL";
    QTest::newRow("first") << "first" << 0 << "IL";
    QTest::newRow("last") << "last" << 3 << "IL";
    QTest::newRow("move +2") << "move+2" << 3 << "IL";
    QTest::newRow("move -1") << "move-1" << 0 << "IL";
    QTest::newRow("move 0") << "move+0" << 1 << "IL"; // stays on the removed row, which leaves at the next move
    QTest::newRow("find") << "find" << 3 << "IL";
    QTest::newRow("find nothing") << "find nothing" << 1 << "IL";
    QTest::newRow("find id") << "find id" << 0 << "IL";
    QTest::newRow("add") << "add" << -1 << "IL";
    QTest::newRow("reload") << "reload" << 0 << "IL";
}

// The person being edited was removed through another connection: the edit cannot be kept, so it is dropped,
// the operation goes on as asked, and the set tells of it once, when the operation is over.
void TestRowSet::editOfRowDeletedElsewhereIsDropped() {
    QFETCH(QString, operation);
    QFETCH(int, lands);
    QFETCH(QString, value);
    const IdList ids{person("A"), person("B"), person("C"), person("D")};
    auto rs = openData();
    rs->Move(1);
    rs->setField(Col::STATE, value);
    {
        DataConnection other(m_path);
        other.db().exec(QStringLiteral("DELETE FROM Data WHERE ID = %1").arg(ids[1]).toStdString());
    }
    QSignalSpy written(rs.get(), &RowSet::rowWritten);
    QSignalSpy dropped(rs.get(), &RowSet::editDropped);
    qint64 currentWhenTold = -2;
    connect(rs.get(), &RowSet::editDropped, this,
            [&] { currentWhenTold = rs->isAdding() ? -1 : rs->current()[Col::ID].toLongLong(); });
    if (operation == "find")
        QVERIFY(rs->FindFirst(Col::LAST_NAME, "D"));
    else if (operation == "find nothing")
        QVERIFY(!rs->FindFirst(Col::LAST_NAME, "Q*"));
    else if (operation == "find id")
        QVERIFY(rs->FindFirstId(ids[0]));
    else if (operation == "add")
        rs->AddNew();
    else if (operation == "reload")
        rs->reload();
    else
        QVERIFY(applyMove(*rs, operation));

    const qint64 expected = lands < 0 ? -1 : ids[lands];
    QCOMPARE(rs->isAdding() ? -1 : rs->current().id(), expected);
    QCOMPARE(dropped.size(), 1);
    QCOMPARE(dropped[0][0].toLongLong(), ids[1]);
    QCOMPARE(dropped[0][1].toString(),
             QString("This person was removed from the data file elsewhere; the changes to it could not be kept."));
    QCOMPARE(currentWhenTold, expected); // told after the operation, not half-way through it
    QCOMPARE(written.size(), 0);
    QVERIFY(!rs->isDirty() || rs->isAdding());
    QCOMPARE(stored(ids[1], Col::LAST_NAME), QVariant("<no such row>"));
    if (rs->isAdding())
        rs->CancelUpdate();
    // The removed row is out of the set, and nothing more is told.
    QCOMPARE(stepForward(*rs), (IdList{ids[0], ids[2], ids[3]}));
    QCOMPARE(rs->RecordCount(), 3);
    QCOMPARE(dropped.size(), 1);
}

void TestRowSet::keywordSetWithParameter() {
    const qint64 a = addPerson(*m_conn, {{Col::LAST_NAME, "Zed"}, {Col::COMPANY, "ACME Tools"}});
    addPerson(*m_conn, {{Col::LAST_NAME, "Other"}, {Col::ADDR, "1 Acme Road"}}); // not a searched column
    const qint64 c = addPerson(*m_conn, {{Col::LAST_NAME, "Able"}, {Col::TITLE, "acme buyer"}});
    const qint64 d = addPerson(*m_conn, {{Col::LAST_NAME, "able"}, {Col::NOTES, "knows acme"}});
    RowSet group(m_conn, RowSourceName::ZindoIT, {{"f", "*acme*"}});
    QCOMPARE(stepForward(group), (IdList{c, d, a}));
    // The parameter belongs to the run: other row sets on the connection are not affected by it.
    RowSet all(m_conn, RowSourceName::Data);
    QCOMPARE(all.RecordCount(), 4);
    // Reload runs the query again with the same pattern.
    const qint64 e = addPerson(*m_conn, {{Col::LAST_NAME, "Baker"}, {Col::CITY, "Acmeville"}});
    QCOMPARE(group.RecordCount(), 3);
    group.reload();
    QCOMPARE(stepForward(group), (IdList{c, d, e, a}));
    // The pattern is a bound value: quotes and SQL in it are only text.
    RowSet odd(m_conn, RowSourceName::ZindoIT, {{"f", "*' OR 1=1 --*"}});
    QCOMPARE(odd.RecordCount(), 0);
}

void TestRowSet::idsBeyondSixteenBits() {
    addPerson(*m_conn, {{Col::ID, 70000}, {Col::LAST_NAME, "High"}});
    const qint64 referrer = addPerson(*m_conn, {{Col::LAST_NAME, "Next"}});
    QCOMPARE(referrer, 70001);
    auto rs = openData();
    rs->setField(Col::REFERRED, referrer);
    rs->MoveNext();
    QVERIFY(rs->FindFirstId(70000));
    QCOMPARE(rs->current()[Col::REFERRED].toLongLong(), 70001);
    QCOMPARE(rs->current().id(), 70000);
}

QTEST_GUILESS_MAIN(TestRowSet)
#include "tst_row_set.moc"
