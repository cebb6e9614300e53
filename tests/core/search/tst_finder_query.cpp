// SPDX-License-Identifier: GPL-3.0-or-later
// The search window's query: people whose first name, last name, organization or business telephone begins with
// the search text, each once, in name order, shown as "last, first : organization"; the pattern rules hold inside
// the text and no text can change the query.
#include "core/db/data_connection.h"
#include "core/search/finder_query.h"
#include "core/search/people_index.h"
#include "support/people_fixture.h"
#include "support/temp_data_file.h"

#include <SQLiteCpp/Database.h>
#include <SQLiteCpp/Statement.h>

#include <QTest>

// Checks the rows finderRows() builds from a PeopleIndex, both against fixed expected lists and
// against a plain SQL query over the same table. Each test first calls fill(), which writes ten
// people through m_conn, and only then builds an index on that connection. Most checks go through
// the helper lines(P), which reads with a new index on each call. The test of changes instead
// keeps one index alive across several writes, so it can compare the kept copy with a fresh one
// and count the full reads.
class TestFinderQuery : public DataFileTest {
    Q_OBJECT
private slots:
    void lines_data();
    void lines();
    void sameAsThePatternMatchInSql_data();
    void sameAsThePatternMatchInSql();
    void everybodyInNameOrder();
    void followsChanges();

private:
    void fill();
    // Shares its name with the test slot but stays out of the slots section, so Qt Test does not
    // run it as a test.
    QStringList lines(const QString& P);
};

// The expected lists and the counts of 10 and 4 in the tests depend on these exact people, so
// adding or altering one means going through them all.
void TestFinderQuery::fill() {
    using C = Col;
    addPerson(*m_conn, {{C::LAST_NAME, "Smith"}, {C::FIRST_NAME, "Anna"}, {C::COMPANY, "Acme"}});
    addPerson(*m_conn, {{C::LAST_NAME, "Jones"}, {C::FIRST_NAME, "Kim"}, {C::COMPANY, "Smiley Foods"}});
    addPerson(*m_conn, {{C::LAST_NAME, "Brown"}, {C::FIRST_NAME, "Smitty"}});
    // Must stay out of the "smi" result: the last name has the text only inside, and NOTES is not
    // searched. CITY "Smithville" below plays the same part.
    addPerson(*m_conn, {{C::LAST_NAME, "Lasmith"}, {C::FIRST_NAME, "Eve"}, {C::NOTES, "Smith"}});
    addPerson(*m_conn, {{C::LAST_NAME, "Solo"}});
    addPerson(*m_conn, {{C::LAST_NAME, "O'Brien"}, {C::FIRST_NAME, "Pat"}, {C::PHONE, "555-1234"}});
    addPerson(*m_conn, {{C::LAST_NAME, "o'brien"}, {C::FIRST_NAME, "Al"}, {C::PHONE, "(555) 123-4567"}});
    // Equal to the first person in last and first name once letter case is ignored, so only the
    // organization decides. Able comes before Acme although it was added later.
    addPerson(*m_conn, {{C::LAST_NAME, "Smith"}, {C::FIRST_NAME, "anna"}, {C::COMPANY, "Able"}});
    addPerson(*m_conn, {{C::LAST_NAME, "[x] Corp"}, {C::CITY, "Smithville"}});
    addPerson(*m_conn, {{C::E_MAIL, "nobody@example.com"}});
}

QStringList TestFinderQuery::lines(const QString& P) {
    PeopleIndex index(m_conn);
    QStringList out;
    for (const FinderRow& r : finderRows(index, P))
        out << r.out;
    return out;
}

void TestFinderQuery::lines_data() {
    QTest::addColumn<QString>("P");
    QTest::addColumn<QStringList>("expected");
    QTest::newRow("smi: last, first and organization names, not inside")
        << "smi"
        << QStringList{"Brown, Smitty : ", "Jones, Kim : Smiley Foods", "Smith, anna : Able", "Smith, Anna : Acme"};
    // Two blanks follow the comma because the null first name leaves nothing between ", " and " :
    // ".
    QTest::newRow("null first name and organization") << "solo" << QStringList{"Solo,  : "};
    QTest::newRow("apostrophe") << "O'Brien" << QStringList{"o'brien, Al : ", "O'Brien, Pat : "};
    QTest::newRow("telephone seven") << "555-1234" << QStringList{"O'Brien, Pat : "};
    QTest::newRow("telephone ten") << "(555) 123-4567" << QStringList{"o'brien, Al : "};
    QTest::newRow("leading star finds inside")
        << "*smith" << QStringList{"Lasmith, Eve : ", "Smith, anna : Able", "Smith, Anna : Acme"};
    QTest::newRow("quote and semicolon are plain") << "x'; DROP TABLE Data; --" << QStringList{};
    QTest::newRow("unclosed bracket is plain") << "[x" << QStringList{"[x] Corp,  : "};
    QTest::newRow("bracket list") << "[bj]" << QStringList{"Brown, Smitty : ", "Jones, Kim : Smiley Foods"};
    QTest::newRow("lone exclamation") << "!" << QStringList{};
    // The # stands for one digit, so the apostrophe in O'Brien does not match it.
    QTest::newRow("hash wants a digit") << "O#Brien" << QStringList{};
    QTest::newRow("nobody") << "zzqx" << QStringList{};
}

