// SPDX-License-Identifier: GPL-3.0-or-later
// The main window's navigation rules without any window, over the rules fixture.
#include "rules_fixture.h"

#include <QTest>

// Each test opens its own Rules, so the people, the group and the recorded view start afresh. The
// steps are called on the navigator directly, and the results are read back from three places: its
// state, the recording view and the file.
class TestNavigator : public QObject {
    Q_OBJECT
private slots:
    void stepping_data();
    void stepping();
    void groupOfOne();
    void emptyTable_data();
    void emptyTable();
    void unnamedDropped_data();
    void unnamedDropped();
    void emptyKeywordGroupBecomesEverybody();
    void addShowsTheNewPerson_data();
    void addShowsTheNewPerson();
    void addTwiceThenStepPastBoth();
    void allPeopleAgain();
};

// A step past either end changes nothing: the person, the arrows and the sentence stay as they
// were. The sentence counts from 1, the position in the state from 0.
void TestNavigator::stepping_data() {
    QTest::addColumn<QString>("moves"); // n = GoNext, p = GoPrev
    QTest::addColumn<QString>("last");
    QTest::addColumn<bool>("prev");
    QTest::addColumn<bool>("next");
    QTest::addColumn<QString>("sentence");
    QTest::addColumn<QString>("shortForm");
    const struct {
        const char *tag, *moves, *last;
        bool prev, next;
        const char *sentence, *shortForm;
    } rows[] = {
        {"first", "", "Adams", false, true, "Person 1 of 3 persons.", "1/3"},
        {"past the start", "p", "Adams", false, true, "Person 1 of 3 persons.", "1/3"},
        {"middle", "n", "Baker", true, true, "Person 2 of 3 persons.", "2/3"},
        {"last", "nn", "Cole", true, false, "Person 3 of 3 persons.", "3/3"},
        {"past the end", "nnn", "Cole", true, false, "Person 3 of 3 persons.", "3/3"},
        {"back to the first", "nnpp", "Adams", false, true, "Person 1 of 3 persons.", "1/3"},
    };
    // The columns are declared as QString and Qt Test checks the type of each value streamed in,
    // so the plain C strings are converted first.
    for (const auto& r : rows)
        QTest::newRow(r.tag) << QString(r.moves) << QString(r.last) << r.prev << r.next << QString(r.sentence)
                             << QString(r.shortForm);
}

void TestNavigator::stepping() {
    QFETCH(QString, moves);
    Rules r;
    // Stored out of order on purpose: the expected order Adams, Baker, Cole comes from the last
    // names, not from the order of storing.
    QVERIFY2(r.open({"Cole", "Adams", "Baker"}), r.error.constData());
    r.nav.NextPrevCheck();
    for (QChar m : moves)
        m == QLatin1Char('n') ? r.nav.GoNext() : r.nav.GoPrev();
    QTEST(r.last(), "last");
    QTEST(r.view.prevShown, "prev");
    QTEST(r.view.nextShown, "next");
    QTEST(r.view.sentence, "sentence");
    QTEST(r.nav.state().PositionText, "sentence");
    QTEST(r.view.shortPosition, "shortForm");
    QCOMPARE(r.nav.state().GroupCount, 3);
    QCOMPARE(r.nav.state().TotalCount, 3);
    QVERIFY2(r.dialogs.shown.isEmpty(), qPrintable(r.dialogs.shown.join('\n')));
}

// With one person both ends meet, so each step runs into an end at once and the position stays 0.
void TestNavigator::groupOfOne() {
    Rules r;
    QVERIFY2(r.open({"Only"}), r.error.constData());
    r.nav.NextPrevCheck();
    QVERIFY(!r.view.prevShown);
    QVERIFY(!r.view.nextShown);
    r.nav.GoNext();
    r.nav.GoPrev();
    QCOMPARE(r.last(), QString("Only"));
    QCOMPARE(r.view.sentence, QString("Person 1 of 1 persons."));
    QCOMPARE(r.nav.state().CurrentPosition, 0);
    QVERIFY(!r.nav.Rec_Check());
    QVERIFY2(r.dialogs.shown.isEmpty(), qPrintable(r.dialogs.shown.join('\n')));
}

