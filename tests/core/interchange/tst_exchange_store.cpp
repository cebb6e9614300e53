// SPDX-License-Identifier: GPL-3.0-or-later
// The storing of people from another address book or a spreadsheet, whatever the file: a person the file holds
// twice is asked about as a duplicate of the first, in a vCard file and in a spreadsheet alike; a referrer by UID
// is whoever has that UID once everybody is stored; people of one file that give one UID are each kept; a NUL in a
// file is nothing; the people added take the IDs the file would give them, dated, linked to people before and after
// them; a person the file gives nothing but a UID for is found again; and a person the file refuses is named.
#include "core/db/data_connection.h"
#include "core/db/person_statements.h"
#include "core/interchange/exchange_store.h"
#include "core/interchange/import_outcome.h"
#include "core/interchange/person_uids.h"
#include "core/interchange/table/column_mapping.h"
#include "core/interchange/table/table_file.h"
#include "core/interchange/vcard/vcard_file.h"
#include "support/people_fixture.h"
#include "support/temp_data_file.h"

#include <SQLiteCpp/Database.h>

#include <QTest>

namespace {
struct Someone {
    const char *first, *last, *city, *mail, *uid;
};
// Ann Lee, Bob Ames, Ann Lee again (her e-mail in other letters, another city), and another Ann Lee (another
// e-mail: another person).
constexpr Someone kFile[] = {{"Ann", "Lee", "Austin", "ann@example.com", "urn:uuid:a1"},
                             {"Bob", "Ames", "", "bob@example.com", "urn:uuid:b1"},
                             {" ann", "LEE ", "Boston", "ANN@example.com", "urn:uuid:a2"},
                             {"Ann", "Lee", "Chicago", "other@example.com", "urn:uuid:a3"}};

std::vector<ExchangePerson> fromVCards() {
    QByteArray bytes;
    for (const Someone& s : kFile)
        bytes += QByteArray("BEGIN:VCARD\r\nVERSION:4.0\r\nN:") + s.last + ';' + s.first + ";;;\r\nFN:" + s.first +
                 ' ' + s.last + "\r\nADR;TYPE=work:;;;" + s.city + ";;;\r\nEMAIL:" + s.mail + "\r\nUID:" + s.uid +
                 "\r\nEND:VCARD\r\n";
    return VCardFile::readBytes(bytes).people;
}

// The bytes of a literal, NULs and all.
template <size_t N> QByteArray bytesOf(const char (&text)[N]) {
    return QByteArray(text, qsizetype(N - 1));
}

std::vector<ExchangePerson> fromSpreadsheet(const QByteArray& bytes) {
    const TableFile::Source source = TableFile::Source::of(bytes);
    return ColumnMapping::people(source.records(), source.header(), ColumnMapping::guess(source.header()));
}

std::vector<ExchangePerson> fromSpreadsheet() {
    QByteArray bytes = "First Name,Last Name,City,E-mail Address\r\n";
    for (const Someone& s : kFile)
        bytes += QByteArray(s.first) + ',' + s.last + ',' + s.city + ',' + s.mail + "\r\n";
    return fromSpreadsheet(bytes);
}

std::vector<ExchangePerson> fromFile(bool vcard, const QByteArray& bytes) {
    return vcard ? VCardFile::readBytes(bytes).people : fromSpreadsheet(bytes);
}

// Every person as "first|last|telephone|e-mail|notes|referrer's last name", in ID order.
QStringList everybody(DataConnection& conn) {
    QStringList out;
    SQLite::Statement q(conn.db(), "SELECT p.FIRST_NAME, p.LAST_NAME, p.PHONE, p.E_MAIL, p.NOTES, r.LAST_NAME FROM "
                                   "Data p LEFT JOIN Data r ON r.ID = p.REFERRED ORDER BY p.ID");
    while (q.executeStep()) {
        QStringList fields;
        for (int i = 0; i < 6; ++i) {
            const SQLite::Column c = q.getColumn(i);
            const char* text = c.getText("");
            fields << QString::fromUtf8(text, c.getBytes());
        }
        out << fields.join('|');
    }
    return out;
}
} // namespace

