// SPDX-License-Identifier: GPL-3.0-or-later
// The five reports on the recording device, from a real data file: texts, fonts, positions and page breaks, the
// edge cases of full pages (no page is begun that would hold only a heading or nothing), nulls, trimming, the
// envelope's paper and the return-address prompts.
#include "core/app/app_settings.h"
#include "core/db/data_connection.h"
#include "core/printing/envelope.h"
#include "core/printing/labels.h"
#include "core/printing/print_device.h"
#include "core/printing/recording_device.h"
#include "core/printing/reports.h"
#include "core/printing/telephone_list.h"
#include "support/people_fixture.h"
#include "support/recorded_pages.h"
#include "support/scripted_dialogs.h"
#include "support/temp_data_file.h"

#include <SQLiteCpp/Database.h>
#include <SQLiteCpp/Transaction.h>

#include <QRegularExpression>
#include <QTest>

namespace {
// Fills a data file with people, runs a report on a RecordingDevice and compares the recorded
// pages with positions worked out by the test. People are written through m_conn, while most
// reports get m_path and read the file themselves, so a transaction must be committed before the
// report runs. The envelope takes a PersonRecord and the settings instead. Tests of page breaks
// come in pairs of a _data function with counts around a full page and a function that checks each
// page; others check single lines, sorting and trimming.
const QString kAll = QStringLiteral("*");

// Lines of Arial 12 (0.6 cm) and 8 (0.4 cm) on the recording device, from a given top.
struct Lines {
    double y;
    double step;
    // Returns the top of the current line and only then moves down, so the first call gives the
    // starting value: from 1.7 in steps of 0.6 come 1.7, 2.3, 2.9.
    double next() {
        const double at = y;
        y += step;
        return at;
    }
};
} // namespace

// The base class supplies the data file, its path m_path and the connection m_conn. The expected
// counts need a file with no people left from an earlier test or row.
class TestReports : public DataFileTest {
    Q_OBJECT
private slots:
    void summaryFirstPage();
    void summaryReferredPages_data();
    void summaryReferredPages();
    void summaryReferredLines();
    void summaryOfNobody();
    void summaryStopsAtTheEndOfThePaper();

    void envelope_data();
    void envelope();
    void envelopeRefusedStillLeavesLetter();
    void returnAddressPrompts_data();
    void returnAddressPrompts();

    void bestReferralsPages_data();
    void bestReferralsPages();
    void bestReferralsCounting();

    void labelsGrid_data();
    void labelsGrid();
    void labelLines();

    void telephonePages_data();
    void telephonePages();
    void telephoneRows();
    void groupPatternIsBound();

private:
    // Returns the new person's ID, which the tests then store as REFERRED in other people or pass
    // to a report.
    qint64 add(std::initializer_list<std::pair<Col, QVariant>> values) { return addPerson(*m_conn, values); }
    // n people referred by who, with numbered names and companies in order.
    void addReferred(qint64 who, int n) {
        // One transaction for all the rows spares a commit for each. Without the commit at the
        // end, SQLiteCpp rolls the rows back when tx is destroyed and the report finds nobody.
        SQLite::Transaction tx(m_conn->db());
        for (int i = 0; i < n; ++i)
            add({{Col::FIRST_NAME, QStringLiteral("R%1").arg(i)},
                 {Col::LAST_NAME, QStringLiteral("Ref")},
                 {Col::COMPANY, QStringLiteral("Co%1").arg(i, 3, 10, QLatin1Char('0'))},
                 {Col::REFERRED, who}});
        tx.commit();
    }
    // The last name is padded to three digits so that its order as text is the order of the
    // numbers: L002 comes before L010, while L10 would come before L2. Each of the other columns
    // but city and state has its own letter, so a value printed in the wrong place shows.
    void addNumbered(int n) {
        SQLite::Transaction tx(m_conn->db());
        for (int i = 0; i < n; ++i)
            add({{Col::FIRST_NAME, QStringLiteral("F%1").arg(i)},
                 {Col::LAST_NAME, QStringLiteral("L%1").arg(i, 3, 10, QLatin1Char('0'))},
                 {Col::COMPANY, QStringLiteral("C%1").arg(i)},
                 {Col::ADDR, QStringLiteral("A%1").arg(i)},
                 {Col::CITY, QStringLiteral("City")},
                 {Col::STATE, QStringLiteral("ST")},
                 {Col::ZIP, QStringLiteral("%1").arg(i)},
                 {Col::PHONE, QStringLiteral("P%1").arg(i)},
                 {Col::HOME_PHONE, QStringLiteral("H%1").arg(i)}});
        tx.commit();
    }
};

