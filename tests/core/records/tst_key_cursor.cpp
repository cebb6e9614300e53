// SPDX-License-Identifier: GPL-3.0-or-later
// The keys of a row set and where it stands among them, without any data file: moves and the rows they skip,
// the gap a removed row leaves, keys dropped behind the set's back, and the empty set.
#include "core/records/key_cursor.h"

#include <QList>
#include <QTest>

#include <algorithm>

using IdList = QList<qint64>;

namespace {
// Keys 10, 20, 30 ... for n rows.
std::vector<qint64> keysOf(int n) {
    std::vector<qint64> keys;
    for (int i = 1; i <= n; ++i)
        keys.push_back(10 * i);
    return keys;
}

IdList listOf(const std::vector<qint64>& keys) {
    return IdList(keys.begin(), keys.end());
}

// A cursor over n keys at a position: -1 before the first, n after the last, or on that row.
KeyCursor cursorAt(int n, int position) {
    KeyCursor c;
    c.reset(keysOf(n));
    c.land({position, 1}, [](qint64) { return true; });
    return c;
}

// Lands on a named move's target; the keys in gone read as deleted on the way. False for a name that is no move.
bool applyMove(KeyCursor& c, const QString& name, const IdList& gone = {}) {
    KeyCursor::Target target{};
    if (name == "next")
        target = c.next();
    else if (name == "previous")
        target = c.previous();
    else if (name == "first")
        target = c.first();
    else if (name == "last")
        target = c.last();
    else if (name.startsWith("move"))
        target = c.by(name.mid(4).toInt());
    else
        return false;
    c.land(target, [&](qint64 key) { return !gone.contains(key); });
    return true;
}

// The key of the current row; 0 when there is none.
qint64 currentOf(const KeyCursor& c) {
    return c.hasCurrent() ? c.currentKey() : 0;
}
} // namespace

class TestKeyCursor : public QObject {
    Q_OBJECT
private slots:
    void moves_data();
    void moves();
    void gapAfterRemove_data();
    void gapAfterRemove();
    void pruneKeepsPosition_data();
    void pruneKeepsPosition();
    void eraseKey();
    void emptySet();
};

void TestKeyCursor::moves_data() {
    QTest::addColumn<int>("start"); // among four keys; -1 = at start, 4 = at end
    QTest::addColumn<QString>("move");
    QTest::addColumn<IdList>("gone");  // keys found deleted on the way
    QTest::addColumn<qint64>("lands"); // key of the current row afterwards; 0 = none
    QTest::addColumn<bool>("atStart");
    QTest::addColumn<bool>("atEnd");
    QTest::addColumn<int>("count");
    QTest::newRow("next") << 1 << "next" << IdList{} << qint64(30) << false << false << 4;
    QTest::newRow("next from last") << 3 << "next" << IdList{} << qint64(0) << false << true << 4;
    QTest::newRow("next at end stays") << 4 << "next" << IdList{} << qint64(0) << false << true << 4;
    QTest::newRow("next from start") << -1 << "next" << IdList{} << qint64(10) << false << false << 4;
    QTest::newRow("previous") << 2 << "previous" << IdList{} << qint64(20) << false << false << 4;
    QTest::newRow("previous from first") << 0 << "previous" << IdList{} << qint64(0) << true << false << 4;
    QTest::newRow("previous at start stays") << -1 << "previous" << IdList{} << qint64(0) << true << false << 4;
    QTest::newRow("previous from end") << 4 << "previous" << IdList{} << qint64(40) << false << false << 4;
    QTest::newRow("first") << 2 << "first" << IdList{} << qint64(10) << false << false << 4;
    QTest::newRow("last") << 0 << "last" << IdList{} << qint64(40) << false << false << 4;
    QTest::newRow("move +2") << 1 << "move+2" << IdList{} << qint64(40) << false << false << 4;
    QTest::newRow("move -1") << 1 << "move-1" << IdList{} << qint64(10) << false << false << 4;
    QTest::newRow("move 0") << 2 << "move+0" << IdList{} << qint64(30) << false << false << 4;
    QTest::newRow("move past end") << 1 << "move+3" << IdList{} << qint64(0) << false << true << 4;
    QTest::newRow("move far past start") << 2 << "move-100000" << IdList{} << qint64(0) << true << false << 4;
    QTest::newRow("move on from start") << -1 << "move+2" << IdList{} << qint64(20) << false << false << 4;
    QTest::newRow("next skips gone") << 0 << "next" << IdList{20} << qint64(30) << false << false << 3;
    QTest::newRow("previous skips gone") << 3 << "previous" << IdList{30, 20} << qint64(10) << false << false << 2;
    QTest::newRow("last skips gone") << 0 << "last" << IdList{40} << qint64(30) << false << false << 3;
    QTest::newRow("first skips gone") << 3 << "first" << IdList{10} << qint64(20) << false << false << 3;
    QTest::newRow("next, the rest gone") << 1 << "next" << IdList{30, 40} << qint64(0) << false << true << 2;
    QTest::newRow("previous, the rest gone") << 2 << "previous" << IdList{10, 20} << qint64(0) << true << false << 2;
    QTest::newRow("move skips gone forward") << 0 << "move+2" << IdList{30} << qint64(40) << false << false << 3;
    QTest::newRow("move skips gone back") << 3 << "move-1" << IdList{30} << qint64(20) << false << false << 3;
}

