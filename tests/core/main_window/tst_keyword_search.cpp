// SPDX-License-Identifier: GPL-3.0-or-later
// The main window's keyword search, letter jump and hand-over from the search window, without any window.
#include "core/db/saved_query.h"
#include "core/main_window/keyword_search.h"
#include "rules_fixture.h"

#include <functional>

#include <QTest>

namespace {
// What the keyword row shows; a keyword box with the focus runs its leave action when the focus moves away.
class KeywordRecorder : public KeywordView {
public:
    // Bound to the same view the navigator writes to, so the tests read one keyword text whether
    // the search or the navigator set it last.
    explicit KeywordRecorder(RecordingView& v) : view(v) {}
    void setKeywordText(const QString& text) override { view.keyword = text; }
    void focusFirstField() override {
        // The flag is cleared before the leave action runs. That action searches again, and a
        // nested search that reached this line with the flag still set would call it again without
        // end.
        if (std::exchange(boxFocused, false) && leave)
            leave();
    }
    void showNotice(const QString& caption) override {
        notice = caption;
        noticeShown = true;
    }
    void hideNotice() override {
        noticeShown = false;
        ++searches; // every search that gets past its first step hides the notice
    }

    RecordingView& view;
    bool boxFocused = false;
    std::function<void()> leave;
    // Keeps the last caption after the notice is hidden, so it means something only while
    // noticeShown is true.
    QString notice = QStringLiteral("no records found");
    bool noticeShown = false;
    int searches = 0;
};

// A file of nine people with the search wired to it. The members are built in the order they are
// declared: kv and search are made from parts of r, so r has to stay first.
struct Search {
    Rules r;
    KeywordRecorder kv{r.view};
    KeywordSearch search{r.data1, r.nav, r.editor, kv};
    // Zero until open() has stored the people.
    qint64 smithAnna = 0, kelson = 0, wilson = 0;

    // Nine people; one has none of the searched columns, only an e-mail address.
    [[nodiscard]] bool open() {
        // This opens the file while it has no people. Those added below come into the group with
        // the second opening, nav.open.
        if (!r.open())
            return false;
        DataConnection& c = r.file.conn();
        smithAnna = addPerson(c, {{Col::LAST_NAME, "Smith"}, {Col::FIRST_NAME, "Anna"}, {Col::COMPANY, "Acme"}});
        addPerson(c, {{Col::LAST_NAME, "smith"}, {Col::FIRST_NAME, "Bob"}});
        addPerson(c, {{Col::LAST_NAME, "Johnson"}, {Col::COMPANY, "Acme Corp"}});
        kelson = addPerson(c, {{Col::LAST_NAME, "Kelson"}, {Col::CITY, "Boston"}});
        wilson = addPerson(c, {{Col::LAST_NAME, "Wilson"}, {Col::NOTES, "met at the Acme fair"}});
        addPerson(c, {{Col::LAST_NAME, "kent"}});
        addPerson(c, {{Col::LAST_NAME, "Lee"}});
        addPerson(c, {{Col::LAST_NAME, "O'Brien"}, {Col::TITLE, "Owner"}});
        // Counts among the nine, but no keyword pattern finds this person, not even "**". That is
        // why blanks give a group of 8 out of 9.
        addPerson(c, {{Col::E_MAIL, "only@example.com"}});
        r.nav.open(r.file.path());
        // Brings the arrows and the sentence in line with the first person; rows that run no
        // search check them as they stand here.
        r.nav.NextPrevCheck();
        return true;
    }
    // The IDs of the group on show, in its order. It walks the row set the navigator itself uses,
    // so it notes the position (counted from 0) and goes back to it before returning.
    std::vector<qint64> group() const {
        std::vector<qint64> ids;
        RowSet& rs = r.rs();
        const qint64 at = rs.AbsolutePosition();
        for (rs.MoveFirst(); !rs.isEOF(); rs.MoveNext())
            ids.push_back(rs.current().id());
        rs.MoveFirst();
        rs.Move(static_cast<int>(at));
        return ids;
    }
    // Runs the saved query directly with the pattern as its parameter f, which gives the tests an
    // expected group that does not depend on KeywordSearch.
    std::vector<qint64> zindoIT(const QString& f) const {
        return rowSourceKeys(r.file.conn(), RowSourceName::ZindoIT, {{"f", f}});
    }
    std::vector<qint64> everybody() const { return rowSourceKeys(r.file.conn(), RowSourceName::Data); }
};
} // namespace

