// SPDX-License-Identifier: GPL-3.0-or-later
// The ways a person is typed into the main window and the ways the user leaves it, each pair driven offscreen on
// a real data file: what the table holds once the program has ended and started again. What was typed is kept
// whatever the way in (before the first activation, after the only person was removed, after a search that found
// nobody, after Add); a new person with nothing typed into it is never stored, whatever the way out.
#include "core/db/data_connection.h"
#include "support/people_fixture.h"
#include "ui/app/program_end.h"
#include "ui/main_window/desk.h"

#include <QAction>
#include <QApplication>
#include <QLineEdit>
#include <QTest>

namespace {
enum class WayIn { FirstStart, OnlyPersonRemoved, SearchFoundNobody, Add, AddTwice };
enum class Typed { Names, OrganizationOnly, Nothing };
enum class WayOut {
    ExitButton,
    CloseBox,
    NextArrow,
    KeywordSearch,
    LetterJump,
    All,
    Add,
    Remove,
    SearchWindow,
    Import
};

struct Named {
    const char* name;
    int value;
};
const Named kWaysIn[] = {
    {"first start", int(WayIn::FirstStart)},
    {"only person removed", int(WayIn::OnlyPersonRemoved)},
    {"search found nobody", int(WayIn::SearchFoundNobody)},
    {"add", int(WayIn::Add)},
    {"add twice", int(WayIn::AddTwice)},
};
const Named kTyped[] = {
    {"names", int(Typed::Names)},
    {"organization only", int(Typed::OrganizationOnly)},
    {"nothing", int(Typed::Nothing)},
};
const Named kWaysOut[] = {
    {"exit button", int(WayOut::ExitButton)},
    {"close box", int(WayOut::CloseBox)},
    {"next arrow", int(WayOut::NextArrow)},
    {"keyword search", int(WayOut::KeywordSearch)},
    {"letter jump", int(WayOut::LetterJump)},
    {"<all>", int(WayOut::All)},
    {"add", int(WayOut::Add)},
    {"remove", int(WayOut::Remove)},
    {"search window", int(WayOut::SearchWindow)},
    {"import cancelled", int(WayOut::Import)},
};

// Clicks into a field and types, as a user does: the field left before runs its leave action.
void typeInto(const Desk& d, const char* field, const char* text) {
    QWidget* w = d.c(field);
    QTest::mouseClick(w, Qt::LeftButton);
    QTest::keyClicks(QApplication::focusWidget(), text);
}

// The people with nothing in any column but the ID.
QString emptyPeople() {
    QStringList nothing;
    for (int i = 1; i < kColumnCount; ++i) {
        const QLatin1String name(dataColumns()[i].name);
        nothing << (Col(i) == Col::REFERRED ? QStringLiteral("coalesce(%1, 0) = 0").arg(name)
                                            : QStringLiteral("coalesce(%1, '') = ''").arg(name));
    }
    return QStringLiteral("SELECT count(*) FROM Data WHERE ") + nothing.join(QStringLiteral(" AND "));
}

void action(const Desk& d, const char* name) {
    d.w->findChild<QAction*>(QLatin1String(name))->trigger();
}
} // namespace

class TestMainWindowWaysIn : public QObject {
    Q_OBJECT
private slots:
    void init() { ProgramEnd::reset(); }

    void typedThenLeft_data();
    void typedThenLeft();
};

void TestMainWindowWaysIn::typedThenLeft_data() {
    QTest::addColumn<int>("wayIn");
    QTest::addColumn<int>("typed");
    QTest::addColumn<int>("wayOut");
    for (const Named& in : kWaysIn)
        for (const Named& t : kTyped)
            for (const Named& out : kWaysOut)
                QTest::addRow("%s, %s, %s", in.name, t.name, out.name) << in.value << t.value << out.value;
}