class TestExchangeStore : public QObject {
    Q_OBJECT
private slots:
    void twiceInTheFile_data();
    void twiceInTheFile();
    void referrerByUidAsFinallyStored();
    void oneUidTwiceInTheFile_data();
    void oneUidTwiceInTheFile();
    void nulIsNothing_data();
    void nulIsNothing();
    void addedTakeTheNextIds_data();
    void addedTakeTheNextIds();
    void identityAloneFoundAgain();
    void refusedPersonNamed();
};

void TestExchangeStore::twiceInTheFile_data() {
    QTest::addColumn<bool>("vcard");
    QTest::addColumn<int>("answer");
    QTest::addColumn<int>("people");
    QTest::addColumn<QString>("city"); // the first Ann Lee's, after the import
    for (const bool vcard : {true, false}) {
        const char* kind = vcard ? "vCard" : "spreadsheet";
        QTest::addRow("%s, skip", kind) << vcard << int(ExchangeStore::Answer::Skip) << 3 << "Austin";
        QTest::addRow("%s, update", kind) << vcard << int(ExchangeStore::Answer::Update) << 3 << "Boston";
        QTest::addRow("%s, keep both", kind) << vcard << int(ExchangeStore::Answer::KeepBoth) << 4 << "Austin";
    }
}

void TestExchangeStore::twiceInTheFile() {
    QFETCH(bool, vcard);
    QFETCH(int, answer);
    QFETCH(int, people);
    QFETCH(QString, city);
    TempDataFile file;
    QVERIFY2(file.ok(), file.error());
    std::vector<ExchangePerson> list = vcard ? fromVCards() : fromSpreadsheet();
    QCOMPARE(list.size(), std::size(kFile));
    const int secondAnn = list[2].line;
    ExchangeStore store(file.conn());
    QStringList asked;
    store.askDuplicate = [&](const ExchangePerson& in, const PersonRecord& there) {
        asked << QStringLiteral("line %1 / %2").arg(in.line).arg(there.text(Col::CITY));
        return ExchangeStore::Answer(answer);
    };
    const ExchangeStore::Result r = store.store(list, ExchangeStore::LongValues::Refuse);
    // The second Ann Lee is asked about, beside the first as the file gave her; the other Ann Lee is nobody's double.
    QCOMPARE(asked, QStringList{QStringLiteral("line %1 / Austin").arg(secondAnn)});
    QCOMPARE(file.people(), people);
    QCOMPARE(r.skipped, answer == int(ExchangeStore::Answer::Skip) ? 1 : 0);
    QCOMPARE(r.updated, answer == int(ExchangeStore::Answer::Update) ? 1 : 0);
    const qint64 first = file.conn().db().execAndGet("SELECT min(ID) FROM Data").getInt64();
    QCOMPARE(PersonStatements(file.conn()).read(first)->text(Col::CITY), city);
}

// A referrer named by UID links to whoever has that UID once everybody is stored: here the one a later card brings,
// not the one in Zindo an earlier card with the same UID was skipped for.
void TestExchangeStore::referrerByUidAsFinallyStored() {
    TempDataFile file;
    QVERIFY2(file.ok(), file.error());
    addPerson(file.conn(), {{Col::FIRST_NAME, "Ann"}, {Col::LAST_NAME, "Lee"}, {Col::E_MAIL, "ann@example.com"}});
    auto card = [](const char* last, const char* mail, const char* uid, const char* referrer) {
        QByteArray c = QByteArray("BEGIN:VCARD\r\nVERSION:4.0\r\nN:") + last + ";Al;;;\r\nEMAIL:" + mail + "\r\n";
        if (*uid)
            c += QByteArray("UID:") + uid + "\r\n";
        if (*referrer)
            c += QByteArray("RELATED;TYPE=x-zindo-referred-by:") + referrer + "\r\n";
        return c + "END:VCARD\r\n";
    };
    QByteArray bytes =
        "BEGIN:VCARD\r\nVERSION:4.0\r\nN:Lee;Ann;;;\r\nEMAIL:ann@example.com\r\nUID:urn:x\r\nEND:VCARD\r\n";
    bytes += card("Bell", "cy@example.com", "", "urn:x");
    bytes += card("Ames", "bob@example.com", "urn:x", "");
    bytes += card("Cole", "di@example.com", "", "urn:x");
    std::vector<ExchangePerson> list = VCardFile::readBytes(bytes).people;
    ExchangeStore store(file.conn());
    store.askDuplicate = [](const ExchangePerson&, const PersonRecord&) { return ExchangeStore::Answer::Skip; };
    const ExchangeStore::Result r = store.store(list, ExchangeStore::LongValues::Refuse);
    QCOMPARE(r.skipped, 1);
    QCOMPARE(r.linked, 2);
    QCOMPARE(file.conn()
                 .db()
                 .execAndGet("SELECT group_concat(link, ' ') FROM (SELECT p.LAST_NAME || '<' || r.LAST_NAME AS link "
                             "FROM Data p JOIN Data r ON r.ID = p.REFERRED ORDER BY p.ID)")
                 .getString(),
             std::string("Bell<Ames Cole<Ames"));
}