// Each test makes its own Search, so no keyword, group or file carries over from one to the next.
// Qt Test pairs a slot with the one of the same name ending in _data and runs it once for each
// row.
class TestKeywordSearch : public QObject {
    Q_OBJECT
private slots:
    void searches_data();
    void searches();
    void noticeStaysUntilTheNextSearch();
    void afterAllTheLastKeywordDoesNothing();
    void enterThenLeavingRunsOnce();
    void wordsTypedOnKeepTheBox();
    void refusedEditKeepsTheGroup();
    void jump_data();
    void jump();
    void handOver_data();
    void handOver();
    void handOverOfAPersonOutsideTheGroup();
    void handOverWithARefusedEdit();
};

// The pattern is the trimmed keyword between two stars, and the box shows the trimmed keyword. Two
// cases differ: an empty keyword or "<all>" gives the pattern "*", and a search that finds nobody
// keeps its pattern but puts "<all>" in the box.
void TestKeywordSearch::searches_data() {
    QTest::addColumn<QStringList>("keywords"); // typed one after the other
    QTest::addColumn<int>("searches");
    QTest::addColumn<QString>("pattern");
    QTest::addColumn<QString>("box");
    QTest::addColumn<QString>("notice"); // empty: hidden
    QTest::addColumn<QString>("sentence");
    const QString none;
    QTest::newRow("a word") << QStringList{"smith"} << 1 << "*smith*"
                            << "smith" << none << "Person 1 of 'smith' group of 2 out of 9 total persons.";
    // The keyword is compared with the last one after trimming, so " smith " counts as a repeat
    // and does not reach the second search.
    QTest::newRow("the same word twice runs once")
        << QStringList{"smith", " smith "} << 1 << "*smith*"
        << "smith" << none << "Person 1 of 'smith' group of 2 out of 9 total persons.";
    // Matching ignores letter case, but the check for a repeat does not: the second search runs
    // and finds the same two people, now under the new spelling.
    QTest::newRow("Smith after smith runs again")
        << QStringList{"smith", "Smith"} << 2 << "*Smith*"
        << "Smith" << none << "Person 1 of 'Smith' group of 2 out of 9 total persons.";
    // Three people match: Anna Smith by the organization Acme, Johnson by Acme Corp, and Wilson by
    // the notes.
    QTest::newRow("organization, city, title and notes")
        << QStringList{"acme"} << 1 << "*acme*"
        << "acme" << none << "Person 1 of 'acme' group of 3 out of 9 total persons.";
    QTest::newRow("apostrophe") << QStringList{"o'brien"} << 1 << "*o'brien*"
                                << "o'brien" << none << "Person 1 of 'o'brien' group of 1 out of 9 total persons.";
    QTest::newRow("empty at start does nothing") << QStringList{""} << 0 << "*"
                                                 << "<all>" << none << "Person 1 of 9 persons.";
    QTest::newRow("blanks at start do nothing") << QStringList{"   "} << 0 << "*"
                                                << "<all>" << none << "Person 1 of 9 persons.";
    // Blanks are not the same as an empty keyword here. Trimmed between the stars they become
    // "**", which wants a value in some searched column, so the person with only an e-mail address
    // falls out.
    QTest::newRow("blanks later: everybody with a searched column")
        << QStringList{"smith", "   "} << 2 << "**"
        << "" << none << "Person 1 of '' group of 8 out of 9 total persons.";
    QTest::newRow("empty later: all people") << QStringList{"smith", ""} << 2 << "*"
                                             << "<all>" << none << "Person 1 of 9 persons.";
    QTest::newRow("<all> typed: all people") << QStringList{"smith", "<all>"} << 2 << "*"
                                             << "<all>" << none << "Person 1 of 9 persons.";
    // The group falls back to all nine, yet the state keeps "*zzqx*". Code that reads
    // SearchPattern cannot take it as proof that the group is filtered.
    QTest::newRow("nobody: the notice and all people") << QStringList{"zzqx"} << 1 << "*zzqx*"
                                                       << "<all>"
                                                       << "Nothing found for zzqx"
                                                       << "Person 1 of 9 persons.";
    // Only the notice uses the untrimmed text, hence the two blanks after "for": one from the
    // caption, one typed.
    QTest::newRow("nobody: the keyword as typed, blanks included") << QStringList{" zzqx  "} << 1 << "*zzqx*"
                                                                   << "<all>"
                                                                   << "Nothing found for  zzqx  "
                                                                   << "Person 1 of 9 persons.";
    QTest::newRow("the next search hides the notice")
        << QStringList{"zzqx", "lee"} << 2 << "*lee*"
        << "lee" << none << "Person 1 of 'lee' group of 1 out of 9 total persons.";
    QTest::newRow("unclosed bracket is a plain character") << QStringList{"[sm"} << 1 << "*[sm*"
                                                           << "<all>"
                                                           << "Nothing found for [sm"
                                                           << "Person 1 of 9 persons.";
    QTest::newRow("lone exclamation mark") << QStringList{"!"} << 1 << "*!*"
                                           << "<all>"
                                           << "Nothing found for !"
                                           << "Person 1 of 9 persons.";
    // In a pattern # stands for one digit, so the apostrophe in O'Brien does not match it.
    QTest::newRow("hash in a name wants a digit") << QStringList{"O#Brien"} << 1 << "*O#Brien*"
                                                  << "<all>"
                                                  << "Nothing found for O#Brien"
                                                  << "Person 1 of 9 persons.";
    QTest::newRow("a list") << QStringList{"[kl]e"} << 1 << "*[kl]e*"
                            << "[kl]e" << none << "Person 1 of '[kl]e' group of 3 out of 9 total persons.";
}