void TestReports::summaryFirstPage() {
    const qint64 who = add({{Col::FIRST_NAME, "John"},
                            {Col::LAST_NAME, "Smith"},
                            {Col::COMPANY, "Acme"},
                            {Col::TITLE, "Boss"},
                            {Col::ADDR, "1 Main St"},
                            {Col::CITY, "Springfield"},
                            {Col::STATE, "IL"},
                            {Col::ZIP, "62701"},
                            {Col::PHONE, "555-1234"},
                            {Col::E_MAIL, "js@example.com"},
                            {Col::NOTES, "first note\r\nsecond note"}});
    RecordingDevice d;
    Reports::PrintMe(d, m_path, who);
    // Empty prefix and suffix: the name line starts and ends with a blank. The blank before it is in the font the
    // printer had (Arial 10), the one after it in Arial 12 bold.
    QStringList expected{blankAt(0, 0, 10, false), textAt(0, 0.5, 12, true, " John Smith "), blankAt(0, 1.1, 12, true)};
    // The blank line takes 0.5 cm, the name line and the blank after it 0.6 each, so the fields
    // begin at 0.5 + 0.6 + 0.6 = 1.7.
    Lines l{1.7, 0.6};
    // The expected lines in short form: an empty string is a blank line, and "|" parts a caption
    // from its value. The two notes come from one field and take a line each.
    for (const char* line :
         {"Acme", "Boss", "", "1 Main St", "Springfield, IL 62701", "", "Phone:  |555-1234", "Fax:    |", "Home:   |",
          "E-mail: |js@example.com", "", "first note", "second note", "", ""}) {
        const double y = l.next();
        // A caption and its value, which begins a blank past the widest caption ("E-mail: ", 8 characters).
        const QStringList parts = QString::fromLatin1(line).split(QLatin1Char('|'));
        // The split keeps an empty part, so "Fax:    |" still gives two parts and an empty text is
        // expected at 2.4 cm.
        if (parts.size() == 2)
            expected << textAt(0, y, 12, false, parts[0]) << textAt(2.4, y, 12, false, parts[1]);
        else
            expected << (*line ? textAt(0, y, 12, false, line) : blankAt(0, y, 12, false));
    }
    // The fax and home numbers are empty texts, printed as such.
    QCOMPARE(recordedPage(d, 1), expected);
    QCOMPARE(d.jobsEnded, 1);
}

void TestReports::summaryReferredPages_data() {
    QTest::addColumn<int>("referred");
    QTest::addColumn<int>("pages");
    QTest::addColumn<int>("onLastPage");
    // The list page is printed even without referrals, with a heading that says so; hence two
    // pages and no lines.
    QTest::newRow("none") << 0 << 2 << 0;
    QTest::newRow("one") << 1 << 2 << 1;
    // The heading takes 1.8 cm, and 61 lines of 0.6 cm reach 38.4. The break has to wait for a
    // 62nd person, or a page with only a heading would follow.
    QTest::newRow("61 fill page 2 and no page follows") << 61 << 2 << 61;
    QTest::newRow("62: page 3 holds one") << 62 << 3 << 1;
    QTest::newRow("122 fill page 3") << 122 << 3 << 61;
}

void TestReports::summaryReferredPages() {
    QFETCH(int, referred);
    QFETCH(int, pages);
    QFETCH(int, onLastPage);
    const qint64 who = add({{Col::FIRST_NAME, "John"}, {Col::LAST_NAME, "Smith"}});
    addReferred(who, referred);
    // These two must stay out of the list. Without the filter on the referrer, the line counts and
    // the total below would be too high.
    addReferred(who + 100000, 2); // referred by someone else
    RecordingDevice d;
    Reports::PrintMe(d, m_path, who);
    QCOMPARE(d.pageCount(), pages);

    int counted = 0;
    for (int page = 2; page <= pages; ++page) {
        const QStringList entries = recordedPage(d, page);
        // The first list page names the person by first name alone, a continuation page by the
        // full name.
        const QString heading = referred == 0 ? QStringLiteral("No clients referred by John")
                                : page == 2   ? QStringLiteral("Clients referred by John")
                                              : QStringLiteral("Clients referred by John Smith");
        QCOMPARE(entries.mid(0, 3),
                 (QStringList{blankAt(0, 0, 12, false), textAt(0, 0.6, 12, true, heading), blankAt(0, 1.2, 12, true)}));
        const int lines = entries.size() - 3;
        // A page that is followed by another must be full; only the last may hold fewer lines. For
        // 62 people that is 61 on page 2 and 1 on page 3.
        QCOMPARE(lines, page == pages ? onLastPage : 61);
        Lines l{1.8, 0.6};
        // The counter runs on across the pages, so the first line of page 3 must be R61. A person
        // skipped or repeated at the break would fail here.
        for (int i = 0; i < lines; ++i, ++counted)
            QCOMPARE(entries[3 + i],
                     textAt(0, l.next(), 12, false,
                            QStringLiteral("R%1 Ref of Co%2").arg(counted).arg(counted, 3, 10, QLatin1Char('0'))));
    }
    QCOMPARE(counted, referred);
}

