// SPDX-License-Identifier: GPL-3.0-or-later
// The keyword engine: the people it finds are exactly those the saved query ZindoIT delivers, in the same order,
// whatever the pattern; and its copy of the people follows every change to the file.
#include "core/db/data_connection.h"
#include "core/db/saved_query.h"
#include "core/records/row_set.h"
#include "core/search/keyword_query.h"
#include "core/search/people_index.h"
#include "support/people_fixture.h"
#include "support/temp_data_file.h"

#include <SQLiteCpp/Database.h>
#include <SQLiteCpp/Statement.h>

#include <QTest>

using Keys = std::vector<qint64>;

class TestKeywordEngine : public DataFileTest {
    Q_OBJECT
private slots:
    void sameAsTheSavedQuery_data();
    void sameAsTheSavedQuery();
    void everybodyInTheTablesOrder();
    void followsOwnWrites();
    void followsOtherConnections();
    void followsARolledBackWrite();
    void manyChangesAreReadAgain();
    void followsWritesOfATrigger_data();
    void followsWritesOfATrigger();

private:
    void fillMixed();
    Keys zindoIT(const QString& f) const { return rowSourceKeys(*m_conn, RowSourceName::ZindoIT, {{"f", f}}); }
};

// People whose texts test the folding, the columns, the nulls and the order: mixed letter case, accents, null and
// empty last names, a last name stored as a number by another tool, pattern characters and line breaks in the data.
void TestKeywordEngine::fillMixed() {
    using C = Col;
    addPerson(*m_conn, {{C::LAST_NAME, "Smith"}, {C::FIRST_NAME, "Anna"}, {C::COMPANY, "Acme"}});
    addPerson(*m_conn, {{C::LAST_NAME, "smith"}, {C::FIRST_NAME, "bob"}, {C::PHONE, "555-1234"}});
    addPerson(*m_conn, {{C::LAST_NAME, "SMITHERS"}, {C::CITY, "Springfield"}});
    addPerson(*m_conn, {{C::LAST_NAME, "Lasmith"}, {C::NOTES, "likes\r\ngolf [and] tennis"}});
    addPerson(*m_conn, {{C::LAST_NAME, "O'Brien"}, {C::TITLE, "Owner #1"}});
    addPerson(*m_conn, {{C::LAST_NAME, "Müller"}, {C::CITY, "Zürich"}, {C::STATE, "ZH"}});
    addPerson(*m_conn, {{C::LAST_NAME, "Ébert"}, {C::COMPANY, "Café Noir"}});
    addPerson(*m_conn, {{C::LAST_NAME, ""}, {C::COMPANY, "Smiley Foods"}});
    addPerson(*m_conn, {{C::COMPANY, "Nameless Inc."}, {C::ZIP, "12345"}});
    addPerson(*m_conn, {{C::E_MAIL, "only@mail.example"}});
    addPerson(*m_conn, {{C::LAST_NAME, "Zed"}, {C::FIRST_NAME, "Smitty"}, {C::NOTES, "50% off * star"}});
    addPerson(*m_conn, {{C::LAST_NAME, "zed"}, {C::FIRST_NAME, "Al"}, {C::ZIP, "90210"}});
    addPerson(*m_conn, {{C::LAST_NAME, "_under"}, {C::FIRST_NAME, "[bracket"}});
    // Another tool stored numbers in text columns.
    m_conn->db().exec("INSERT INTO Data (LAST_NAME, ZIP, PHONE) VALUES (4711, 2345, 5551234)");
    m_conn->db().exec("INSERT INTO Data (LAST_NAME, CITY) VALUES (12.5, 'Austin')");
    // Code page 1252 bytes where UTF-8 belongs, and a blob.
    m_conn->db().exec("INSERT INTO Data (LAST_NAME, CITY) VALUES (CAST(X'536D69E474' AS TEXT), X'4DFC6C6C6572')");
}

void TestKeywordEngine::sameAsTheSavedQuery_data() {
    QTest::addColumn<QString>("f");
    for (const char* f :
         {"*smi*",     "*Smith*",  "*SMITH*",      "*acme*",     "**",        "*",          "*zzqx*", "***smi***",
          "*o'brien*", "*ü*",      "*é*",          "*cafe*",     "*5551234*", "*555-1234*", "*#*",    "*?*",
          "*[a-c]*",   "*[!a-z]*", "*[*",          "*[bracket*", "*[[]*",     "*!*",        "*#1*",   "*50%*",
          "*_*",       "*a*e*",    "*golf [and]*", "*[and]*",    "*\r\n*",    "*2345*",     "*12.5*", "*471?*",
          "*sp?ing*",  "*zh*",     "*z-a]*",       "*[z-a]*",    "smith",     "smith*",     "*ed",    "*m?ller*",
          "*smi?t*"})
        QTest::newRow(f) << QString::fromUtf8(f);
}

void TestKeywordEngine::sameAsTheSavedQuery() {
    QFETCH(QString, f);
    fillMixed();
    PeopleIndex index(m_conn);
    QCOMPARE(keywordKeys(index, f), zindoIT(f));
}

// Null last names first, then numbers, then texts with letter case ignored, then ID: as table Data delivers them.
void TestKeywordEngine::everybodyInTheTablesOrder() {
    fillMixed();
    addPerson(*m_conn, {{Col::LAST_NAME, "SMITH"}});
    PeopleIndex index(m_conn);
    QCOMPARE(allPeopleKeys(index), rowSourceKeys(*m_conn, RowSourceName::Data));
}