void TestMainWindowWaysIn::typedThenLeft() {
    QFETCH(int, wayIn);
    QFETCH(int, typed);
    QFETCH(int, wayOut);
    const auto in = WayIn(wayIn);
    const auto what = Typed(typed);
    const auto out = WayOut(wayOut);
    Desk d;
    // Adams is there for the ways in by Add, and stays; the only person removed is Only.
    const bool adams = in == WayIn::Add || in == WayIn::AddTwice;
    {
        DataConnection c = d.conn();
        if (adams)
            addPerson(c, {{Col::FIRST_NAME, "Ann"}, {Col::LAST_NAME, "Adams"}});
        if (in == WayIn::OnlyPersonRemoved)
            addPerson(c, {{Col::FIRST_NAME, "Olga"}, {Col::LAST_NAME, "Only"}});
    }
    QVERIFY(d.open());

    switch (in) {
    case WayIn::FirstStart:
        break;
    case WayIn::OnlyPersonRemoved:
        action(d, "mdel");
        QCOMPARE(d.stored("SELECT count(*) FROM Data"), 0);
        break;
    case WayIn::SearchFoundNobody:
        d.w->setOuterHeight(6060);
        typeInto(d, "ZindoBox", "Kzq");
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
        QVERIFY(d.c<QLabel>("blankLAB")->isVisibleTo(d.w.get()));
        break;
    case WayIn::AddTwice:
        d.click("Picture4");
        [[fallthrough]];
    case WayIn::Add:
        d.click("Picture4");
        break;
    }

    switch (what) {
    case Typed::Names:
        typeInto(d, "Text1", "John");
        typeInto(d, "Text2", "Smith");
        typeInto(d, "Text5", "Acme");
        break;
    case Typed::OrganizationOnly:
        typeInto(d, "Text3", "Dr");
        typeInto(d, "Text5", "Acme");
        typeInto(d, "Text6", "1 Main St");
        break;
    case Typed::Nothing:
        break;
    }
    // The removal through the menu takes the typed person away: only the people there before stay.
    const bool kept = what != Typed::Nothing && out != WayOut::Remove;
    const int people = int(adams) + int(kept);

    // A step with nobody there asks whether to leave: yes.
    const bool question = out == WayOut::NextArrow && people == 0 && what == Typed::Nothing;
    if (question)
        d.dialogs.expectYesNo("No data in system, exit?", true);
    if (out == WayOut::Import)
        d.dialogs.expectInput("Enter filename of the file to import", "");
    switch (out) {
    case WayOut::ExitButton:
    case WayOut::CloseBox:
        break;
    case WayOut::NextArrow:
        d.click("Picture3");
        break;
    case WayOut::KeywordSearch:
        typeInto(d, "ZindoBox", "a");
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
        break;
    case WayOut::LetterJump:
        d.w->setOuterHeight(6060);
        QTest::mousePress(d.c("Jmp_0"), Qt::LeftButton);
        break;
    case WayOut::All:
        d.w->setOuterHeight(6060);
        QTest::mouseClick(d.c("Command1"), Qt::LeftButton);
        break;
    case WayOut::Add:
        d.click("Picture4");
        break;
    case WayOut::Remove:
        action(d, "mdel");
        break;
    case WayOut::SearchWindow:
        action(d, "mfindme");
        break;
    case WayOut::Import:
        action(d, "mimport");
        break;
    }
    if (!ProgramEnd::ended()) {
        if (out == WayOut::CloseBox)
            d.w->close();
        else
            d.click("Picture6");
    }
    QVERIFY(ProgramEnd::ended());
    QVERIFY2(d.dialogs.allDone(), qPrintable(d.dialogs.report()));
    QVERIFY2(d.dialogs.shown.size() == int(question) + int(out == WayOut::Import),
             qPrintable(d.dialogs.shown.join('\n')));
    d.w.reset();

    // What the file holds: the people there before, the typed one when something was typed, and no empty row.
    QCOMPARE(d.stored("SELECT count(*) FROM Data"), people);
    QCOMPARE(d.stored(emptyPeople().toUtf8().constData()), 0);
    if (kept && what == Typed::Names)
        QCOMPARE(d.stored("SELECT count(*) FROM Data WHERE FIRST_NAME = 'John' AND LAST_NAME = 'Smith' AND "
                          "COMPANY = 'Acme' AND PREFIX IS NULL"),
                 1);
    if (kept && what == Typed::OrganizationOnly)
        QCOMPARE(d.stored("SELECT count(*) FROM Data WHERE PREFIX = 'Dr' AND COMPANY = 'Acme' AND ADDR = '1 Main St' "
                          "AND FIRST_NAME IS NULL AND coalesce(LAST_NAME, '') = ''"),
                 1);

    // Started again: the window counts what the file holds.
    ProgramEnd::reset();
    QVERIFY(d.open());
    QCOMPARE(d.hlp(), QStringLiteral("Person %1 of %2 persons.").arg(people ? 1 : 0).arg(people));
}

QTEST_MAIN(TestMainWindowWaysIn)
#include "tst_main_window_ways_in.moc"