// The two answers to the question a step asks when the table is empty.
void TestNavigator::emptyTable_data() {
    QTest::addColumn<bool>("leave");
    QTest::newRow("No starts a new person") << false;
    QTest::newRow("Yes ends the program") << true;
}

void TestNavigator::emptyTable() {
    QFETCH(bool, leave);
    Rules r;
    QVERIFY2(r.open(), r.error.constData());
    QCOMPARE(r.view.sentence, QString("Person 0 of 0 persons."));
    QCOMPARE(r.view.shortPosition, QString("0/0"));
    // The activation makes the fields stand for a new person, stored only when it is saved.
    r.nav.Activate();
    // The row set is in the middle of adding, but the file still has nobody; the question below
    // would not come up otherwise.
    QVERIFY(r.data1.recordset()->isAdding());
    QCOMPARE(r.view.refills, 1);
    QVERIFY(!r.view.prevShown && !r.view.nextShown);
    // The answer has to be laid down before the step, because GoNext asks the question while it
    // runs.
    r.dialogs.expectYesNo("No data in system, exit?", leave);
    r.nav.GoNext();
    QVERIFY2(r.dialogs.allDone(), qPrintable(r.dialogs.report()));
    QCOMPARE(r.dialogs.shown, QStringList{"yesno|No data|No data in system, exit?"});
    QCOMPARE(r.view.exits, int(leave));
    // Yes gives one exit and leaves the file empty; No gives no exit and stores one person, who is
    // then shown as 1 of 1.
    QCOMPARE(r.file.people(), int(!leave));
    if (!leave) {
        QCOMPARE(r.last(), QString(""));
        QCOMPARE(r.view.sentence, QString("Person 1 of 1 persons."));
        QVERIFY(!r.view.prevShown && !r.view.nextShown);
    }
}

// Whether a step drops the person it leaves depends on two things: the person was added in this
// session, and both names are still empty.
void TestNavigator::unnamedDropped_data() {
    QTest::addColumn<QStringList>("people");
    QTest::addColumn<bool>("add");   // AddPerson before the step
    QTest::addColumn<int>("column"); // then typed into the current person (-1: nothing)
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("stored");
    QTest::addColumn<QString>("current");
    QTest::addColumn<QString>("sentence");
    QTest::addColumn<bool>("prev");
    QTest::addColumn<bool>("next");
    const QStringList three{"Adams", "Baker", "Cole"};
    const int first = int(Col::FIRST_NAME), last = int(Col::LAST_NAME), nothing = -1;
    // The new person stands in front as 1 of 4. Dropped by the step, it leaves Adams as 1 of 3, so
    // the position stays the same while the person changes.
    QTest::newRow("new person without a name") << three << true << nothing << "" << 3 << "Adams"
                                               << "Person 1 of 3 persons." << false << true;
    // Kept, the new person still fills the first place, so Adams is 2 of 4.
    QTest::newRow("only a first name keeps it") << three << true << first << "Cher" << 4 << "Adams"
                                                << "Person 2 of 4 persons." << true << true;
    // The renamed new person keeps its place at the front until the people are read again.
    QTest::newRow("only a last name keeps it") << three << true << last << "Zed" << 4 << "Adams"
                                               << "Person 2 of 4 persons." << true << true;
    // Has no names either, but was stored before the file was opened and not added through
    // AddPerson, so the step leaves it alone.
    QTest::newRow("a stored person without names stays") << QStringList{""} << false << nothing << "" << 1 << ""
                                                         << "Person 1 of 1 persons." << false << false;
    QTest::newRow("an organization only stays")
        << QStringList{"", "Adams"} << false << int(Col::COMPANY) << "Acme" << 2 << "Adams"
        << "Person 2 of 2 persons." << true << false;
}