void TestKeyCursor::moves() {
    QFETCH(int, start);
    QFETCH(QString, move);
    QFETCH(IdList, gone);
    QFETCH(qint64, lands);
    QFETCH(bool, atStart);
    QFETCH(bool, atEnd);
    QFETCH(int, count);
    KeyCursor c = cursorAt(4, start);
    QCOMPARE(c.atStart(), start < 0);
    QCOMPARE(c.atEnd(), start >= 4);
    QVERIFY(applyMove(c, move, gone));
    QCOMPARE(currentOf(c), lands);
    QCOMPARE(c.hasCurrent(), lands != 0);
    QCOMPARE(c.atStart(), atStart);
    QCOMPARE(c.atEnd(), atEnd);
    QCOMPARE(c.count(), count);
    QVERIFY(!c.inGap());
    for (qint64 key : gone)
        QCOMPARE(c.indexOf(key), -1);
    // The position is the current row's index, or just outside the keys.
    if (lands)
        QCOMPARE(c.keys()[static_cast<size_t>(c.position())], lands);
    else
        QCOMPARE(c.position(), atStart ? -1 : c.count());
}

void TestKeyCursor::gapAfterRemove_data() {
    QTest::addColumn<int>("removed"); // index of the removed row among five
    QTest::addColumn<QString>("then");
    QTest::addColumn<qint64>("lands"); // 0 = none
    QTest::addColumn<bool>("atStart");
    QTest::addColumn<bool>("atEnd");
    QTest::newRow("next goes to the follower") << 2 << "next" << qint64(40) << false << false;
    QTest::newRow("previous goes to the one before") << 2 << "previous" << qint64(20) << false << false;
    QTest::newRow("next after the last") << 4 << "next" << qint64(0) << false << true;
    QTest::newRow("previous after the last") << 4 << "previous" << qint64(40) << false << false;
    QTest::newRow("previous before the first") << 0 << "previous" << qint64(0) << true << false;
    QTest::newRow("next after the first") << 0 << "next" << qint64(20) << false << false;
    QTest::newRow("move 1") << 2 << "move+1" << qint64(40) << false << false;
    QTest::newRow("move -1") << 2 << "move-1" << qint64(20) << false << false;
    QTest::newRow("move 2") << 1 << "move+2" << qint64(40) << false << false;
    QTest::newRow("first") << 0 << "first" << qint64(20) << false << false;
    QTest::newRow("last") << 4 << "last" << qint64(40) << false << false;
}

void TestKeyCursor::gapAfterRemove() {
    QFETCH(int, removed);
    QFETCH(QString, then);
    QFETCH(qint64, lands);
    QFETCH(bool, atStart);
    QFETCH(bool, atEnd);
    KeyCursor c = cursorAt(5, removed);
    const qint64 key = c.currentKey();
    c.removeCurrent();
    // Until the next move there is no current row, and neither flag is set.
    QVERIFY(c.inGap());
    QVERIFY(!c.hasCurrent());
    QVERIFY(!c.atStart() && !c.atEnd());
    QCOMPARE(c.count(), 4);
    QCOMPARE(c.indexOf(key), -1);
    QVERIFY(applyMove(c, then));
    QCOMPARE(currentOf(c), lands);
    QCOMPARE(c.atStart(), atStart);
    QCOMPARE(c.atEnd(), atEnd);
    QVERIFY(!c.inGap());
}