void TestExchangeStore::oneUidTwiceInTheFile_data() {
    QTest::addColumn<bool>("vcard");
    QTest::addColumn<QByteArray>("file");
    QTest::addColumn<QString>("shared");
    auto card = [](const char* uid, const char* name, const QByteArray& more) {
        return QByteArray("BEGIN:VCARD\r\nVERSION:4.0\r\nUID:") + uid + "\r\nFN:" + name + "\r\nN:" + name +
               ";;;;\r\n" + more + "END:VCARD\r\n";
    };
    QTest::newRow("vCard") << true
                           << card("u1", "Alpha", "TEL;TYPE=work:111\r\n") + card("u1", "Beta", "EMAIL:b@x.org\r\n") +
                                  card("u2", "Gamma", "RELATED;TYPE=x-zindo-referred-by:u1\r\n")
                           << "u1 (lines 1, 8)";
    QTest::newRow("spreadsheet") << false
                                 << QByteArray("Last Name,Business Phone,E-mail Address,UID,Referred by UID\r\n"
                                               "Alpha,111,,u1,\r\nBeta,,b@x.org,u1,\r\nGamma,,,u2,u1\r\n")
                                 << "u1 (lines 2, 3)";
}

// Two people of one file that give the same UID are two people, each updated by a second import of the file; the
// last keeps the UID and the links by it, and the user is told.
void TestExchangeStore::oneUidTwiceInTheFile() {
    QFETCH(bool, vcard);
    QFETCH(QByteArray, file);
    QFETCH(QString, shared);
    TempDataFile data;
    QVERIFY2(data.ok(), data.error());
    const QStringList expected{"|Alpha|111|||", "|Beta||b@x.org||", "|Gamma||||Beta"};
    for (int round = 0; round < 2; ++round) {
        std::vector<ExchangePerson> people = fromFile(vcard, file);
        ExchangeStore store(data.conn());
        const ExchangeStore::Result r = store.store(people, ExchangeStore::LongValues::Refuse);
        QCOMPARE(r.added, round == 0 ? 3 : 0);
        QCOMPARE(r.updated, round == 0 ? 0 : 3);
        QCOMPARE(r.sharedUids, QStringList{shared});
        QVERIFY2(ImportOutcome::summary(r).contains(
                     "2 people of the file gave a UID another of them gave too; each was kept as a person of its "
                     "own: " +
                     shared + "."),
                 qPrintable(ImportOutcome::summary(r)));
        QCOMPARE(everybody(data.conn()), expected);
    }
    // The second has the UID the file gave; the first one of its own.
    const std::unordered_map<qint64, QString> own = PersonUids(data.conn()).own();
    QVERIFY(own.at(1).startsWith("urn:uuid:"));
    QCOMPARE(own.at(2), QString("u1"));
}

