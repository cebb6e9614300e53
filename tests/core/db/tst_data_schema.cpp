// SPDX-License-Identifier: GPL-3.0-or-later
// A new data file: its table, column sizes, indexes and saved queries, as the standard sqlite3 tool sees them
// and as the program uses them.
#include "core/db/data_connection.h"
#include "core/db/person_record.h"
#include "core/db/saved_query.h"
#include "core/db/schema.h"
#include "support/people_fixture.h"
#include "support/temp_data_file.h"

#include <SQLiteCpp/Database.h>
#include <SQLiteCpp/Statement.h>

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

// Checks a data file from two sides: raw SQL on m_conn shows what is stored, and addPerson and
// rowSourceKeys show how the program behaves on it. The slots share m_conn, m_path and m_file from
// the base class, and several count or list all of Data, so they need a file that starts with no
// people. A slot with a _data partner runs once per row of it, with the values coming in through
// QFETCH. Results are mostly compared as whole ordered lists, so a change of order fails as surely
// as a missing entry.
class TestDataSchema : public DataFileTest {
    Q_OBJECT
private slots:
    void newFileHasTheSchema();
    void standardToolReadsTheFile();
    void columnSizesEnforced_data();
    void columnSizesEnforced();
    void emptyStringsAccepted();
    void idsAssignedNeverReused();
    void sameLastNameTwice();
    void rowOrder();
    void referQuery();
    void zindoIT_data();
    void zindoIT();
    void zindoITPatternIsBound();
    void zindoITFollowsItsParameter();
};

void TestDataSchema::newFileHasTheSchema() {
    std::vector<int> progress;
    // The second file is made only to watch the progress calls; the schema checks below read the
    // file behind m_conn.
    createEmptyDataFile(QDir(m_file->folder()).filePath("second.mdb"), [&](int n) { progress.push_back(n); });
    // The callback must report exactly these three values in this order. The outer parentheses
    // keep the commas of the braced list from splitting the macro's arguments.
    QCOMPARE(progress, (std::vector<int>{25, 30, 35}));

    // cid is the position of a column in the table. The order matters beyond looks:
    // emptyStringsAccepted reads SELECT * by number and takes column i to be dataColumns()[i].
    SQLite::Statement cols(m_conn->db(), "SELECT name FROM pragma_table_info('Data') ORDER BY cid");
    QStringList names;
    while (cols.executeStep())
        names << QString::fromStdString(cols.getColumn(0).getString());
    QCOMPARE(names,
             (QStringList{"ID", "PREFIX", "FIRST_NAME", "LAST_NAME", "SUFFIX", "COMPANY", "ADDR", "CITY", "STATE",
                          "ZIP", "PHONE", "FAX_PHONE", "HOME_PHONE", "E_MAIL", "TITLE", "REFERRED", "NOTES"}));

    // Indexes SQLite makes by itself for a constraint have a null sql, so the filter leaves only
    // those created by a statement. Sorting by rowid lists them in the order they were created.
    SQLite::Statement idx(m_conn->db(), "SELECT name FROM sqlite_master WHERE type='index' AND tbl_name='Data' "
                                        "AND sql IS NOT NULL ORDER BY rowid");
    QStringList indexes;
    while (idx.executeStep())
        indexes << QString::fromStdString(idx.getColumn(0).getString());
    QCOMPARE(indexes,
             (QStringList{"PrimaryKey", "Company", "First_Name", "ID", "LAST_NAME", "PHONE", "CITY", "STATE", "ZIP"}));
    // seqno gives the order of columns inside the index: LAST_NAME first, then ID, so the index
    // can serve a sort by name with the ID deciding between equal names.
    SQLite::Statement pk(m_conn->db(), "SELECT name FROM pragma_index_info('PrimaryKey') ORDER BY seqno");
    QStringList pkCols;
    while (pk.executeStep())
        pkCols << QString::fromStdString(pk.getColumn(0).getString());
    QCOMPARE(pkCols, (QStringList{"LAST_NAME", "ID"}));
    QCOMPARE(
        m_conn->db().execAndGet("SELECT \"unique\" FROM pragma_index_list('Data') WHERE name='PrimaryKey'").getInt(),
        1);

    SQLite::Statement views(m_conn->db(), "SELECT name FROM sqlite_master WHERE type='view' ORDER BY name");
    QStringList viewNames;
    while (views.executeStep())
        viewNames << QString::fromStdString(views.getColumn(0).getString());
    QCOMPARE(viewNames, (QStringList{"REFER", "ZindoIT"}));
    QCOMPARE(m_conn->db().execAndGet("SELECT count(*) FROM Data").getInt(), 0);
    // Once the data file is open, nothing of the same name with ".new" added may be left beside
    // it.
    QVERIFY(!QFile::exists(m_path + ".new"));
}