void TestKeywordSearch::searches() {
    QFETCH(QStringList, keywords);
    QFETCH(QString, pattern);
    QFETCH(QString, notice);
    Search s;
    QVERIFY2(s.open(), s.r.error.constData());
    // All keywords go through the same KeywordSearch, so each one is judged against the last
    // keyword left by the one before.
    for (const QString& k : keywords)
        s.search.reZINDO(k);
    QTEST(s.kv.searches, "searches");
    QCOMPARE(s.r.nav.state().SearchPattern, pattern);
    QTEST(s.r.view.keyword, "box");
    QCOMPARE(s.kv.noticeShown, !notice.isEmpty());
    if (!notice.isEmpty())
        QCOMPARE(s.kv.notice, notice);
    QTEST(s.r.view.sentence, "sentence");
    // The group is what the saved query delivers, or everybody when it delivers nobody.
    const std::vector<qint64> found = s.zindoIT(pattern);
    // "*" is compared with the whole table because it stands for all people, including the one
    // without a searched column. "**" is left to the query and its eight.
    QCOMPARE(s.group(), found.empty() || pattern == "*" ? s.everybody() : found);
    QCOMPARE(s.r.nav.state().TotalCount, 9);
    QCOMPARE(s.r.nav.state().GroupCount, int(s.group().size()));
    // A search ends on the first person of its group, so there is nothing before; the next arrow
    // depends only on whether the group has a second person.
    QVERIFY(!s.r.view.prevShown);
    QCOMPARE(s.r.view.nextShown, s.group().size() > 1);
    QVERIFY2(s.r.dialogs.shown.isEmpty(), qPrintable(s.r.dialogs.shown.join('\n')));
}

// Neither paging nor going back to all people hides the notice; the next keyword search does.
void TestKeywordSearch::noticeStaysUntilTheNextSearch() {
    Search s;
    QVERIFY2(s.open(), s.r.error.constData());
    s.search.reZINDO("zzqx");
    QVERIFY(s.kv.noticeShown);
    s.r.nav.GoNext();
    s.r.nav.GoNext();
    QCOMPARE(s.r.view.sentence, QString("Person 3 of 9 persons."));
    s.search.reZINDOall();
    QVERIFY(s.kv.noticeShown);
    // Going back to all people does not reset the last keyword either, so the same word typed
    // again counts as a repeat.
    QCOMPARE(s.r.nav.state().LastKeyword, QString("zzqx"));
    s.search.reZINDO("acme");
    QVERIFY(!s.kv.noticeShown);
}