void TestExchangeStore::nulIsNothing_data() {
    QTest::addColumn<bool>("vcard");
    QTest::addColumn<QByteArray>("file");
    QTest::addColumn<QString>("person");
    QTest::addColumn<QString>("uid");
    QTest::newRow("vCard") << true
                           << bytesOf("BEGIN:VCARD\r\nVERSION:4.0\r\nUID:n\0ul\r\nFN:Nu\0ll\r\nN:Nu\0ll;;;;\r\n"
                                      "NOTE;ENCODING=QUOTED-PRINTABLE:a=00b\0c\r\nEND:VCARD\r\n\0")
                           << "|Null|||abc|"
                           << "nul";
    // The NUL after the last line is no person.
    QTest::newRow("spreadsheet") << false << bytesOf("First Name,Last Name,Notes,UID\r\nN\0U,L\0L,a\0b,n\0ul\r\n\0")
                                 << "NU|LL|||ab|"
                                 << "nul";
}

// A NUL byte in a file is nothing: no value holds one, and a second import of the file updates its person.
void TestExchangeStore::nulIsNothing() {
    QFETCH(bool, vcard);
    QFETCH(QByteArray, file);
    QFETCH(QString, person);
    QFETCH(QString, uid);
    TempDataFile data;
    QVERIFY2(data.ok(), data.error());
    for (int round = 0; round < 2; ++round) {
        std::vector<ExchangePerson> people = fromFile(vcard, file);
        QCOMPARE(people.size(), size_t(1));
        ExchangeStore store(data.conn());
        const ExchangeStore::Result r = store.store(people, ExchangeStore::LongValues::Refuse);
        QCOMPARE(r.added + r.updated, 1);
        QCOMPARE(everybody(data.conn()), QStringList{person});
    }
    QCOMPARE(
        data.conn().db().execAndGet("SELECT count(*) FROM PersonUID WHERE UID = '" + uid.toStdString() + "'").getInt(),
        1);
    // A UID with a NUL in it that another program wrote into the table still names its person.
    data.conn().db().exec("UPDATE PersonUID SET UID = CAST(X'6E00756C' AS TEXT)");
    ExchangePerson again;
    again.set(Col::LAST_NAME, QStringLiteral("Again"));
    again.uid = QString::fromUtf8("n\0ul", 4);
    std::vector<ExchangePerson> people{again};
    const ExchangeStore::Result r = ExchangeStore(data.conn()).store(people, ExchangeStore::LongValues::Refuse);
    QCOMPARE(r.updated, 1);
    QCOMPARE(data.people(), 1);
}

void TestExchangeStore::addedTakeTheNextIds_data() {
    QTest::addColumn<bool>("vcard");
    QTest::addColumn<QByteArray>("file");
    auto card = [](const char* uid, const char* name, const char* referrer) {
        QByteArray c =
            QByteArray("BEGIN:VCARD\r\nVERSION:4.0\r\nUID:") + uid + "\r\nFN:" + name + "\r\nN:" + name + ";Al;;;\r\n";
        if (*referrer)
            c += QByteArray("RELATED;TYPE=x-zindo-referred-by:") + referrer + "\r\n";
        return c + "END:VCARD\r\n";
    };
    // Bell is referred by Cole, who comes after her; Cole by Kept, who is there already; Dunn by Bell.
    QTest::newRow("vCard") << true
                           << card("u-bell", "Bell", "u-cole") + card("u-cole", "Cole", "u-kept") +
                                  card("u-dunn", "Dunn", "u-bell");
    QTest::newRow("spreadsheet") << false
                                 << QByteArray("First Name,Last Name,UID,Referred by UID\r\n"
                                               "Al,Bell,u-bell,u-cole\r\nAl,Cole,u-cole,u-kept\r\n"
                                               "Al,Dunn,u-dunn,u-bell\r\n");
}