void TestDataSchema::standardToolReadsTheFile() {
    // Our connection is closed first, so the tool works on the file alone. From here on m_conn is
    // null and must not be used in this slot.
    m_conn.reset();
    QProcess tool;
    tool.start("sqlite3", {m_path, ".schema"});
    QVERIFY(tool.waitForFinished(10000));
    if (tool.error() == QProcess::FailedToStart)
        QSKIP("the sqlite3 tool is not installed");
    const QString schema = QString::fromUtf8(tool.readAllStandardOutput());
    for (const char* part : {"CREATE TABLE Data", "CREATE UNIQUE INDEX PrimaryKey", "CREATE INDEX ZIP",
                             "CREATE VIEW REFER", "CREATE VIEW ZindoIT"})
        QVERIFY2(schema.contains(part), part);
    // The standard tool can write people too: nothing in the schema needs our connection.
    QProcess insert;
    // The tool adds a person with a last name only and reads it back through the view. The missing
    // first name and company come out as empty text, not as a null that swallows the whole name:
    // "Tool", a comma and space, nothing, two spaces, nothing.
    insert.start("sqlite3", {m_path, "INSERT INTO Data (LAST_NAME) VALUES ('Tool'); SELECT Name FROM REFER;"});
    QVERIFY(insert.waitForFinished(10000));
    QCOMPARE(insert.exitCode(), 0);
    QCOMPARE(QString::fromUtf8(insert.readAllStandardOutput()), QString("Tool,   \n"));
}

void TestDataSchema::columnSizesEnforced_data() {
    QTest::addColumn<int>("column");
    // A column whose size is zero gets no row, as there is no length to go beyond. The row carries
    // the index, which columnSizesEnforced turns back into a Col, so the values of Col must follow
    // the order of dataColumns().
    for (int i = 0; i < kColumnCount; ++i)
        if (dataColumns()[i].size > 0)
            QTest::newRow(dataColumns()[i].name) << i;
}

void TestDataSchema::columnSizesEnforced() {
    QFETCH(int, column);
    const ColumnInfo& c = dataColumns()[column];
    const Col col = static_cast<Col>(column);
    // Counted in characters, not bytes: a full field of accented letters fits.
    addPerson(*m_conn, {{col, QString(c.size, QChar(0xE9))}});
    // One character over the size must throw. The text accepted above is twice as long in UTF-8,
    // two bytes for each accented letter, so a limit counted in bytes would have refused it
    // already.
    QVERIFY_THROWS_EXCEPTION(std::exception, addPerson(*m_conn, {{col, QString(c.size + 1, QChar('x'))}}));
    // Only the full field is in the file; the refused one left no row.
    QCOMPARE(m_conn->db().execAndGet("SELECT count(*) FROM Data").getInt(), 1);
}

// Empty text and null are different values here, and each text column must keep the first without
// turning it into the second. REFERRED is left out of the list because it holds a number.
void TestDataSchema::emptyStringsAccepted() {
    const qint64 id = addPerson(*m_conn, {{Col::PREFIX, ""},
                                          {Col::FIRST_NAME, ""},
                                          {Col::LAST_NAME, ""},
                                          {Col::SUFFIX, ""},
                                          {Col::COMPANY, ""},
                                          {Col::ADDR, ""},
                                          {Col::CITY, ""},
                                          {Col::STATE, ""},
                                          {Col::ZIP, ""},
                                          {Col::PHONE, ""},
                                          {Col::FAX_PHONE, ""},
                                          {Col::HOME_PHONE, ""},
                                          {Col::E_MAIL, ""},
                                          {Col::TITLE, ""},
                                          {Col::NOTES, ""}});
    SQLite::Statement q(m_conn->db(), "SELECT * FROM Data WHERE ID = ?");
    // qint64 and int64_t can be different types of the same width, and without the cast the call
    // to bind may then be ambiguous.
    q.bind(1, static_cast<int64_t>(id));
    QVERIFY(q.executeStep());
    // Starts at 1 to pass over the ID, which the file assigned. REFERRED was never given, so it
    // alone must be null.
    for (int i = 1; i < kColumnCount; ++i) {
        if (i == static_cast<int>(Col::REFERRED))
            QVERIFY(q.getColumn(i).isNull());
        else
            QVERIFY2(!q.getColumn(i).isNull() && q.getColumn(i).getString().empty(), dataColumns()[i].name);
    }
    // A long note has no limit.
    addPerson(*m_conn, {{Col::NOTES, QString(100000, 'n')}});
}