void TestReports::summaryReferredLines() {
    const qint64 who = add({{Col::FIRST_NAME, "John"}, {Col::LAST_NAME, "Smith"}});
    // The blanks are on the outer ends of the name, where trimming the joined name removes them.
    add({{Col::FIRST_NAME, "  Ann"}, {Col::LAST_NAME, "Lee  "}, {Col::COMPANY, "Acme"}, {Col::REFERRED, who}});
    add({{Col::FIRST_NAME, "Bob"}, {Col::LAST_NAME, "Ray"}, {Col::COMPANY, "   "}, {Col::REFERRED, who}});
    // With no company stored, the line ends after the name, without " of ". The empty company in
    // the next row has the same effect.
    add({{Col::FIRST_NAME, "Cy"}, {Col::LAST_NAME, "Day"}, {Col::REFERRED, who}});
    // Joining an absent first name and the last name leaves a blank in front, which the trim takes
    // away.
    add({{Col::LAST_NAME, "Nofirst"}, {Col::COMPANY, ""}, {Col::REFERRED, who}});
    RecordingDevice d;
    Reports::PrintMe(d, m_path, who);
    QStringList lines;
    // Blank lines made by printLine are not among the texts, so the list holds the heading and the
    // people only. SQLite sorts a null before any text, an empty text before one of blanks, and
    // blanks before letters, which gives the expected order.
    for (const auto& e : d.textsOnPage(2))
        lines << e.text;
    // Ordered by company (none first); the name trimmed at both ends; a company of blanks still gets " of ".
    QCOMPARE(lines,
             (QStringList{"Clients referred by John", "Cy Day", "Nofirst", "Bob Ray of    ", "Ann Lee of Acme"}));
}

void TestReports::summaryOfNobody() {
    RecordingDevice d;
    // The file has no people, so ID 1 finds no one. The error must come before the first output,
    // so that no page and no job are begun.
    QVERIFY_THROWS_EXCEPTION(PrintError, Reports::PrintMe(d, m_path, 1));
    QVERIFY(d.pages.empty());
}

void TestReports::summaryStopsAtTheEndOfThePaper() {
    QStringList notes;
    for (int i = 0; i < 20; ++i)
        notes << QStringLiteral("note %1").arg(i);
    // The notes are one field with line breaks, so they can be longer than the page and have to be
    // broken line by line.
    const qint64 who = add({{Col::FIRST_NAME, "John"}, {Col::LAST_NAME, "Smith"}, {Col::NOTES, notes.join("\r\n")}});
    addReferred(who, 20);
    RecordingDevice d;
    // Paper with room for 13 lines of Arial 12 below the heading of a list page (1.8 cm + 13 x 0.6 cm = 9.6 cm).
    d.pageHeightCm = 10;
    Reports::PrintMe(d, m_path, who);
    QStringList noted, listed;
    for (const auto& e : d.texts()) {
        // The bottom of a line, not its top, must be on the paper: y plus the 0.6 cm of Arial 12.
        // The small allowance takes up the rounding of the added steps.
        QVERIFY2(e.y + 0.6 <= d.pageHeightCm + 1e-9, qPrintable(recorded(e)));
        if (e.text.startsWith(QLatin1String("note ")))
            noted << e.text;
        // The referred people have names that begin with R, which none of the headings do. Page
        // and first name are joined, as in "4:R0", so the filters below can count by page.
        if (e.text.startsWith(QLatin1Char('R')))
            listed << QStringLiteral("%1:%2").arg(e.page).arg(e.text.section(QLatin1Char(' '), 0, 0));
    }
    // The notes go on over the end of page 1; the list starts on a page of its own and breaks before the paper
    // ends, with the continuation heading.
    QCOMPARE(noted, notes);
    // Page 1 has room for two lines of notes below its fields (8.3 and 8.9 cm), page 2 for 16 from its top.
    QCOMPARE(d.textsOnPage(1).back().text, QStringLiteral("note 1"));
    // From the top of the page 16 lines end at 9.6 cm, and a 17th would end at 10.2. With 2 notes
    // on page 1 and 2 on page 3 that makes the 20.
    QCOMPARE(d.textsOnPage(2).size(), size_t(16));
    QCOMPARE(d.textsOnPage(3).size(), size_t(2));
    // Three pages with notes and two with the list: the list does not use the rest of page 3.
    QCOMPARE(d.pageCount(), 5);
    QCOMPARE(listed.first(), QStringLiteral("4:R0"));
    // The 13th line ends at 9.6 cm and a 14th would need 10.2, so 13 of the 20 people are on page
    // 4 and 7 on page 5.
    QCOMPARE(listed.filter(QRegularExpression("^4:")).size(), 13);
    QCOMPARE(listed.filter(QRegularExpression("^5:")).size(), 7);
    QCOMPARE(d.textsOnPage(5).front().text, QStringLiteral("Clients referred by John Smith"));
}