// The people added take the IDs the file would have given them one by one: after every ID it ever gave, also that of
// a person removed since; a later person gets the ID after theirs. Each is dated, and linked to its referrer before
// or after it in the file, or there already.
void TestExchangeStore::addedTakeTheNextIds() {
    QFETCH(bool, vcard);
    QFETCH(QByteArray, file);
    TempDataFile data;
    QVERIFY2(data.ok(), data.error());
    const qint64 kept = addPerson(data.conn(), {{Col::LAST_NAME, "Kept"}});
    PersonUids(data.conn()).give(kept, "u-kept");
    PersonStatements(data.conn()).remove(addPerson(data.conn(), {{Col::LAST_NAME, "Gone"}}));
    std::vector<ExchangePerson> people = fromFile(vcard, file);
    const ExchangeStore::Result r = ExchangeStore(data.conn()).store(people, ExchangeStore::LongValues::Refuse);
    QCOMPARE(r.added, 3);
    QCOMPARE(r.linked, 3);
    SQLite::Database& db = data.conn().db();
    QCOMPARE(db.execAndGet("SELECT group_concat(p.ID || ':' || p.LAST_NAME || '<' || coalesce(r.LAST_NAME, ''), ' ') "
                           "FROM (SELECT * FROM Data ORDER BY ID) p LEFT JOIN Data r ON r.ID = p.REFERRED")
                 .getString(),
             std::string("1:Kept< 3:Bell<Cole 4:Cole<Kept 5:Dunn<Bell"));
    QCOMPARE(db.execAndGet("SELECT seq FROM sqlite_sequence WHERE name = 'Data'").getInt64(), 5);
    QCOMPARE(db.execAndGet("SELECT count(*) FROM PersonDates WHERE ID IN (3, 4, 5) AND ADDED IS NOT NULL AND "
                           "CHANGED = ADDED")
                 .getInt(),
             3);
    QCOMPARE(PersonUids(data.conn()).personOf("u-dunn"), std::optional<qint64>(5));
    QCOMPARE(addPerson(data.conn(), {{Col::LAST_NAME, "Next"}}), 6);
}

// A person the file gives nothing for but a UID is found again by a second import, which has nothing to change.
void TestExchangeStore::identityAloneFoundAgain() {
    TempDataFile data;
    QVERIFY2(data.ok(), data.error());
    for (int round = 0; round < 2; ++round) {
        std::vector<ExchangePerson> people = fromSpreadsheet("UID\r\nu-only\r\n");
        QCOMPARE(people.size(), size_t(1));
        ExchangeStore::Result r;
        try {
            r = ExchangeStore(data.conn()).store(people, ExchangeStore::LongValues::Refuse);
        } catch (const DataError& e) {
            QFAIL(qPrintable(e.message()));
        }
        QCOMPARE(r.added, round == 0 ? 1 : 0);
        QCOMPARE(r.updated, round == 0 ? 0 : 1);
        QCOMPARE(data.people(), 1);
    }
}

// A person the file refuses (here by a trigger a user added with another tool), among many added together: the
// message names that person's line, and nothing is stored.
void TestExchangeStore::refusedPersonNamed() {
    TempDataFile data;
    QVERIFY2(data.ok(), data.error());
    addPerson(data.conn(), {{Col::LAST_NAME, "Kept"}});
    data.conn().db().exec("CREATE TRIGGER refuse BEFORE INSERT ON Data WHEN NEW.LAST_NAME = 'Refused' BEGIN "
                          "SELECT RAISE(ABORT, 'not this one'); END");
    QByteArray bytes = "First Name,Last Name\r\n";
    for (int i = 0; i < 700; ++i)
        bytes += "Al," + (i == 400 ? QByteArray("Refused") : "P" + QByteArray::number(i)) + "\r\n";
    std::vector<ExchangePerson> people = fromSpreadsheet(bytes);
    QCOMPARE(people.size(), size_t(700));
    QString message;
    try {
        ExchangeStore(data.conn()).store(people, ExchangeStore::LongValues::Refuse);
    } catch (const DataError& e) {
        message = e.message();
    }
    QVERIFY2(message.contains("the person at line 402 (Al Refused) could not be stored"), qPrintable(message));
    QVERIFY2(message.contains("not this one"), qPrintable(message));
    QCOMPARE(data.people(), 1);
    QCOMPARE(data.conn().db().execAndGet("SELECT count(*) FROM PersonUID").getInt(), 0);
}

QTEST_GUILESS_MAIN(TestExchangeStore)
#include "tst_exchange_store.moc"