void TestKeywordEngine::followsOwnWrites() {
    fillMixed();
    PeopleIndex index(m_conn);
    QCOMPARE(keywordKeys(index, "*smi*"), zindoIT("*smi*"));
    // Through a row set on the same connection: a rename, a new person and a removal.
    RowSet rs(m_conn, RowSourceName::Data);
    QVERIFY(rs.FindFirst(Col::LAST_NAME, "Zed"));
    rs.setField(Col::FIRST_NAME, "Al");
    rs.Update();
    rs.AddNew();
    rs.setField(Col::LAST_NAME, "Blacksmith");
    rs.Update();
    QVERIFY(rs.FindFirst(Col::LAST_NAME, "SMITHERS"));
    rs.Delete();
    // And through a plain statement on it.
    m_conn->db().exec("UPDATE Data SET NOTES = 'smiles' WHERE LAST_NAME = 'Müller'");
    for (const char* f : {"*smi*", "*al*", "**"})
        QCOMPARE(keywordKeys(index, f), zindoIT(f));
    QCOMPARE(index.fullReads(), 1);
}

void TestKeywordEngine::followsOtherConnections() {
    fillMixed();
    PeopleIndex index(m_conn);
    QCOMPARE(keywordKeys(index, "*smi*"), zindoIT("*smi*"));
    {
        DataConnection other(m_path);
        other.db().exec("UPDATE Data SET COMPANY = 'Smithy' WHERE LAST_NAME = 'Zed'");
        other.db().exec("DELETE FROM Data WHERE LAST_NAME = 'smith'");
    }
    QCOMPARE(keywordKeys(index, "*smi*"), zindoIT("*smi*"));
    QCOMPARE(index.fullReads(), 2);
    // Nothing changed since: no further reading.
    QCOMPARE(keywordKeys(index, "*zed*"), zindoIT("*zed*"));
    QCOMPARE(index.fullReads(), 2);
}

void TestKeywordEngine::followsARolledBackWrite() {
    fillMixed();
    PeopleIndex index(m_conn);
    QCOMPARE(keywordKeys(index, "*smi*"), zindoIT("*smi*"));
    m_conn->db().exec("BEGIN");
    m_conn->db().exec("UPDATE Data SET LAST_NAME = 'Jones' WHERE LAST_NAME = 'Smith'");
    m_conn->db().exec("ROLLBACK");
    QCOMPARE(keywordKeys(index, "*smi*"), zindoIT("*smi*"));
    QCOMPARE(keywordKeys(index, "*jones*"), Keys{});
}

void TestKeywordEngine::manyChangesAreReadAgain() {
    // Renaming everybody over and over makes the copy drop its old texts on the way; the answers stay exact.
    addNumberedPeople(*m_conn, 200);
    PeopleIndex index(m_conn);
    for (int round = 0; round < 4; ++round) {
        SQLite::Statement q(m_conn->db(), "UPDATE Data SET LAST_NAME = ?1 || ID WHERE ID % 3 = ?2");
        q.bind(1, round % 2 ? "Zeta" : "Alpha");
        q.bind(2, round % 3);
        q.exec();
        for (const char* f : {"*alpha*", "*zeta1*", "*last1*", "**"})
            QCOMPARE(keywordKeys(index, f), zindoIT(f));
    }
    QCOMPARE(index.fullReads(), 1);
}

void TestKeywordEngine::followsWritesOfATrigger_data() {
    QTest::addColumn<QString>("trigger");
    QTest::addColumn<QString>("write");
    QTest::newRow("a trigger that changes another person")
        << "CREATE TRIGGER t AFTER UPDATE OF TITLE ON Data BEGIN "
           "UPDATE Data SET NOTES = 'smirk' WHERE LAST_NAME = 'Zed'; END"
        << "UPDATE Data SET TITLE = 'Boss' WHERE LAST_NAME = 'Smith'";
    QTest::newRow("a trigger that removes people")
        << "CREATE TRIGGER t AFTER INSERT ON Data BEGIN DELETE FROM Data WHERE LAST_NAME LIKE 'smith%'; END"
        << "INSERT INTO Data (LAST_NAME) VALUES ('Newman')";
    QTest::newRow("a trigger that adds a person")
        << "CREATE TRIGGER t AFTER DELETE ON Data BEGIN INSERT INTO Data (LAST_NAME) VALUES ('Smithson'); END"
        << "DELETE FROM Data WHERE LAST_NAME = 'Zed'";
    QTest::newRow("the whole table emptied") << QString() << "DELETE FROM Data";
    QTest::newRow("a person replaced") << QString()
                                       << "INSERT OR REPLACE INTO Data (ID, LAST_NAME) "
                                          "SELECT ID, 'Jones' FROM Data WHERE LAST_NAME = 'Smith'";
}

// Another tool may have left triggers in the file; what they write through this connection is taken in too.
void TestKeywordEngine::followsWritesOfATrigger() {
    QFETCH(QString, trigger);
    QFETCH(QString, write);
    fillMixed();
    if (!trigger.isEmpty())
        m_conn->db().exec(trigger.toStdString());
    PeopleIndex index(m_conn);
    QCOMPARE(keywordKeys(index, "*smi*"), zindoIT("*smi*"));
    m_conn->db().exec(write.toStdString());
    for (const char* f : {"*smi*", "*jones*", "*newman*", "**"})
        QCOMPARE(keywordKeys(index, f), zindoIT(f));
}

QTEST_GUILESS_MAIN(TestKeywordEngine)
#include "tst_keyword_engine.moc"