// After the "<all>" button the group, and what the report menus pass on, is everybody.
void TestKeywordSearch::afterAllTheLastKeywordDoesNothing() {
    Search s;
    QVERIFY2(s.open(), s.r.error.constData());
    s.search.reZINDO("acme");
    s.r.view.keyword = "<all>"; // the button sets the box first
    s.search.reZINDOall();
    QCOMPARE(s.r.nav.state().SearchPattern, QString("*"));
    // LastKeyword is still "acme" although the group is now everybody, so this call stops before
    // its first step and changes neither group, pattern nor box.
    s.search.reZINDO("acme");
    QCOMPARE(s.kv.searches, 1);
    QCOMPARE(s.r.nav.state().SearchPattern, QString("*"));
    QCOMPARE(s.r.nav.state().GroupCount, 9);
    QCOMPARE(s.r.view.keyword, QString("<all>"));
    // A different keyword is no repeat and runs as usual: the second search, with only Lee in its
    // group.
    s.search.reZINDO("lee");
    QCOMPARE(s.kv.searches, 2);
    QCOMPARE(s.r.nav.state().GroupCount, 1);
}

void TestKeywordSearch::enterThenLeavingRunsOnce() {
    Search s;
    QVERIFY2(s.open(), s.r.error.constData());
    // Enter in the box: the search moves the focus, and the box's leave action searches again at once.
    s.r.view.keyword = "acme"; // typed
    s.kv.boxFocused = true;
    // Runs inside the outer reZINDO, when that moves the focus. A count of 1 below shows that the
    // nested call already found its keyword to be the last one searched; if the keyword were
    // remembered only after the focus moved, the count would be 2.
    s.kv.leave = [&] { s.search.reZINDO(s.r.view.keyword); };
    s.search.reZINDO(s.r.view.keyword);
    QCOMPARE(s.kv.searches, 1);
    // Leaving it afterwards: the same keyword once more.
    s.search.reZINDO(s.r.view.keyword);
    QCOMPARE(s.kv.searches, 1);
    QCOMPARE(s.r.nav.state().GroupCount, 3);
}

// A space searches for the word typed so far and leaves the keyword box as it is, with the focus, also when
// nobody was found; Enter then searches for the whole phrase.
void TestKeywordSearch::wordsTypedOnKeepTheBox() {
    Search s;
    QVERIFY2(s.open(), s.r.error.constData());
    s.kv.boxFocused = true;
    // Would run if the focus left the box. It is set here so that a search while typing that moved
    // the focus would not go unnoticed.
    s.kv.leave = [&] { s.search.reZINDO(s.r.view.keyword); };
    s.r.view.keyword = "Kzq"; // typed
    s.search.searchAsTyped(s.r.view.keyword);
    QVERIFY(s.kv.noticeShown);
    QCOMPARE(s.kv.notice, QString("Nothing found for Kzq"));
    QCOMPARE(s.r.view.keyword, QString("Kzq"));
    QVERIFY(s.kv.boxFocused);
    // As with a finished search, nobody found means the group is all nine; only the box and the
    // focus are treated differently.
    QCOMPARE(s.r.nav.state().GroupCount, 9);
    s.r.view.keyword = "Acme"; // typed again
    s.search.searchAsTyped(s.r.view.keyword);
    QVERIFY(!s.kv.noticeShown);
    QCOMPARE(s.r.view.keyword, QString("Acme"));
    QVERIFY(s.kv.boxFocused);
    QCOMPARE(s.r.nav.state().SearchPattern, QString("*Acme*"));
    QCOMPARE(s.r.nav.state().GroupCount, 3);
    // Trimmed, this equals the last keyword, so the count stays at two: one for "Kzq" and one for
    // "Acme".
    s.search.searchAsTyped("Acme "); // a second space: the same keyword
    QCOMPARE(s.kv.searches, 2);
    s.r.view.keyword = "Acme Corp";
    // A finished search moves the focus, so the leave action runs inside it with the same phrase.
    // The count rises by one only, from 2 to 3.
    s.search.reZINDO(s.r.view.keyword);
    QCOMPARE(s.kv.searches, 3);
    QVERIFY(!s.kv.boxFocused);
    QCOMPARE(s.r.nav.state().SearchPattern, QString("*Acme Corp*"));
    QCOMPARE(s.group(), std::vector<qint64>(s.zindoIT("*Acme Corp*")));
    // Only Johnson, of Acme Corp, has the whole phrase; the other two of the Acme group have just
    // the first word.
    QCOMPARE(s.r.nav.state().GroupCount, 1);
}