void TestReports::envelope_data() {
    QTest::addColumn<bool>("returnAddress");
    QTest::addColumn<QString>("company");
    QTest::addColumn<QStringList>("recipient"); // the lines of the block, 10 cm from the left, from 4.5 cm down
    QTest::newRow("with return address") << true << "Acme"
                                         << QStringList{"Ann Lee", "Acme", "1 Main St", "Springfield, IL 62701"};
    // A company of a single character counts as none and its line is left out, so the address
    // moves up. The next row shows that two characters are enough.
    QTest::newRow("without, one-character company")
        << false << "X" << QStringList{"Ann Lee", "1 Main St", "Springfield, IL 62701"};
    QTest::newRow("two-character company")
        << false << "XY" << QStringList{"Ann Lee", "XY", "1 Main St", "Springfield, IL 62701"};
    QTest::newRow("no company") << false << "" << QStringList{"Ann Lee", "1 Main St", "Springfield, IL 62701"};
}

void TestReports::envelope() {
    QFETCH(bool, returnAddress);
    QFETCH(QString, company);
    QFETCH(QStringList, recipient);
    AppSettings s;
    // The setting is text with blanks around the digit, and must still be read as yes or no.
    s.PrintReturnAddress = TextOrNumber::fromText(returnAddress ? QStringLiteral(" 1 ") : QStringLiteral(" 0 "));
    s.ReturnName = QStringLiteral("Me Myself");
    // The second address line is left unset. The return block prints it as an empty text and keeps
    // its four lines, whereas the recipient's block closes up over a missing company.
    s.ReturnLine1 = QStringLiteral("2 Home Rd");
    s.ReturnLine3 = QStringLiteral("Hometown");
    PersonRecord p;
    // The prefix is set to show that it does not reach the envelope: the expected name is "Ann
    // Lee".
    p[Col::PREFIX] = QStringLiteral("Dr");
    // The blanks are on the inner sides of the two names, so each name must be trimmed before they
    // are joined; trimming the joined text would leave them.
    p[Col::FIRST_NAME] = QStringLiteral("Ann  ");
    p[Col::LAST_NAME] = QStringLiteral("  Lee");
    p[Col::COMPANY] = company;
    p[Col::ADDR] = QStringLiteral("1 Main St");
    p[Col::CITY] = QStringLiteral("Springfield ");
    p[Col::STATE] = QStringLiteral("IL");
    p[Col::ZIP] = QStringLiteral("62701");

    RecordingDevice d;
    printEnvelope(d, p, s);
    QStringList expected{blankAt(0, 0, 10, false)};
    if (returnAddress) {
        // Four lines from 0.5 cm in steps of 0.6, at 0.5, 1.1, 1.7 and 2.3, which end well above
        // the recipient's block.
        Lines l{0.5, 0.6};
        for (const char* line : {"Me Myself", "2 Home Rd", "", "Hometown"})
            expected << textAt(0.5, l.next(), 12, false, line);
    }
    // The recipient's block has a fixed top, so it stands at 4.5 cm with or without a return
    // address.
    Lines l{4.5, 0.6};
    for (const QString& line : recipient)
        expected << textAt(10, l.next(), 12, false, line);
    QCOMPARE(recordedPage(d, 1), expected);
    QCOMPARE(d.pageCount(), 1);
    QCOMPARE(d.pages.back().paper.paper, PaperSize::Envelope10);
    QCOMPARE(d.pages.back().paper.orientation, Orientation::Landscape);

    // The next report prints on US Letter portrait.
    d.print(QStringLiteral("next report"));
    d.EndDoc();
    // Each recorded page carries the paper it was printed on, so the last page shows what the
    // envelope left behind for the next job.
    QCOMPARE(d.pages.back().paper.paper, PaperSize::Letter);
    QCOMPARE(d.pages.back().paper.orientation, Orientation::Portrait);
}