void TestFinderQuery::lines() {
    QFETCH(QString, P);
    QFETCH(QStringList, expected);
    fill();
    QCOMPARE(lines(P), expected);
    // Ten is the number fill() adds, so this also needs the table to be empty when each data row
    // starts.
    QCOMPARE(m_file->people(), 10); // and the table is as it was
}

void TestFinderQuery::sameAsThePatternMatchInSql_data() {
    QTest::addColumn<QString>("P");
    // Among the people of fill(), "#" and "5" match only through the telephone 555-1234, and "("
    // only through (555) 123-4567.
    for (const char* P : {"s", "S", "smi", "*a", "*smi", "?m", "#", "5", "(", "[a-k]", "[!a-k]", "o'", "", "a*e"})
        QTest::newRow(P) << QString::fromUtf8(P);
}

// The same rows, lines and order as the pattern match itself gives in SQL over the four columns (a text of
// asterisks only, which lists everybody, is above).
void TestFinderQuery::sameAsThePatternMatchInSql() {
    QFETCH(QString, P);
    fill();
    addNumberedPeople(*m_conn, 50);
    SQLite::Statement q(m_conn->db(),
                        "SELECT ID, ifnull(LAST_NAME, '') || ', ' || ifnull(FIRST_NAME, '') || ' : ' || "
                        "ifnull(COMPANY, '') FROM Data WHERE zindo_like(FIRST_NAME, ?1) OR zindo_like(LAST_NAME, ?1) "
                        "OR zindo_like(COMPANY, ?1) OR zindo_like(PHONE, ?1) ORDER BY LAST_NAME COLLATE NOCASE, "
                        "FIRST_NAME COLLATE NOCASE, COMPANY COLLATE NOCASE, ID");
    // finderRows() takes the text as typed and matches beginnings, while zindo_like needs the
    // closing asterisk spelled out: "smi" is bound as "smi*".
    q.bind(1, (P + '*').toStdString());
    QStringList expected;
    while (q.executeStep())
        expected << QString::number(q.getColumn(0).getInt64()) + '|' + QString::fromUtf8(q.getColumn(1).getText());
    PeopleIndex index(m_conn);
    QStringList got;
    // The ID goes in front so that two people with the same line cannot change places unnoticed.
    for (const FinderRow& r : finderRows(index, P))
        got << QString::number(r.id) + '|' + r.out;
    QCOMPARE(got, expected);
}

// Null before every text, letter case ignored, then first name, then organization.
void TestFinderQuery::everybodyInNameOrder() {
    fill();
    // "[x] Corp" comes before Brown because NOCASE compares in lower case, where "[" (0x5B) is
    // below "b" (0x62).
    const QStringList expected{
        ",  : ",          "[x] Corp,  : ",   "Brown, Smitty : ",   "Jones, Kim : Smiley Foods", "Lasmith, Eve : ",
        "o'brien, Al : ", "O'Brien, Pat : ", "Smith, anna : Able", "Smith, Anna : Acme",        "Solo,  : "};
    QCOMPARE(lines("*"), expected);
    QCOMPARE(lines("***"), expected);
}

void TestFinderQuery::followsChanges() {
    fill();
    PeopleIndex index(m_conn);
    QCOMPARE(finderRows(index, "smi").size(), size_t(4));
    // Has the index put everybody in order before the renames, so that they meet an order already
    // made.
    QCOMPARE(finderRows(index, "*").size(), size_t(10));
    // Renamed through the same connection: the copy takes the new name into its kept order.
    m_conn->db().exec("UPDATE Data SET FIRST_NAME = 'Bob' WHERE FIRST_NAME = 'Smitty'");
    m_conn->db().exec("UPDATE Data SET LAST_NAME = 'Aaron' WHERE LAST_NAME = 'Solo'");
    // The left side comes from a new index and the right side from the kept one, so both must
    // agree on the order after the renames.
    QCOMPARE(lines("*"), [&] {
        QStringList kept;
        for (const FinderRow& r : finderRows(index, "*"))
            kept << r.out;
        return kept;
    }());
    // Still one: the kept index took in both renames without reading the whole table again.
    // lines() does not add to this count, as it uses its own index.
    QCOMPARE(index.fullReads(), 1);
    {
        DataConnection other(m_path);
        other.db().exec("INSERT INTO Data (LAST_NAME) VALUES ('Smale')");
    }
    QStringList got;
    for (const FinderRow& r : finderRows(index, "sm"))
        got << r.out;
    // Brown is gone since Smitty became Bob, and Smale, added through the other connection, stands
    // between Jones and the Smiths.
    QCOMPARE(got, (QStringList{"Jones, Kim : Smiley Foods", "Smale,  : ", "Smith, anna : Able", "Smith, Anna : Acme"}));
}

QTEST_GUILESS_MAIN(TestFinderQuery)
#include "tst_finder_query.moc"