void TestNavigator::unnamedDropped() {
    QFETCH(QStringList, people);
    QFETCH(bool, add);
    QFETCH(int, column);
    QFETCH(QString, text);
    QFETCH(int, stored);
    Rules r;
    QVERIFY2(r.open(people), r.error.constData());
    r.nav.NextPrevCheck();
    if (add) {
        // Moves to Baker first, so the add starts from the middle of the group and still has to
        // show the new person at the front.
        r.nav.GoNext();
        r.nav.AddPerson();
        // The new person is in the file as soon as it is added, which is why a step has to delete
        // it again when it stays unnamed.
        QCOMPARE(r.file.people(), people.size() + 1);
        QCOMPARE(r.last(), QString(""));
        QCOMPARE(r.view.sentence, QString("Person 1 of 4 persons."));
    }
    if (column >= 0)
        r.rs().setField(Col(column), text);
    // The step does both jobs: it stores what was typed, then keeps or drops the person it leaves.
    r.nav.GoNext();
    QCOMPARE(r.file.people(), stored);
    QCOMPARE(r.nav.state().TotalCount, stored);
    QCOMPARE(r.nav.state().GroupCount, stored);
    QTEST(r.last(), "current");
    QTEST(r.view.sentence, "sentence");
    QTEST(r.view.prevShown, "prev");
    QTEST(r.view.nextShown, "next");
    QVERIFY(!r.view.undoAvailable); // a dropped new person is not offered to be put back
    QVERIFY2(r.dialogs.shown.isEmpty(), qPrintable(r.dialogs.shown.join('\n')));
}

void TestNavigator::emptyKeywordGroupBecomesEverybody() {
    Rules r;
    QVERIFY2(r.open({"Adams", "Baker"}), r.error.constData());
    // Sets by hand what a search that found nobody leaves behind, so that CalcRec is tested
    // without KeywordSearch.
    r.nav.state().SearchPattern = QStringLiteral("*zz*");
    r.nav.state().GroupCount = 0;
    r.view.keyword = QStringLiteral("zz");
    r.nav.CalcRec();
    QCOMPARE(r.view.keyword, QString("<all>"));
    QCOMPARE(r.nav.state().SearchPattern, QString("*zz*")); // the pattern stays
    QCOMPARE(r.nav.state().GroupCount, 2);
    QCOMPARE(r.nav.state().TotalCount, 2);
    // Compares pointers: Data1 has to show the very row set the state holds, not a second one with
    // the same people.
    QCOMPARE(r.data1.recordset(), r.nav.state().GroupSet.get());
    QCOMPARE(r.last(), QString("Adams"));
}

// The position follows from the order of last names: a null comes before an empty one, and the new
// person comes after someone already stored with an empty one. With both present it is 2, the
// third place.
void TestNavigator::addShowsTheNewPerson_data() {
    QTest::addColumn<bool>("nullLast");   // someone stored without a last name (null)
    QTest::addColumn<bool>("emptyLast");  // someone stored with an empty last name
    QTest::addColumn<QString>("keyword"); // the group being paged through ("" = all people)
    QTest::addColumn<int>("position");
    QTest::newRow("among named people") << false << false << "" << 0;
    QTest::newRow("beside a null last name") << true << false << "" << 1;
    QTest::newRow("beside an empty last name") << false << true << "" << 1;
    QTest::newRow("beside both") << true << true << "" << 2;
    // Adding leaves the keyword group for all people: four are stored before, so the sentence
    // reads "Person 3 of 5 persons."
    QTest::newRow("from a keyword group, beside both") << true << true << "da" << 2;
}