void TestReports::envelopeRefusedStillLeavesLetter() {
    AppSettings s;
    PersonRecord p;
    p[Col::FIRST_NAME] = QStringLiteral("Ann");
    RecordingDevice d;
    // Set before the call, so the job fails after the envelope paper has been chosen. The paper
    // must go back to Letter on this path too, or the next report would be laid out for an
    // envelope.
    d.refuseWith = QStringLiteral("The printer is stopped.");
    QVERIFY_THROWS_EXCEPTION(PrintError, printEnvelope(d, p, s));
    QCOMPARE(d.settings().paper, PaperSize::Letter);
    QCOMPARE(d.settings().orientation, Orientation::Portrait);
}

void TestReports::returnAddressPrompts_data() {
    QTest::addColumn<QStringList>("names"); // answers to the name prompt, in order
    QTest::addColumn<bool>("accepted");
    QTest::newRow("three characters at once") << QStringList{"Bob"} << true;
    // A name needs at least three characters and is asked for up to three times. Here the third
    // answer is accepted.
    QTest::newRow("at the third question") << QStringList{"ab", "", "Bobby"} << true;
    QTest::newRow("two characters three times") << QStringList{"ab", "cd", "ef"} << false;
    // Cancelling the name prompt is scripted as an empty answer, so it uses up a try like a name
    // that is too short.
    QTest::newRow("cancelled three times") << QStringList{"", "", ""} << false;
}

void TestReports::returnAddressPrompts() {
    QFETCH(QStringList, names);
    QFETCH(bool, accepted);
    AppSettings s;
    s.ReturnName = QStringLiteral("Old Name");
    s.ReturnLine1 = QStringLiteral("old 1");
    s.ReturnLine2 = QStringLiteral("old 2");
    s.ReturnLine3 = QStringLiteral("old 3");
    ScriptedDialogs dialogs;
    for (const QString& n : names)
        dialogs.expectInput(QStringLiteral("name"), n);
    // The address prompts are scripted only for an accepted name, because after three refused
    // names the questions must stop.
    if (accepted) {
        dialogs.expectInput(QStringLiteral("Enter first line of address"), QStringLiteral("new 1"));
        dialogs.expectInput(QStringLiteral("Enter second line of address"), QString()); // emptied: empty
        dialogs.expectInputCancelled(QStringLiteral("Enter third line of address"));    // cancelled: as it was
    }
    QCOMPARE(askReturnAddress(s, dialogs), accepted);
    QVERIFY2(dialogs.allDone(), qPrintable(dialogs.report()));
    if (accepted) {
        QCOMPARE(s.ReturnName, names.last());
        // An emptied answer clears its line, while a cancelled one keeps the old value: "old 2"
        // becomes empty and "old 3" stays.
        QCOMPARE((QStringList{s.ReturnLine1, s.ReturnLine2, s.ReturnLine3}), (QStringList{"new 1", "", "old 3"}));
        QVERIFY(dialogs.messages.isEmpty());
    } else {
        QCOMPARE(dialogs.messages, QStringList{"Name required. Aborting..."});
        // After a refusal the settings are as they were; the short names that were typed must not
        // be stored.
        QCOMPARE(s.ReturnName, QStringLiteral("Old Name"));
        QCOMPARE(s.ReturnLine2, QStringLiteral("old 2"));
    }
    // Each prompt is filled with the value it would change.
    QVERIFY(dialogs.shown.first().startsWith(QStringLiteral("input|")));
}

void TestReports::bestReferralsPages_data() {
    QTest::addColumn<int>("referrers");
    QTest::addColumn<int>("pages");
    QTest::newRow("nobody referred anyone") << 0 << 1;
    // The rows stand 0.5 cm apart from 1.0 cm, so the 52nd is at 26.5. As in the summary, a page
    // begins only when there is another row for it.
    QTest::newRow("52 fill a page and none follows") << 52 << 1;
    QTest::newRow("53: page 2 holds one") << 53 << 2;
}

