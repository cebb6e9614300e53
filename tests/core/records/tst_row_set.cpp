// SPDX-License-Identifier: GPL-3.0-or-later
// The row set the windows are bound to: its order and flags, moves and deletes, and finding.
#include "core/db/data_connection.h"
#include "core/db/pattern_match.h"
#include "core/db/saved_query.h"
#include "core/records/row_set.h"
#include "core/records/row_set_fixture.h"
#include "support/people_fixture.h"

#include <QSignalSpy>
#include <QTest>

// Runs row sets over small groups of people and checks where each move, delete or search leaves
// the current row. The tests add their people before opening the set, because a set keeps the rows
// and the order it found until reload() runs its query again. Positions count from 0; before the
// first row, after the last row and the gap left by a delete are states without a current row,
// told apart by isBOF and isEOF. Signal spies are created just before the step under test, so that
// opening and positioning are not counted.
class TestRowSet : public RowSetFixture {
    Q_OBJECT
private slots:
    void personOrder();
    void emptySet();
    void moves_data();
    void moves();
    void deleteWhileStepping_data();
    void deleteWhileStepping();
    void deleteOnlyRow();
    void renamedRowKeepsItsPlace();
    void findFirst_data();
    void findFirst();
    void findOnlyInsideTheSet();
    void keywordSetWithParameter();
    void idsBeyondSixteenBits();
};

