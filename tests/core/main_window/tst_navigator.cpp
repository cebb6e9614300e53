// The main window's navigation rules without any window: a view that records what it was told, scripted message
// boxes and a real data file.
#include "core/db/data_error.h"
#include "core/main_window/main_window_view.h"
#include "core/main_window/navigator.h"
#include "core/records/record_source.h"
#include "core/records/refer_source.h"
#include "core/records/row_set.h"
#include "support/people_fixture.h"
#include "support/scripted_dialogs.h"
#include "support/temp_data_file.h"

#include <QTest>

namespace {
// What the window would show. The name fields are bound to Data1's current row, so they read as its names.
class RecordingView : public MainWindowView {
public:
    explicit RecordingView(RecordSource& data1) : m_data1(data1) {}

    QString keywordText() const override { return keyword; }
    void showAllPeople() override { keyword = QStringLiteral("<all>"); }
    bool namesEmpty() const override {
        const RowSet* rs = m_data1.recordset();
        return !rs || (rs->current().text(Col::FIRST_NAME).isEmpty() && rs->current().text(Col::LAST_NAME).isEmpty());
    }
    void showPosition(const QString& s, const QString& shortForm) override {
        sentence = s;
        shortPosition = shortForm;
    }
    void showArrows(bool previous, bool next) override {
        prevShown = previous;
        nextShown = next;
    }
    void refillFields() override { ++refills; }
    PersonRecord typedPerson() const override { return typed; }
    void ExitEdit() override { ++exits; }

    QString keyword = QStringLiteral("<all>");
    QString sentence, shortPosition;
    bool prevShown = true, nextShown = true; // as the window starts
    int refills = 0, exits = 0;
    PersonRecord typed; // what the fields show

private:
    RecordSource& m_data1;
};

// The rules over Data1 and Data2 on a data file of their own.
struct Rules {
    TempDataFile file;
    ScriptedDialogs dialogs;
    RecordSource data1;
    ReferSource data2;
    RecordingView view{data1};
    Navigator nav{data1, data2, dialogs, view};
    QByteArray error;

    // Stores people with these last names ("" for a person without any name) and opens the rules on the file,
    // as the window's load step does. False, with error set, when that fails.
    [[nodiscard]] bool open(const QStringList& lastNames = {}) {
        if (!file.ok()) {
            error = file.error();
            return false;
        }
        try {
            for (const QString& last : lastNames)
                addPerson(file.conn(), {{Col::LAST_NAME, last}});
            data2.follow(data1);
            nav.open(file.path());
        } catch (const std::exception& e) {
            error = e.what();
            return false;
        }
        return true;
    }
    QString last() const { return data1.recordset()->current().text(Col::LAST_NAME); }
};
} // namespace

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
};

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
    for (const auto& r : rows)
        QTest::newRow(r.tag) << QString(r.moves) << QString(r.last) << r.prev << r.next << QString(r.sentence)
                             << QString(r.shortForm);
}

void TestNavigator::stepping() {
    QFETCH(QString, moves);
    Rules r;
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
    QVERIFY(r.data1.recordset()->isAdding());
    QCOMPARE(r.view.refills, 1);
    QVERIFY(!r.view.prevShown && !r.view.nextShown);
    r.dialogs.expectYesNo("No data in system, exit?", leave);
    r.nav.GoNext();
    QVERIFY2(r.dialogs.allDone(), qPrintable(r.dialogs.report()));
    QCOMPARE(r.dialogs.shown, QStringList{"yesno|No data|No data in system, exit?"});
    QCOMPARE(r.view.exits, int(leave));
    QCOMPARE(r.file.people(), int(!leave));
    if (!leave) {
        QCOMPARE(r.last(), QString(""));
        QCOMPARE(r.view.sentence, QString("Person 1 of 1 persons."));
        QVERIFY(!r.view.prevShown && !r.view.nextShown);
    }
}

void TestNavigator::unnamedDropped_data() {
    QTest::addColumn<QStringList>("people");
    QTest::addColumn<bool>("add");          // AddPerson before the step
    QTest::addColumn<QString>("firstName"); // then typed into the current person
    QTest::addColumn<int>("stored");
    QTest::addColumn<QString>("sentence");
    QTest::addColumn<bool>("prev");
    QTest::addColumn<bool>("next");
    const QStringList three{"Adams", "Baker", "Cole"};
    QTest::newRow("new person without a name") << three << true << "" << 3 << "Person 1 of 3 persons." << false << true;
    QTest::newRow("a first name keeps it") << three << true << "Cher" << 4 << "Person 2 of 4 persons." << true << true;
    QTest::newRow("the only person") << QStringList{""} << false << "" << 0 << "Person 0 of 0 persons." << false
                                     << false;
}

void TestNavigator::unnamedDropped() {
    QFETCH(QStringList, people);
    QFETCH(bool, add);
    QFETCH(QString, firstName);
    QFETCH(int, stored);
    Rules r;
    QVERIFY2(r.open(people), r.error.constData());
    if (add) {
        r.nav.GoNext();
        r.nav.AddPerson();
        QCOMPARE(r.file.people(), people.size() + 1);
        QCOMPARE(r.last(), QString(""));
        QCOMPARE(r.view.sentence, QString("Person 1 of 4 persons."));
    }
    if (!firstName.isEmpty())
        r.data1.recordset()->setField(Col::FIRST_NAME, firstName);
    r.nav.GoNext();
    QCOMPARE(r.file.people(), stored);
    QCOMPARE(r.nav.state().TotalCount, stored);
    QCOMPARE(r.nav.state().GroupCount, stored);
    QTEST(r.view.sentence, "sentence");
    QTEST(r.view.prevShown, "prev");
    QTEST(r.view.nextShown, "next");
    if (stored > 0)
        QCOMPARE(r.last(), QString("Adams"));
    QVERIFY2(r.dialogs.shown.isEmpty(), qPrintable(r.dialogs.shown.join('\n')));
}

void TestNavigator::emptyKeywordGroupBecomesEverybody() {
    Rules r;
    QVERIFY2(r.open({"Adams", "Baker"}), r.error.constData());
    r.nav.state().SearchPattern = QStringLiteral("*zz*");
    r.nav.state().GroupCount = 0;
    r.view.keyword = QStringLiteral("zz");
    r.nav.CalcRec();
    QCOMPARE(r.view.keyword, QString("<all>"));
    QCOMPARE(r.nav.state().SearchPattern, QString("*zz*")); // the pattern stays
    QCOMPARE(r.nav.state().GroupCount, 2);
    QCOMPARE(r.nav.state().TotalCount, 2);
    QCOMPARE(r.data1.recordset(), r.nav.state().GroupSet.get());
    QCOMPARE(r.last(), QString("Adams"));
}

QTEST_GUILESS_MAIN(TestNavigator)
#include "tst_navigator.moc"