void TestDataSchema::idsAssignedNeverReused() {
    const qint64 a = addPerson(*m_conn, {{Col::LAST_NAME, "A"}});
    const qint64 b = addPerson(*m_conn, {{Col::LAST_NAME, "B"}});
    QVERIFY(a > 0);
    QVERIFY(b > a);
    // With the table emptied, an ID taken from the highest row present would start over. The next
    // one must still be above b, so the file has to remember the highest ID it ever gave.
    m_conn->db().exec("DELETE FROM Data");
    const qint64 c = addPerson(*m_conn, {{Col::LAST_NAME, "C"}});
    QVERIFY(c > b);
    // IDs beyond 16 bits are ordinary.
    addPerson(*m_conn, {{Col::ID, 40000}, {Col::LAST_NAME, "D"}});
    // An ID given by hand moves the counter too: after 40000 the next person gets 40001.
    QVERIFY(addPerson(*m_conn, {{Col::LAST_NAME, "E"}}) == 40001);
}

// The unique index covers LAST_NAME together with ID, so equal names are allowed as long as the
// IDs differ.
void TestDataSchema::sameLastNameTwice() {
    addPerson(*m_conn, {{Col::LAST_NAME, "Smith"}, {Col::FIRST_NAME, "Ann"}});
    addPerson(*m_conn, {{Col::LAST_NAME, "Smith"}, {Col::FIRST_NAME, "Bob"}});
    QCOMPARE(m_conn->db().execAndGet("SELECT count(*) FROM Data WHERE LAST_NAME = 'Smith'").getInt(), 2);
}

// People sort by last name with null first, then empty text, then the names without regard to
// case. "brown" and "Brown" count as equal, so the lower ID goes first: b2 was added before b1. A
// plain byte comparison would put "Brown" ahead.
void TestDataSchema::rowOrder() {
    const qint64 b2 = addPerson(*m_conn, {{Col::LAST_NAME, "brown"}});
    const qint64 empty = addPerson(*m_conn, {{Col::LAST_NAME, ""}});
    const qint64 a = addPerson(*m_conn, {{Col::LAST_NAME, "Adams"}});
    const qint64 nul = addPerson(*m_conn, {{Col::FIRST_NAME, "no last name"}});
    const qint64 b1 = addPerson(*m_conn, {{Col::LAST_NAME, "Brown"}});
    QCOMPARE(rowSourceKeys(*m_conn, "DATA"), (std::vector<qint64>{nul, empty, a, b2, b1}));
}

void TestDataSchema::referQuery() {
    const qint64 id = addPerson(*m_conn, {{Col::LAST_NAME, "Lee"}, {Col::FIRST_NAME, "Ann"}, {Col::COMPANY, "Acme"}});
    addPerson(*m_conn, {{Col::LAST_NAME, "abel"}});
    // The query has no ORDER BY, so the order comes from the view itself. "abel" comes before
    // "Lee" although it was added later and "L" sorts before "a" by bytes.
    SQLite::Statement q(m_conn->db(), "SELECT ID, Name FROM REFER");
    QVERIFY(q.executeStep());
    QCOMPARE(QString::fromStdString(q.getColumn(1).getString()), QString("abel,   "));
    QVERIFY(q.executeStep());
    QCOMPARE(q.getColumn(0).getInt64(), id);
    QCOMPARE(QString::fromStdString(q.getColumn(1).getString()), QString("Lee, Ann  Acme"));
}

void TestDataSchema::zindoIT_data() {
    QTest::addColumn<QString>("pattern");
    QTest::addColumn<QStringList>("found"); // the LAST_NAME of each person found, in person order
    QTest::newRow("first name") << "*maple*" << QStringList{"P1"};
    // Each of these people has the word in a different place: P2 and P9 in the company, P3 city,
    // P4 ZIP, P5 title, P6 and P7 notes, P8 first name. P7 has it after a line break, so a star
    // must run across lines.
    QTest::newRow("word in many columns")
        << "*acme*" << QStringList{"Acme-last", "P2", "P3", "P4", "P5", "P6", "P7", "P8", "P9"};
    // The word stands only in columns of P9 that the search leaves out, so finding P9 would mean
    // one of them had been added to the query.
    QTest::newRow("never prefix suffix addr fax home email") << "*hidden*" << QStringList{};
    QTest::newRow("all") << "*" << QStringList{"", "Acme-last", "P1", "P2", "P3", "P4", "P5", "P6", "P7", "P8", "P9"};
    QTest::newRow("case ignored") << "*ACME*"
                                  << QStringList{"Acme-last", "P2", "P3", "P4", "P5", "P6", "P7", "P8", "P9"};
    // A pattern without stars must fit the whole field. "555-1234" does; the fax number of P9 is
    // not searched.
    QTest::newRow("digit class on phone") << "555-####" << QStringList{"P6"};
    QTest::newRow("state exact") << "tx" << QStringList{"P4"};
    QTest::newRow("no match") << "*zebra*" << QStringList{};
    // With no closing bracket the "[" is an ordinary character, so only the company "x[acme"
    // contains "[acme".
    QTest::newRow("unclosed bracket is literal") << "*[acme*" << QStringList{"P9"};
}