void TestReports::bestReferralsPages() {
    QFETCH(int, referrers);
    QFETCH(int, pages);
    {
        // The block closes the transaction before the report opens the file by its path.
        SQLite::Transaction tx(m_conn->db());
        for (int i = 0; i < referrers; ++i) {
            // Each referrer gets a single referral, so the counts are all equal and the padded
            // last name decides the expected order.
            const qint64 id = add({{Col::FIRST_NAME, QStringLiteral("F")},
                                   {Col::LAST_NAME, QStringLiteral("L%1").arg(i, 3, 10, QLatin1Char('0'))},
                                   {Col::COMPANY, QStringLiteral("C")}});
            // The referred people refer no one themselves and must not appear as rows.
            add({{Col::LAST_NAME, QStringLiteral("referred")}, {Col::REFERRED, id}});
        }
        tx.commit();
    }
    RecordingDevice d;
    Reports::PrnBestReferal(d, m_path);
    QCOMPARE(d.pageCount(), pages);
    // Arial 12 bold: characters of 0.3 cm, zones of 4.2 cm; "Name" from 1 cm, then three zones on.
    const QStringList heading{textAt(1, 0.5, 12, true, "Name"), textAt(12.6, 0.5, 12, true, "Company"),
                              textAt(25.2, 0.5, 12, true, "#Referrals")};
    int row = 0;
    for (int page = 1; page <= pages; ++page) {
        const QStringList entries = recordedPage(d, page);
        // The first blank line is in the font in force: the device's Arial 10 on page 1, and the
        // Arial 12 of the rows when a page follows.
        QStringList expected{blankAt(0, 0, page == 1 ? 10 : 12, false)};
        expected << heading << blankAt(0, 1.1, 12, true);
        // Only page 1 has this second blank line. The rows start at 1.0 cm on both pages all the
        // same, as their positions are set and do not follow from the lines above.
        if (page == 1)
            expected << blankAt(0, 1.7, 12, false);
        const int rows = qMin(52, referrers - row);
        for (int i = 0; i < rows; ++i, ++row) {
            const double y = 1.0 + 0.5 * i;
            expected << textAt(1, y, 12, false, QStringLiteral("F L%1").arg(row, 3, 10, QLatin1Char('0')))
                     << textAt(8.5, y, 12, false, "C") << textAt(18, y, 12, false, " 1 ");
        }
        QCOMPARE(entries, expected);
    }
    QCOMPARE(row, referrers);
}

void TestReports::bestReferralsCounting() {
    auto referrals = [&](qint64 id, int n) {
        for (int i = 0; i < n; ++i)
            add({{Col::LAST_NAME, QStringLiteral("r")}, {Col::REFERRED, id}});
    };
    SQLite::Transaction tx(m_conn->db());
    // People are added out of order: Bob comes first here and third in the report, so the expected
    // order cannot come from the IDs.
    referrals(add({{Col::FIRST_NAME, "Bob"}, {Col::LAST_NAME, "Baker"}, {Col::COMPANY, "Bakery"}}), 3);
    // The 12 has to stand above 5 and 3. Sorted as text, "12" would come after both in falling
    // order.
    referrals(add({{Col::FIRST_NAME, "Ann"}, {Col::LAST_NAME, "Able"}, {Col::COMPANY, "Acme"}}), 12);
    // Two people alike in name and company: one line, their counts summed.
    referrals(add({{Col::FIRST_NAME, "Cy"}, {Col::LAST_NAME, "Cole"}, {Col::COMPANY, "Co"}}), 2);
    referrals(add({{Col::FIRST_NAME, "Cy"}, {Col::LAST_NAME, "Cole"}, {Col::COMPANY, "Co"}}), 3);
    // No first name, no company (nulls print as empty texts).
    referrals(add({{Col::LAST_NAME, "Dee"}}), 1);
    // A referral to an ID that is gone counts for nobody.
    referrals(99999, 4);
    tx.commit();

    RecordingDevice d;
    Reports::PrnBestReferal(d, m_path);
    QStringList rows;
    const auto texts = d.textsOnPage(1);
    // Skips the three heading texts and then takes three texts a row: name, company and count. The
    // bound leaves out a row that is not complete.
    for (size_t i = 3; i + 2 < texts.size(); i += 3)
        rows << texts[i].text + QLatin1Char('|') + texts[i + 1].text + QLatin1Char('|') + texts[i + 2].text;
    // The two Cys count 2 + 3 = 5 and so stand above Bob with 3. The blank before "Dee" stays,
    // since this report does not trim the joined name as the summary does.
    QCOMPARE(rows, (QStringList{"Ann Able|Acme| 12 ", "Cy Cole|Co| 5 ", "Bob Baker|Bakery| 3 ", " Dee|| 1 "}));
}

void TestReports::labelsGrid_data() {
    QTest::addColumn<int>("people");
    QTest::addColumn<int>("pages");
    QTest::addColumn<QPointF>("margins"); // the printer's left and top margins, cm
    const QPointF quarterInch(0.635, 0.635);
    // Four labels are the fewest that reach the second row, as a sheet has three across.
    QTest::newRow("4") << 4 << 1 << quarterInch;
    QTest::newRow("30 fill a sheet and no blank sheet follows") << 30 << 1 << quarterInch;
    QTest::newRow("31: the 31st on the second sheet") << 31 << 2 << quarterInch;
    // Even with no labels the blank line at the top begins a page, so the count is 1 and not 0.
    QTest::newRow("nobody: a job of the blank line only") << 0 << 1 << quarterInch;
    QTest::newRow("30 on a printer with a half-inch top margin") << 30 << 1 << QPointF(0.635, 1.27);
    QTest::newRow("30 on a printer without margins") << 30 << 1 << QPointF(0, 0);
    QTest::newRow("4 on a printer with odd margins") << 4 << 1 << QPointF(0.42, 0.9);
}