// The new person is the one shown and edited, wherever its empty last name puts it among all people.
void TestNavigator::addShowsTheNewPerson() {
    QFETCH(bool, nullLast);
    QFETCH(bool, emptyLast);
    QFETCH(QString, keyword);
    QFETCH(int, position);
    Rules r;
    // Checked here because people may be stored before r.open, which makes the first reading
    // already include them.
    QVERIFY2(r.file.ok(), r.file.error());
    if (nullLast)
        addPerson(r.file.conn(), {{Col::COMPANY, "Null Co"}});
    if (emptyLast)
        addPerson(r.file.conn(), {{Col::FIRST_NAME, "Empty"}, {Col::LAST_NAME, ""}});
    QVERIFY2(r.open({"Adams", "Baker"}), r.error.constData());
    if (!keyword.isEmpty())
        r.useKeyword(keyword);
    const int before = r.file.people();
    r.nav.AddPerson();
    const qint64 added = r.currentId();
    QCOMPARE(r.file.people(), before + 1);
    QCOMPARE(r.number("SELECT max(ID) FROM Data"), added);
    QCOMPARE(r.nav.state().CurrentPosition, position);
    QCOMPARE(r.view.sentence, QString("Person %1 of %2 persons.").arg(position + 1).arg(before + 1));
    // This set is what marks the person as new, so that a step can drop it while it has no name.
    QVERIFY(r.nav.state().NewPersonIDs.count(added));
    // What is typed next goes to the new person.
    r.rs().setField(Col::FIRST_NAME, "Newt");
    // The step stores the typed name and keeps the new person, because a first name alone is
    // enough.
    r.nav.GoNext();
    QCOMPARE(r.text("SELECT FIRST_NAME FROM Data WHERE ID = " + std::to_string(added)), QString("Newt"));
    // Exactly one: the name must not also, or instead, land on the neighbour whose last name is
    // empty too.
    QCOMPARE(r.number("SELECT count(*) FROM Data WHERE FIRST_NAME = 'Newt'"), 1);
    QVERIFY2(r.dialogs.shown.isEmpty(), qPrintable(r.dialogs.shown.join('\n')));
}

// Adding again before typing anything drops the first new person, as a step past it would; the second is
// dropped once stepped past, and a stored person without names is not.
void TestNavigator::addTwiceThenStepPastBoth() {
    Rules r;
    QVERIFY2(r.open({"", "Adams"}), r.error.constData());
    r.nav.AddPerson();
    // Drops the first new person before storing the second, so the file has 2 + 1 = 3 people and a
    // single ID is held as new.
    r.nav.AddPerson();
    QCOMPARE(r.file.people(), 3);
    QCOMPARE(r.nav.state().NewPersonIDs.size(), size_t(1));
    r.nav.GoNext(); // drops the second new person
    QCOMPARE(r.file.people(), 2);
    QCOMPARE(r.last(), QString("Adams"));
    r.nav.GoPrev(); // lands on the stored person without names, who stays
    // Already at the first place, so this step stays put; it must not drop the unnamed person
    // either, who is not held as new.
    r.nav.GoPrev();
    QCOMPARE(r.file.people(), 2);
    QCOMPARE(r.nav.state().CurrentPosition, 0);
    QCOMPARE(r.view.sentence, QString("Person 1 of 2 persons."));
    QVERIFY2(r.dialogs.shown.isEmpty(), qPrintable(r.dialogs.shown.join('\n')));
}

// All people read again: the group, the counts, the keyword box and the first person.
void TestNavigator::allPeopleAgain() {
    Rules r;
    QVERIFY2(r.open({"Adams", "Baker", "Cole"}), r.error.constData());
    r.useKeyword("ole");
    QCOMPARE(r.last(), QString("Cole"));
    addPerson(r.file.conn(), {{Col::LAST_NAME, "Aaron"}}); // read only when the people are read again
    // Leaves the group of one and reads the table again. Aaron sorts before Adams, so being on
    // Aaron shows both that the new row was read and that the first person is current.
    r.nav.reZINDOall();
    QCOMPARE(r.nav.state().SearchPattern, QString("*"));
    QCOMPARE(r.view.keyword, QString("<all>"));
    QCOMPARE(r.last(), QString("Aaron"));
    QCOMPARE(r.nav.state().GroupCount, 4);
    QCOMPARE(r.nav.state().TotalCount, 4);
    QCOMPARE(r.data1.recordset(), r.nav.state().GroupSet.get());
    QCOMPARE(r.view.sentence, QString("Person 1 of 4 persons."));
    QVERIFY(!r.view.prevShown && r.view.nextShown);
}

// No window system is needed, as the view and the dialogs are recorders from the fixture.
QTEST_GUILESS_MAIN(TestNavigator)
#include "tst_navigator.moc"