void TestDataSchema::zindoIT() {
    QFETCH(QString, pattern);
    QFETCH(QStringList, found);
    addPerson(*m_conn, {{Col::LAST_NAME, "P1"}, {Col::FIRST_NAME, "Maple"}});
    addPerson(*m_conn, {{Col::LAST_NAME, "P2"}, {Col::COMPANY, "Acme Tools"}});
    addPerson(*m_conn, {{Col::LAST_NAME, "P3"}, {Col::CITY, "Acmeville"}});
    addPerson(*m_conn, {{Col::LAST_NAME, "P4"}, {Col::STATE, "TX"}, {Col::ZIP, "acme1"}});
    addPerson(*m_conn, {{Col::LAST_NAME, "P5"}, {Col::TITLE, "Head of ACME"}});
    addPerson(*m_conn, {{Col::LAST_NAME, "P6"}, {Col::PHONE, "555-1234"}, {Col::NOTES, "met at acme fair"}});
    addPerson(*m_conn, {{Col::LAST_NAME, "P7"}, {Col::NOTES, "line one\nacme on line two"}});
    addPerson(*m_conn, {{Col::LAST_NAME, "P8"}, {Col::FIRST_NAME, "acme"}});
    addPerson(*m_conn, {{Col::LAST_NAME, "Acme-last"}});
    addPerson(*m_conn, {{Col::LAST_NAME, "P9"},
                        {Col::PREFIX, "hidden"},
                        {Col::SUFFIX, "hidden"},
                        {Col::ADDR, "hidden"},
                        {Col::FAX_PHONE, "hidden 555-9999"},
                        {Col::HOME_PHONE, "hidden"},
                        {Col::E_MAIL, "hidden"},
                        {Col::COMPANY, "x[acme"}});
    // The person with an empty last name is added last but must come first in the result for "*".
    addPerson(*m_conn, {{Col::LAST_NAME, ""}});
    // The pattern goes in as the parameter named f. The keys come back in person order, and the
    // loop below turns them into names without sorting, so the comparison checks the order as
    // well.
    const std::vector<qint64> keys = rowSourceKeys(*m_conn, RowSourceName::ZindoIT, {{"f", pattern}});
    QStringList names;
    for (qint64 id : keys) {
        SQLite::Statement q(m_conn->db(), "SELECT ifnull(LAST_NAME, '') FROM Data WHERE ID = ?");
        q.bind(1, static_cast<int64_t>(id));
        QVERIFY(q.executeStep());
        names << QString::fromStdString(q.getColumn(0).getString());
    }
    QCOMPARE(names, found);
}

void TestDataSchema::zindoITPatternIsBound() {
    addPerson(*m_conn, {{Col::LAST_NAME, "Lee"}});
    // Text that would change the query if it were pasted into it finds nobody and harms nothing.
    for (const QString& hostile : {QString("' OR 1=1 --"), QString("*'); DROP TABLE Data; --*"), QString("%")})
        QVERIFY(rowSourceKeys(*m_conn, RowSourceName::ZindoIT, {{"f", hostile}}).empty());
    QCOMPARE(m_conn->db().execAndGet("SELECT count(*) FROM Data").getInt(), 1);
    // The name of a table or view cannot be bound as a value in SQLite, so a name that is not a
    // known row source must end in DataError.
    QVERIFY_THROWS_EXCEPTION(DataError, rowSourceKeys(*m_conn, "Data; DROP TABLE Data"));
}

void TestDataSchema::zindoITFollowsItsParameter() {
    // One connection, one pattern after the other: each run sees its own pattern.
    const qint64 lee = addPerson(*m_conn, {{Col::LAST_NAME, "Lee"}});
    const qint64 kim = addPerson(*m_conn, {{Col::LAST_NAME, "Kim"}, {Col::CITY, "Ürümqi"}});
    QCOMPARE(rowSourceKeys(*m_conn, RowSourceName::ZindoIT, {{"f", "l*"}}), std::vector<qint64>{lee});
    QCOMPARE(rowSourceKeys(*m_conn, RowSourceName::ZindoIT, {{"f", "k*"}}), std::vector<qint64>{kim});
    // The text stored is "Ürümqi", so the match must fold the case of accented letters too.
    // SQLite's built-in LIKE folds only ASCII letters.
    QCOMPARE(rowSourceKeys(*m_conn, RowSourceName::ZindoIT, {{"f", "*ÜRÜM*"}}), std::vector<qint64>{kim});
    // Back to everyone, in name order: Kim before Lee, though Lee was added first.
    QCOMPARE(rowSourceKeys(*m_conn, RowSourceName::ZindoIT, {{"f", "*"}}), (std::vector<qint64>{kim, lee}));
}

QTEST_GUILESS_MAIN(TestDataSchema)
#include "tst_data_schema.moc"