// Every label on the sheet's grid from the paper's edge (a label every 2.75 inches across and every inch down),
// whatever the printer's margins; with quarter-inch margins the first stands where it always has, at (0, 0.7).
void TestReports::labelsGrid() {
    QFETCH(int, people);
    QFETCH(int, pages);
    QFETCH(QPointF, margins);
    addNumbered(people);
    RecordingDevice d;
    // Has to be set before the report runs, because the label positions are worked out from it.
    d.marginsCm = margins;
    ScriptedDialogs dialogs;
    Reports::PrintLabels(d, dialogs, m_path, kAll);
    QCOMPARE(dialogs.messages, QStringList{"Load Avery 5160 labels in printer"});
    QCOMPARE(d.pageCount(), pages);
    QCOMPARE(d.jobsEnded, 1);
    int label = 0;
    for (int page = 1; page <= pages; ++page) {
        const QStringList entries = recordedPage(d, page);
        // The labels are in Arial 8, so a second sheet starts with its blank line in that size,
        // while the first still has the device's 10.
        QCOMPARE(entries.first(), blankAt(0, 0, page == 1 ? 10 : 8, false));
        const int onPage = qMin(30, people - label);
        // One blank line, then four texts for each label. An empty line of a label is recorded as
        // a text too, so the count does not depend on the data.
        QCOMPARE(entries.size(), 1 + 4 * onPage);
        for (int i = 0; i < onPage; ++i, ++label) {
            // The label's number gives its column by remainder and its row by whole division. For
            // i = 4 and quarter-inch margins that is column 1, row 1: x = 0.635 + 6.985 - 0.635 =
            // 6.985 and y = 1.335 + 2.54 - 0.635 = 3.24. The margins are taken off because
            // positions on the device start at the margin and not at the paper's edge; with a top
            // margin of 1.27 the first label is at y 0.065.
            const double x = 0.635 + (i % 3) * 6.985 - margins.x();
            const double y = 1.335 + (i / 3) * 2.54 - margins.y();
            QCOMPARE(entries.mid(1 + 4 * i, 4),
                     (QStringList{textAt(x, y, 8, false, QStringLiteral("C%1").arg(label)),
                                  textAt(x, y + 0.4, 8, false,
                                         QStringLiteral("F%1 L%2").arg(label).arg(label, 3, 10, QLatin1Char('0'))),
                                  textAt(x, y + 0.8, 8, false, QStringLiteral("A%1").arg(label)),
                                  textAt(x, y + 1.2, 8, false, QStringLiteral("City, ST %1").arg(label))}));
        }
    }
    QCOMPARE(label, people);
    // A check with fixed numbers, apart from the formula above: entry 13 = 1 + 4 x 3 is the first
    // line of the fourth label, which opens the second row.
    if (people == 4 && margins == QPointF(0.635, 0.635))
        QCOMPARE(recordedPage(d, 1)[13], textAt(0, 3.24, 8, false, "C3"));
}

void TestReports::labelLines() {
    add({{Col::LAST_NAME, "Nofirst"}, {Col::ADDR, " 2 Side St "}, {Col::CITY, "Town "}, {Col::ZIP, "1"}});
    // None of the searched columns filled: still one of everybody.
    add({{Col::ADDR, "3 Only St"}, {Col::E_MAIL, "only@example.com"}});
    RecordingDevice d;
    ScriptedDialogs dialogs;
    Reports::PrintLabels(d, dialogs, m_path, kAll);
    QStringList lines;
    // The person without a last name comes first. Her city line is a comma and two blanks, from an
    // empty city, ", ", an empty state, a blank and an empty zip. The other keeps the blank after
    // "Town" and has two blanks where the state is missing.
    for (const auto& e : d.textsOnPage(1))
        lines << e.text;
    // No company: line 1 empty, the name stays on line 2; no first name: line 2 starts with a blank; values as
    // stored, untrimmed; a null state prints as nothing.
    QCOMPARE(lines, (QStringList{"", " ", "3 Only St", ",  ", "", " Nofirst", " 2 Side St ", "Town ,  1"}));
}

void TestReports::telephonePages_data() {
    QTest::addColumn<int>("people");
    QTest::addColumn<int>("pages");
    QTest::newRow("nobody: the heading only") << 0 << 1;
    QTest::newRow("52 fill a page and none follows") << 52 << 1;
    QTest::newRow("53: page 2 holds one row") << 53 << 2;
}