// A person edited into a value the file refuses is not dropped by a search: the user is told, the group stays,
// and the same keyword can be searched once the person is put right.
void TestKeywordSearch::refusedEditKeepsTheGroup() {
    Search s;
    QVERIFY2(s.open(), s.r.error.constData());
    const qint64 id = s.r.currentId();
    // The value waits in the row set and is not yet in the file. The refusal comes when the search
    // tries to store the person before it replaces the group.
    s.r.rs().setField(Col::STATE, "TOO LONG");
    s.search.reZINDO("acme");
    QCOMPARE(s.r.dialogs.messages.size(), 1);
    QVERIFY(s.r.dialogs.messages.first().contains("state"));
    QCOMPARE(s.r.currentId(), id);
    QCOMPARE(s.r.rs().current().text(Col::STATE), QString("TOO LONG"));
    QCOMPARE(s.r.nav.state().SearchPattern, QString("*"));
    s.r.rs().setField(Col::STATE, "MA");
    // The same keyword has to run this time, so the refused search must not have been remembered
    // as the last one; otherwise this call would be skipped as a repeat.
    s.search.reZINDO("acme");
    QCOMPARE(s.r.nav.state().GroupCount, 3);
    // Read from the file rather than the row set: the search stored the corrected edit before it
    // moved on.
    QCOMPARE(s.r.text("SELECT STATE FROM Data WHERE ID = " + std::to_string(id)), QString("MA"));
}

// All people in order: the one without a last name, Johnson, Kelson, kent, Lee, O'Brien, two
// Smiths, Wilson. Two steps therefore stand on Kelson, and one step in the "acme" group (Johnson,
// Smith, Wilson) on Smith.
void TestKeywordSearch::jump_data() {
    QTest::addColumn<QString>("keyword"); // empty: all people
    QTest::addColumn<int>("steps");       // GoNext before the jump
    QTest::addColumn<QChar>("letter");
    QTest::addColumn<QString>("current");
    // Kelson and kent both begin with the letter; the jump goes to the first of them in the
    // group's order.
    QTest::newRow("all people: K, letter case ignored") << "" << 0 << QChar('K') << "Kelson";
    QTest::newRow("all people: W") << "" << 0 << QChar('W') << "Wilson";
    QTest::newRow("all people: no Q keeps the person") << "" << 2 << QChar('Q') << "Kelson";
    QTest::newRow("inside the group only") << "acme" << 0 << QChar('W') << "Wilson";
    // Kelson and kent are in the file but not in this group, so the jump finds no one and does not
    // leave the group to look for them.
    QTest::newRow("a group without K keeps its person") << "acme" << 1 << QChar('K') << "Smith";
    QTest::newRow("a group with k") << "[kl]e" << 0 << QChar('K') << "Kelson";
}

void TestKeywordSearch::jump() {
    QFETCH(QString, keyword);
    QFETCH(int, steps);
    QFETCH(QChar, letter);
    Search s;
    QVERIFY2(s.open(), s.r.error.constData());
    if (!keyword.isEmpty())
        s.search.reZINDO(keyword);
    for (int i = 0; i < steps; ++i)
        s.r.nav.GoNext();
    // Taken before the jump to show that a jump moves within the group and never searches anew.
    const int groupCount = s.r.nav.state().GroupCount;
    // Jump takes the letter's place in the alphabet counted from 0, so 'K' is 75 - 65 = 10.
    s.search.Jump(letter.unicode() - 'A');
    QTEST(s.r.last(), "current");
    QCOMPARE(s.r.nav.state().GroupCount, groupCount);
    // Position and arrows follow the person jumped to.
    const int at = s.r.rs().AbsolutePosition();
    QCOMPARE(s.r.nav.state().CurrentPosition, at);
    QCOMPARE(s.r.view.prevShown, at > 0);
    QCOMPARE(s.r.view.nextShown, at + 1 < groupCount);
}

void TestKeywordSearch::handOver_data() {
    QTest::addColumn<QString>("keyword");
    QTest::addColumn<QString>("person");
    QTest::addColumn<QString>("sentence");
    QTest::newRow("Acme: the third of its group") << "Acme"
                                                  << "Wilson"
                                                  << "Person 3 of 'Acme' group of 3 out of 10 total persons.";
    // Johnson comes first, then Kelson. The group is the eight people with a searched column and
    // Zed, who is added in the test; the person with only an e-mail address is the tenth.
    QTest::newRow("an empty search text: everybody with a searched column")
        << ""
        << "Kelson"
        << "Person 2 of '' group of 9 out of 10 total persons.";
    // 40000 is above 32767, the largest signed 16-bit number, so an ID cut down to that size on
    // the way would not find this person.
    QTest::newRow("ID 40000") << "Zed"
                              << "Zed"
                              << "Person 1 of 'Zed' group of 1 out of 10 total persons.";
}