// People are added out of order on purpose, so neither the order of adding nor the ID alone can
// give the expected result.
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
    // The full count is known right after opening, without a MoveLast first.
    QCOMPARE(rs->RecordCount(), expected.size());
    QCOMPARE(rs->AbsolutePosition(), 0);
    QVERIFY(!rs->isBOF() && !rs->isEOF());
    QCOMPARE(rs->current().id(), null1);
    QCOMPARE(stepForward(*rs), expected);
    // Compared with the same list as the forward walk, so stepBack has to hand its IDs over in set
    // order, not in the order visited.
    QCOMPARE(stepBack(*rs), expected);
    // The values of the current row are those of the file, nulls as nulls.
    rs->MoveLast();
    QCOMPARE(rs->current()[Col::LAST_NAME].toString(), QString("Zed"));
    QVERIFY(rs->current()[Col::FIRST_NAME].isNull());
    QVERIFY(rs->current()[Col::REFERRED].isNull());
}
void TestRowSet::emptySet() {
    auto rs = openData();
    // Run again after every step, since none of them may change the state of an empty set. The
    // label names the step that a failed check followed.
    auto check = [&](const char* after) {
        QVERIFY2(rs->isBOF() && rs->isEOF(), after);
        QVERIFY2(!rs->hasCurrent(), after);
        QCOMPARE(rs->AbsolutePosition(), -1);
        QCOMPARE(rs->RecordCount(), 0);
        // current() may be called without a current row; its fields then read as null.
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
    // The widest pattern is used, so the miss comes from the set having no rows and not from the
    // pattern.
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
// The two ends count as places next to the rows, so a move is plain addition cut off at -1 and 4.
// From the end, 4 - 2 gives position 2; from the start, -1 + 2 gives position 1; from row 1, 1 + 3
// gives the end. AbsolutePosition is -1 at both ends, and only the two flags tell them apart.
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
    // Far distances stop at the same place as a step just past the end, so nothing is left over
    // for a later move back.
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
    // An opened set is on row 0, so a single step back reaches the place before the first row.
    if (start < 0) {
        rs->MovePrevious();
        QVERIFY(rs->isBOF());
    } else {
        // Counted from row 0, so start is also the position reached; 4 is one past the last of the
        // four rows.
        rs->Move(start);
        QCOMPARE(rs->isEOF(), start == 4);
    }
    QSignalSpy changed(rs.get(), &RowSet::currentChanged);
    // The distance becomes part of the name, as in move2 or move-1; the other moves go by their
    // name alone.
    QVERIFY(applyMove(*rs, move == "move" ? QStringLiteral("move%1").arg(rows) : move));
    QCOMPARE(rs->AbsolutePosition(), position);
    QCOMPARE(rs->hasCurrent(), position >= 0);
    QCOMPARE(rs->isBOF(), bof);
    QCOMPARE(rs->isEOF(), eof);
    QCOMPARE(rs->RecordCount(), 4);
    // One signal for each move, even when the position stays the same, as with a move of 0 or next
    // at the end.
    QCOMPARE(changed.size(), 1);
    if (position >= 0)
        QCOMPARE(rs->current().id(), ids[position]);
    else
        QVERIFY(rs->current()[Col::ID].isNull());
}
// A delete leaves a gap between the neighbours, and the next move counts from that gap. With B
// deleted from A to E, a move of 1 reaches C and a move of 2 reaches D, which is original position
// 3.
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
    // Leaves an edit pending, so the test also shows that a delete drops it instead of trying to
    // store it.
    rs->setField(Col::COMPANY, "typed before the delete");
    QSignalSpy removed(rs.get(), &RowSet::rowDeleted);
    rs->Delete();
    QCOMPARE(removed.size(), 1);
    QCOMPARE(removed[0][0].toLongLong(), ids[deleted]);
    // The text is what stored() gives for an ID that is not in the file, which tells a deleted row
    // from a null field.
    QCOMPARE(stored(ids[deleted], Col::LAST_NAME), QVariant("<no such row>"));
    // Until the next move there is no current row.
    QVERIFY(!rs->hasCurrent());
    QCOMPARE(rs->AbsolutePosition(), -1);
    // Both flags are false although there is no current row, so isBOF and isEOF alone do not show
    // that a row can be read; hasCurrent does.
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
        // Rows behind the deleted one move up by one. With row 2 deleted, next lands on original
        // row 3, now at position 2, while previous lands on row 1, still at position 1.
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
    // With no rows left the set counts as empty at once, so both flags are true without a move,
    // unlike a delete that leaves other rows.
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
    // The walk follows the order read at opening, so someone stepping through the set neither
    // skips nor meets again a row that was renamed on the way.
    QCOMPARE(stepForward(*rs), ids);
    rs->MoveFirst();
    rs->Move(1);
    QCOMPARE(rs->current()[Col::LAST_NAME].toString(), QString("Zimmer"));
    // Until the set is read again.
    rs->reload();
    // Zimmer now sorts behind Carter, so the second ID comes last.
    QCOMPARE(stepForward(*rs), (IdList{ids[0], ids[2], ids[1]}));
}
void TestRowSet::findFirst_data() {
    // The column travels as an int and is cast back to Col in the test.
    QTest::addColumn<int>("column");
    QTest::addColumn<QString>("pattern");
    QTest::addColumn<QString>("found"); // last name of the row found; empty = no match
    const int last = int(Col::LAST_NAME);
    // Brown matches too and was added earlier, but baker comes first in the set, and the order of
    // the set decides.
    QTest::newRow("initial, case ignored") << last << "b*"
                                           << "baker";
    QTest::newRow("first in set order") << last << "*er"
                                        << "baker";
    QTest::newRow("range") << last << "[c-d]*"
                           << "Carter";
    // literalPattern keeps the bracket from being read as a set of letters; the star added after
    // it still works as a wildcard.
    QTest::newRow("literal pattern characters") << last << literalPattern("O'[B]") + "*"
                                                << "O'[B]rien";
    QTest::newRow("other column") << int(Col::CITY) << "Aus*"
                                  << "Davis";
    // The star fits any text, yet Adams, baker and Brown are passed over because their COMPANY is
    // null.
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
    // Starting on the last row shows that the search begins at the first row and not at the
    // current one.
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
        // Six people, so the last row is at position 5, where the missed search has to leave the
        // set.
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
    // Kent sorts before King and fits the pattern as well, but is not in this set. The search also
    // goes back from Smith at position 1 to King at position 0.
    QVERIFY(group.FindFirst(Col::LAST_NAME, "K*"));
    QCOMPARE(group.current().id(), king);
    // Kent's ID exists in the file, so the miss shows that searching by ID is limited to the set
    // too.
    QVERIFY(!group.FindFirstId(kent));
    QVERIFY(group.NoMatch());
    QCOMPARE(group.current().id(), king);
    QVERIFY(group.FindFirstId(smith));
    QCOMPARE(group.AbsolutePosition(), 1);
}
void TestRowSet::keywordSetWithParameter() {
    const qint64 a = addPerson(*m_conn, {{Col::LAST_NAME, "Zed"}, {Col::COMPANY, "ACME Tools"}});
    addPerson(*m_conn, {{Col::LAST_NAME, "Other"}, {Col::ADDR, "1 Acme Road"}}); // not a searched column
    const qint64 c = addPerson(*m_conn, {{Col::LAST_NAME, "Able"}, {Col::TITLE, "acme buyer"}});
    const qint64 d = addPerson(*m_conn, {{Col::LAST_NAME, "able"}, {Col::NOTES, "knows acme"}});
    RowSet group(m_conn, RowSourceName::ZindoIT, {{"f", "*acme*"}});
    // Able and able are equal when letter case is ignored, so the lower ID comes first; Zed is
    // last although added first.
    QCOMPARE(stepForward(group), (IdList{c, d, a}));
    // The parameter belongs to the run: other row sets on the connection are not affected by it.
    RowSet all(m_conn, RowSourceName::Data);
    QCOMPARE(all.RecordCount(), 4);
    // Reload runs the query again with the same pattern.
    const qint64 e = addPerson(*m_conn, {{Col::LAST_NAME, "Baker"}, {Col::CITY, "Acmeville"}});
    // Acmeville fits the pattern, but the new person stays out until the reload and then takes the
    // place between able and Zed.
    QCOMPARE(group.RecordCount(), 3);
    group.reload();
    QCOMPARE(stepForward(group), (IdList{c, d, e, a}));
    // The pattern is a bound value: quotes and SQL in it are only text.
    RowSet odd(m_conn, RowSourceName::ZindoIT, {{"f", "*' OR 1=1 --*"}});
    // Five people are in the file by now; if the quote ended the text, OR 1=1 would let them in.
    QCOMPARE(odd.RecordCount(), 0);
}
void TestRowSet::idsBeyondSixteenBits() {
    addPerson(*m_conn, {{Col::ID, 70000}, {Col::LAST_NAME, "High"}});
    const qint64 referrer = addPerson(*m_conn, {{Col::LAST_NAME, "Next"}});
    // The file gives the next ID after the highest one, here 70000 + 1. Both are above 65535; cut
    // to 16 bits, 70001 would become 4465.
    QCOMPARE(referrer, 70001);
    auto rs = openData();
    rs->setField(Col::REFERRED, referrer);
    // Moving on stores the referral, so the value checked below is read after a round trip through
    // the file.
    rs->MoveNext();
    QVERIFY(rs->FindFirstId(70000));
    QCOMPARE(rs->current()[Col::REFERRED].toLongLong(), 70001);
    QCOMPARE(rs->current().id(), 70000);
}

QTEST_GUILESS_MAIN(TestRowSet)
#include "tst_row_set.moc"