void TestKeyCursor::pruneKeepsPosition_data() {
    QTest::addColumn<int>("start"); // among six keys; -1 = at start, 6 = at end
    QTest::addColumn<bool>("gap");  // the row at start was removed, leaving the gap
    QTest::addColumn<IdList>("deleted");
    QTest::addColumn<IdList>("kept");
    QTest::addColumn<qint64>("current"); // 0 = none
    QTest::addColumn<int>("position");   // index among the kept keys; -1 = at start, their count = at end
    QTest::addColumn<bool>("currentGone");
    QTest::addColumn<qint64>("next"); // where next lands afterwards; 0 = at end
    QTest::newRow("before the current row")
        << 2 << false << IdList{10, 20} << IdList{30, 40, 50, 60} << qint64(30) << 0 << false << qint64(40);
    QTest::newRow("after the current row")
        << 2 << false << IdList{40, 60} << IdList{10, 20, 30, 50} << qint64(30) << 2 << false << qint64(50);
    QTest::newRow("the current row stays, gone")
        << 2 << false << IdList{20, 30} << IdList{10, 30, 40, 50, 60} << qint64(30) << 1 << true << qint64(40);
    QTest::newRow("at start") << -1 << false << IdList{10} << IdList{20, 30, 40, 50, 60} << qint64(0) << -1 << false
                              << qint64(20);
    QTest::newRow("at end") << 6 << false << IdList{60} << IdList{10, 20, 30, 40, 50} << qint64(0) << 5 << false
                            << qint64(0);
    QTest::newRow("in the gap") << 2 << true << IdList{10, 40} << IdList{20, 50, 60} << qint64(0) << 1 << false
                                << qint64(50);
    QTest::newRow("all deleted") << 6 << false << IdList{10, 20, 30, 40, 50, 60} << IdList{} << qint64(0) << -1 << false
                                 << qint64(0);
}

void TestKeyCursor::pruneKeepsPosition() {
    QFETCH(int, start);
    QFETCH(bool, gap);
    QFETCH(IdList, deleted);
    QFETCH(IdList, kept);
    QFETCH(qint64, current);
    QFETCH(int, position);
    QFETCH(bool, currentGone);
    QFETCH(qint64, next);
    KeyCursor c = cursorAt(6, start);
    if (gap)
        c.removeCurrent();
    std::vector<qint64> present;
    for (qint64 key : keysOf(6))
        if (!deleted.contains(key))
            present.push_back(key);
    c.prune(present);
    QCOMPARE(listOf(c.keys()), kept);
    QCOMPARE(currentOf(c), current);
    QCOMPARE(c.position(), position);
    QCOMPARE(c.currentGone(), currentGone);
    QCOMPARE(c.inGap(), gap && !kept.isEmpty());
    QCOMPARE(c.atStart(), start < 0 || kept.isEmpty());
    QCOMPARE(c.atEnd(), start >= 6 || kept.isEmpty());
    // A current row that is gone leaves when the cursor moves off it, as a removed row does.
    QCOMPARE(c.leaveGoneCurrent(), currentGone);
    QCOMPARE(c.inGap(), currentGone || (gap && !kept.isEmpty()));
    QVERIFY(applyMove(c, "next"));
    QCOMPARE(currentOf(c), next);
}

void TestKeyCursor::eraseKey() {
    KeyCursor c = cursorAt(5, 2);
    // Another row leaves at once; the current row stays current.
    c.eraseKey(10);
    QCOMPARE(listOf(c.keys()), (IdList{20, 30, 40, 50}));
    QCOMPARE(c.currentKey(), qint64(30));
    c.eraseKey(50);
    QCOMPARE(c.currentKey(), qint64(30));
    QCOMPARE(c.position(), 1);
    c.eraseKey(99); // not in the set
    QCOMPARE(c.count(), 3);
    // The current row is only marked gone: it is still shown until the cursor moves off it.
    c.eraseKey(30);
    QVERIFY(c.hasCurrent() && c.currentGone());
    QCOMPARE(c.count(), 3);
    QVERIFY(c.leaveGoneCurrent());
    QVERIFY(!c.currentGone());
    QVERIFY(!c.leaveGoneCurrent());
    // In the gap, the row that followed the removed one leaves too; the gap now is after the last row.
    c.eraseKey(40);
    QVERIFY(c.inGap());
    QCOMPARE(c.position(), c.count());
    QVERIFY(applyMove(c, "previous"));
    QCOMPARE(currentOf(c), qint64(20));
    QCOMPARE(listOf(c.keys()), (IdList{20}));
}

void TestKeyCursor::emptySet() {
    KeyCursor c;
    c.reset({});
    auto check = [&](const char* after) {
        QVERIFY2(c.atStart() && c.atEnd(), after);
        QVERIFY2(!c.hasCurrent() && !c.inGap(), after);
        QCOMPARE(c.position(), -1);
        QCOMPARE(c.count(), 0);
    };
    check("reset");
    for (const char* move : {"next", "previous", "first", "last", "move+3", "move-3"}) {
        QVERIFY(applyMove(c, move));
        check(move);
    }
    c.prune({});
    check("prune");
    // The last row removed leaves an empty set, not a gap.
    c.reset({10});
    c.land(c.first(), [](qint64) { return true; });
    c.removeCurrent();
    check("remove");
    // And so does the last row found gone on the way.
    c.reset({10});
    c.land(c.first(), [](qint64) { return false; });
    check("gone");
}

QTEST_GUILESS_MAIN(TestKeyCursor)
#include "tst_key_cursor.moc"