void TestReports::telephonePages() {
    QFETCH(int, people);
    QFETCH(int, pages);
    addNumbered(people);
    RecordingDevice d;
    int pagesDone = 0;
    // The callback is expected once for each page that another follows, so a list of one page
    // never calls it and 53 people call it once.
    Reports::PrintList(d, m_path, kAll, [&] { ++pagesDone; });
    QCOMPARE(d.pageCount(), pages);
    QCOMPARE(pagesDone, pages - 1);
    int row = 0;
    for (int page = 1; page <= pages; ++page) {
        // The caption is at 0.5 cm and 0.4 high, so the blank line after it is at 0.9. Later pages
        // repeat the headings, but their first blank line is in the 8 points of the rows.
        QStringList expected{blankAt(0, 0, page == 1 ? 10 : 8, false), textAt(0.5, 0.5, 8, true, "Name:"),
                             textAt(4, 0.5, 8, true, "Organization"),  textAt(10, 0.5, 8, true, "Work #"),
                             textAt(13, 0.5, 8, true, "Home #"),       blankAt(0, 0.9, 8, true)};
        const int rows = qMin(52, people - row);
        for (int i = 0; i < rows; ++i, ++row) {
            // The rows are placed 0.5 cm apart, from 1.0 to 26.5 for the 52nd, and not by the 0.4
            // cm of their font.
            const double y = 1.0 + 0.5 * i;
            expected << textAt(0.5, y, 8, false, QStringLiteral("F%1 L%2").arg(row).arg(row, 3, 10, QLatin1Char('0')))
                     << textAt(4, y, 8, false, QStringLiteral("C%1").arg(row))
                     << textAt(10, y, 8, false, QStringLiteral("P%1").arg(row))
                     << textAt(13, y, 8, false, QStringLiteral("H%1").arg(row));
        }
        QCOMPARE(recordedPage(d, page), expected);
    }
    QCOMPARE(row, people);
}

void TestReports::telephoneRows() {
    add({{Col::FIRST_NAME, "Ann   "}, {Col::LAST_NAME, "  Lee"}, {Col::PHONE, "555-1234"}, {Col::HOME_PHONE, "555-9"}});
    RecordingDevice d;
    Reports::PrintList(d, m_path, kAll);
    const auto texts = d.textsOnPage(1);
    // Four headings and the four cells of one row. The cells follow from index 4, and the missing
    // company must still be recorded for the count to be right.
    QCOMPARE(texts.size(), size_t(8));
    // One blank between the names; no company: an empty organization, the numbers still at 10 and 13 cm.
    QCOMPARE(recorded(texts[4]), textAt(0.5, 1, 8, false, "Ann Lee"));
    // The company was never set, so a null is printed as an empty text in its own column.
    QCOMPARE(recorded(texts[5]), textAt(4, 1, 8, false, ""));
    QCOMPARE(recorded(texts[6]), textAt(10, 1, 8, false, "555-1234"));
    QCOMPARE(recorded(texts[7]), textAt(13, 1, 8, false, "555-9"));
}

void TestReports::groupPatternIsBound() {
    add({{Col::FIRST_NAME, "Pat"}, {Col::LAST_NAME, "O'Brien"}});
    // Matches through the notes only and in lower case, so the search covers more than the names
    // and ignores case.
    add({{Col::FIRST_NAME, "Sam"}, {Col::LAST_NAME, "Smith"}, {Col::NOTES, "knows o'brien"}});
    // Matches neither pattern. If the second pattern were read as part of the statement, this
    // person and the other two would be listed.
    add({{Col::FIRST_NAME, "Other"}, {Col::LAST_NAME, "Person"}});
    // A quote in the keyword is a character to match, never SQL.
    for (const QString& pattern : {QStringLiteral("*o'brien*"), QStringLiteral("*') OR 1=1 --*")}) {
        RecordingDevice d;
        Reports::PrintList(d, m_path, pattern);
        QStringList names;
        // Names are the texts at 0.5 cm from the left, and the heading of that column stands at y
        // 0.5, so rows are what lies below it. Comparing x exactly works because 0.5 has an exact
        // binary value.
        for (const auto& e : d.textsOnPage(1))
            if (e.x == 0.5 && e.y > 0.5)
                names << e.text;
        // The test for "OR" regards case, so it picks out the second pattern only and not the "o"
        // and "r" of "o'brien". That pattern is in nobody's data, so no rows are expected.
        QCOMPARE(names,
                 pattern.contains(QLatin1String("OR")) ? QStringList{} : (QStringList{"Pat O'Brien", "Sam Smith"}));
    }
}

QTEST_GUILESS_MAIN(TestReports)
#include "tst_reports.moc"