void TestKeywordSearch::handOver() {
    QFETCH(QString, keyword);
    QFETCH(QString, person);
    Search s;
    QVERIFY2(s.open(), s.r.error.constData());
    // A tenth person, with an ID beyond 16 bits.
    s.r.file.conn().db().exec("INSERT INTO Data (ID, LAST_NAME) VALUES (40000, 'Zed')");
    const qint64 id =
        s.r.number("SELECT ID FROM Data WHERE LAST_NAME = '" + person.toStdString() + "' ORDER BY ID LIMIT 1");
    // Zed was stored after the people had been read, and the sentences expect 10 in total, so the
    // hand-over has to count the people again.
    s.search.handOver(id, keyword);
    QCOMPARE(s.r.currentId(), id);
    QCOMPARE(s.r.view.keyword, keyword);
    // The search text is put between stars twice: "Acme" is remembered as "*Acme*" and searched as
    // "**Acme**", and an empty text gives "****". The box and the sentence show it without stars.
    QCOMPARE(s.r.nav.state().SearchPattern, "**" + keyword + "**");
    QCOMPARE(s.r.nav.state().LastKeyword, "*" + keyword + "*");
    QTEST(s.r.view.sentence, "sentence");
    const int at = s.r.nav.state().CurrentPosition;
    QCOMPARE(at, s.r.rs().AbsolutePosition());
    QCOMPARE(s.r.view.prevShown, at > 0);
    QCOMPARE(s.r.view.nextShown, at + 1 < s.r.nav.state().GroupCount);
}

// The group of an earlier hand-over with the same search text is not searched again, and a person who carries
// the text only since then is not in it: that person is shown among all people.
void TestKeywordSearch::handOverOfAPersonOutsideTheGroup() {
    Search s;
    QVERIFY2(s.open(), s.r.error.constData());
    s.search.handOver(s.smithAnna, "Acme");
    QCOMPARE(s.r.nav.state().GroupCount, 3);
    {
        // A connection of its own, closed at the end of the block, so the change reaches the file
        // without passing through the row set on show.
        DataConnection other(s.r.file.path());
        other.db().exec("UPDATE Data SET COMPANY = 'Acme West' WHERE LAST_NAME = 'Kelson'");
    }
    // Kelson now carries the text, and a new search would give a group of 4. The old group of 3 is
    // kept because the text is the same; Kelson is not in it, so the hand-over falls back to all
    // people.
    s.search.handOver(s.kelson, "Acme");
    QCOMPARE(s.r.currentId(), s.kelson);
    QCOMPARE(s.r.nav.state().GroupCount, 9);
    QCOMPARE(s.r.view.keyword, QString("<all>"));
    QCOMPARE(s.r.view.sentence, QString("Person %1 of 9 persons.").arg(s.r.rs().AbsolutePosition() + 1));
}

// The person being edited when the search window was opened cannot be stored: the user is told once, and the
// main window stays with that person, its edit and its group, as after going back.
void TestKeywordSearch::handOverWithARefusedEdit() {
    Search s;
    QVERIFY2(s.open(), s.r.error.constData());
    const qint64 id = s.r.currentId();
    s.r.view.keyword = "<all>";
    s.r.rs().setField(Col::STATE, "TOO LONG");
    s.search.handOver(s.kelson, "Acme");
    // One message only: the hand-over has to stop at the first refusal, since a later step that
    // tried to store the same person would tell the user again.
    QCOMPARE(s.r.dialogs.messages.size(), 1);
    QCOMPARE(s.r.currentId(), id);
    QCOMPARE(s.r.rs().current().text(Col::STATE), QString("TOO LONG"));
    QCOMPARE(s.r.nav.state().SearchPattern, QString("*"));
    QCOMPARE(s.r.view.keyword, QString("<all>"));
}

// Runs the tests under a QCoreApplication, so they need no display.
QTEST_GUILESS_MAIN(TestKeywordSearch)
#include "tst_keyword_search.moc"
