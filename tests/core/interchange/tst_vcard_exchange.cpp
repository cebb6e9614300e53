// SPDX-License-Identifier: GPL-3.0-or-later
// The vCard file in and out of a data file: a round trip of 32,767 generated people with their referral links in
// both versions, a second import that updates, identities kept in table PersonUID, the keyword's people only,
// values too long, and a cancel that leaves the file as it was.
#include "core/app/dialogs.h"
#include "core/db/data_connection.h"
#include "core/db/data_error.h"
#include "core/db/person_statements.h"
#include "core/db/schema.h"
#include "core/interchange/exchange_store.h"
#include "core/interchange/import_outcome.h"
#include "core/interchange/person_uids.h"
#include "core/interchange/vcard/vcard_file.h"
#include "interchange_fixture.h"
#include "support/people_fixture.h"
#include "support/temp_data_file.h"

#include <SQLiteCpp/Database.h>

#include <map>

#include <QFile>
#include <QTemporaryDir>
#include <QTest>

namespace {
// Answers the yes/no questions in turn (then No) and keeps them, "title|prompt".
struct AnsweringDialogs : Dialogs {
    // Answers are used up from the front. Once the list is empty the reply is No, so a prompt the
    // test did not expect cannot hang it and still shows up in questions.
    std::vector<bool> answers;
    QStringList questions;
    bool yesNo(const QString& prompt, const QString& title) override {
        questions << title + '|' + prompt;
        if (answers.empty())
            return false;
        const bool a = answers.front();
        answers.erase(answers.begin());
        return a;
    }
    // Messages go into the same list as the questions, so a size check on questions also catches a
    // message that was not expected.
    void message(const QString& text, const QString& title) override { questions << title + '|' + text; }
    QString input(const QString&, const QString&, const QString&) override { return {}; }
    void beep() override {}
};

// The table name is pasted into the SQL as it stands, so pass only fixed names such as "Data" or
// "PersonUID".
int count(DataConnection& conn, const char* table) {
    return conn.db().execAndGet(std::string("SELECT count(*) FROM ") + table).getInt();
}

// Reads and stores in one step and drops read.problems. It asks for Refuse, not Cut, so the round
// trip cannot pass by agreeing to shortened values.
ExchangeStore::Result importVcf(DataConnection& conn, const QString& file) {
    VCardFile::Read read = VCardFile::readFile(file);
    ExchangeStore store(conn);
    return store.store(read.people, ExchangeStore::LongValues::Refuse);
}

// A file that cannot be opened gives empty bytes instead of an error; the caller notices because
// its search in them finds nothing.
QByteArray readAll(const QString& path) {
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}
} // namespace

// Only the large generated file is shared between tests, and just the round trip uses it. The
// other tests build a small data file of their own, so they do not depend on the order they run
// in.
class TestVCardExchange : public QObject {
    Q_OBJECT
    std::unique_ptr<TempDataFile> m_generated; // made once: the generator takes seconds
private slots:
    // Qt Test calls this slot before the tests, and runs a test once for each row that the slot of
    // the same name ending in _data supplies.
    void initTestCase();
    void roundTripKeepsEveryFieldAndLink_data();
    void roundTripKeepsEveryFieldAndLink();
    void secondImportUpdatesEditedCards();
    void identitiesAreStable();
    void manyIdentitiesAtOnce_data();
    void manyIdentitiesAtOnce();
    void keywordPeopleOnly();
    void longValuesCutOrRefused_data();
    void longValuesCutOrRefused();
    void cancelLeavesFileAsItWas();
};

// Generation, export and both imports are compared with this one number, so changing it moves all
// those expectations together. The least number of links follows too: 32767 / 4 gives 8191, and
// there must be more.
constexpr int kCount = 32767;

void TestVCardExchange::initTestCase() {
    m_generated = std::make_unique<TempDataFile>();
    // QVERIFY2 returns from the slot on failure, so nobody is generated into a file that did not
    // open, and Qt Test then skips the tests.
    QVERIFY2(m_generated->ok(), m_generated->error());
    storeGeneratedPeople(m_generated->conn(), kCount);
}

void TestVCardExchange::roundTripKeepsEveryFieldAndLink_data() {
    QTest::addColumn<int>("version");
    // The enum travels as an int, which QTest handles without a metatype declaration, and is cast
    // back where it is used.
    QTest::newRow("4.0") << int(VCardMapping::Version::V4);
    QTest::newRow("3.0") << int(VCardMapping::Version::V3);
}

void TestVCardExchange::roundTripKeepsEveryFieldAndLink() {
    QFETCH(int, version);
    TempDataFile& source = *m_generated;
    // The expected number of links is counted in the source itself. The lower bound after it keeps
    // the later comparison from passing on a file with hardly any links.
    const int links = source.conn().db().execAndGet("SELECT count(*) FROM Data WHERE REFERRED > 0").getInt();
    QVERIFY(links > kCount / 4);

    QTemporaryDir dir;
    const QString vcf = dir.filePath("people.vcf");
    QCOMPARE(VCardFile::writeFile(source.path(), "*", vcf, VCardMapping::Version(version)), kCount);
    // Must come after the export, because writing the cards is what gives people their identities,
    // and the map is keyed by them.
    const QMap<QString, QString> before = peopleByUid(source.conn());
    QCOMPARE(before.size(), kCount);
    // QMap keeps its keys sorted and '?' sorts before the 'u' of "urn:uuid:", so looking at the
    // first key is enough to cover them all.
    QVERIFY(!before.firstKey().startsWith('?')); // everybody got an identity on the way out

    TempDataFile target;
    QVERIFY2(target.ok(), target.error());
    const ExchangeStore::Result first = importVcf(target.conn(), vcf);
    QCOMPARE(first.added, kCount);
    QCOMPARE(first.linked, links);
    QCOMPARE(first.valuesToNotes, 0);
    QVERIFY(first.unmatched.isEmpty());
    const QMap<QString, QString> after = peopleByUid(target.conn());
    QCOMPARE(after.size(), before.size());
    // Compared person by person so that a failure prints the one that differs. The equal sizes
    // checked before rule out extra people in the target.
    for (auto it = before.begin(); it != before.end(); ++it)
        QVERIFY2(after.value(it.key()) == it.value(),
                 qPrintable(it.key() + "\n" + it.value() + "\n" + after.value(it.key())));

    // The same file again: everybody updated, nobody doubled, every link as it was.
    const ExchangeStore::Result second = importVcf(target.conn(), vcf);
    QCOMPARE(second.added, 0);
    QCOMPARE(second.updated, kCount);
    QCOMPARE(count(target.conn(), "Data"), kCount);
    QCOMPARE(count(target.conn(), "PersonUID"), kCount);
    QCOMPARE(peopleByUid(target.conn()), before);
}

void TestVCardExchange::secondImportUpdatesEditedCards() {
    TempDataFile file;
    QVERIFY2(file.ok(), file.error());
    const qint64 ann = addPerson(file.conn(), {{Col::FIRST_NAME, "Ann"}, {Col::LAST_NAME, "Lee"}});
    // Ann has to be added first: her row id is the value of Bob's REFERRED.
    const qint64 bob = addPerson(
        file.conn(), {{Col::FIRST_NAME, "Bob"}, {Col::LAST_NAME, "Ames"}, {Col::REFERRED, ann}, {Col::CITY, "Austin"}});
    QTemporaryDir dir;
    const QString vcf = dir.filePath("p.vcf");
    QCOMPARE(VCardFile::writeFile(file.path(), "*", vcf, VCardMapping::Version::V4), 2);
    // Another address book changed Bob's city and dropped the referral, as they do.
    QByteArray bytes = readAll(vcf);
    // The semicolons tie the match to a whole part of the address. Both names have six letters, so
    // the line keeps its length.
    bytes.replace(";Austin;", ";Boston;");
    const int related = bytes.indexOf("RELATED;");
    QVERIFY(related > 0);
    // Cuts from RELATED; up to REV:, which takes a folded second line along with the first. This
    // relies on the writer putting REV after RELATED. Only Bob has a referrer, so there is one
    // such property.
    bytes.remove(related, bytes.indexOf("REV:", related) - related);
    QFile out(vcf);
    QVERIFY(out.open(QIODevice::WriteOnly | QIODevice::Truncate));
    out.write(bytes);
    // Closing flushes the edited bytes to disk before the import opens the same path.
    out.close();

    const ExchangeStore::Result r = importVcf(file.conn(), vcf);
    QCOMPARE(r.added, 0);
    // Ann's card was not edited, yet she counts as updated: the number is of people matched, not
    // of people changed.
    QCOMPARE(r.updated, 2);
    QCOMPARE(count(file.conn(), "Data"), 2);
    PersonStatements people(file.conn());
    // Read by the row id from before the import, so this also shows that Bob kept his row.
    QCOMPARE(people.read(bob)->text(Col::CITY), QStringLiteral("Boston"));
    QCOMPARE((*people.read(bob))[Col::REFERRED].toLongLong(), ann); // the link is not cleared
}

void TestVCardExchange::identitiesAreStable() {
    TempDataFile file;
    QVERIFY2(file.ok(), file.error());
    addNumberedPeople(file.conn(), 20);
    QTemporaryDir dir;
    // The first export creates the identities and the second, in the other version, has to find
    // and reuse them.
    VCardFile::writeFile(file.path(), "*", dir.filePath("a.vcf"), VCardMapping::Version::V4);
    VCardFile::writeFile(file.path(), "*", dir.filePath("b.vcf"), VCardMapping::Version::V3);
    // Keeps the order of the cards, so comparing two of these lists checks the order of people as
    // well as their identities.
    auto uidsOf = [](const QString& path) {
        QStringList uids;
        for (const ExchangePerson& p : VCardFile::readFile(path).people)
            uids << p.uid;
        return uids;
    };
    const QStringList a = uidsOf(dir.filePath("a.vcf"));
    QCOMPARE(a.size(), 20);
    QCOMPARE(uidsOf(dir.filePath("b.vcf")), a);
    // A set drops duplicates, so a size of 20 means that no two people share an identity.
    QCOMPARE(QSet<QString>(a.begin(), a.end()).size(), 20);
    QCOMPARE(count(file.conn(), "PersonUID"), 20);
    // A person arriving without a UID gets one of its own.
    std::vector<ExchangePerson> incoming(1);
    incoming[0].set(Col::LAST_NAME, "Newman");
    ExchangeStore(file.conn()).store(incoming, ExchangeStore::LongValues::Cut);
    QCOMPARE(count(file.conn(), "PersonUID"), 21);
    // The table is plain SQL: the sqlite3 tool reads it as it is.
    QCOMPARE(file.conn().db().execAndGet("SELECT count(*) FROM PersonUID WHERE UID LIKE 'urn:uuid:%'").getInt(), 21);
}

void TestVCardExchange::keywordPeopleOnly() {
    TempDataFile file;
    QVERIFY2(file.ok(), file.error());
    addPerson(file.conn(), {{Col::LAST_NAME, "Acme"}, {Col::COMPANY, "Acme Inc."}});
    addPerson(file.conn(), {{Col::LAST_NAME, "Other"}});
    QTemporaryDir dir;
    // The keyword is in lower case and the stored name is not, so the match has to ignore case;
    // the second person must stay out of the file.
    QCOMPARE(VCardFile::writeFile(file.path(), "*acme*", dir.filePath("k.vcf"), VCardMapping::Version::V4), 1);
    QCOMPARE(VCardFile::readFile(dir.filePath("k.vcf")).people[0].text(Col::LAST_NAME), QStringLiteral("Acme"));
}

void TestVCardExchange::longValuesCutOrRefused_data() {
    QTest::addColumn<bool>("cut");
    QTest::newRow("cut") << true;
    QTest::newRow("refused") << false;
}

void TestVCardExchange::longValuesCutOrRefused() {
    QFETCH(bool, cut);
    TempDataFile file;
    QVERIFY2(file.ok(), file.error());
    // Only the first card has a value over its limit, the state with 5 characters where 2 are
    // kept. The second card is there to show what happens to a person with nothing wrong.
    VCardFile::Read read = VCardFile::readBytes("BEGIN:VCARD\r\nVERSION:4.0\r\nN:Lee;Ann;;;\r\nFN:Ann Lee\r\n"
                                                "ADR:;;1 Main;Austin;Texas;78701;\r\nEND:VCARD\r\n"
                                                "BEGIN:VCARD\r\nVERSION:4.0\r\nN:Ames;Bob;;;\r\nFN:Bob Ames\r\n"
                                                "END:VCARD\r\n");
    AnsweringDialogs dialogs;
    dialogs.answers = {cut};
    ExchangeStore store(file.conn());
    if (cut) {
        const ExchangeStore::Result r = ImportOutcome::store(store, read.people, dialogs);
        QCOMPARE(r.added, 2);
        QCOMPARE(r.cut, QStringList{"line 1 (Ann Lee)"});
        // Cutting keeps the start of the value: "Texas" becomes "Te".
        QCOMPARE(file.conn().db().execAndGet("SELECT STATE FROM Data WHERE LAST_NAME = 'Lee'").getString(),
                 std::string("Te"));
        QVERIFY(ImportOutcome::summary(r).contains("Values were cut at their limit for 1 people: line 1 (Ann Lee)."));
    } else {
        try {
            ImportOutcome::store(store, read.people, dialogs);
            QFAIL("a refused file was imported");
        } catch (const DataError& e) {
            QVERIFY2(e.message().contains("line 1 (Ann Lee) the state \"Texas\" is longer than the 2 characters"),
                     qPrintable(e.message()));
        }
        // The second person fits the limits and is not stored either: a refusal applies to the
        // whole file.
        QCOMPARE(count(file.conn(), "Data"), 0);
    }
    // One question covers the whole file, whichever answer is given.
    QCOMPARE(dialogs.questions.size(), 1);
    QVERIFY2(dialogs.questions[0].startsWith("Values too long|1 values of this file are longer than Zindo keeps (at "
                                             "line 1 (Ann Lee) the state has 5 characters, 2 are kept)."),
             qPrintable(dialogs.questions[0]));
}

void TestVCardExchange::cancelLeavesFileAsItWas() {
    TempDataFile file;
    QVERIFY2(file.ok(), file.error());
    const qint64 ann = addPerson(file.conn(), {{Col::FIRST_NAME, "Ann"}, {Col::LAST_NAME, "Lee"}});
    // These people name their referrer by name and carry no UID, so the link has to be found
    // through the name.
    std::vector<ExchangePerson> people(2000);
    for (int i = 0; i < 2000; ++i) {
        people[i].set(Col::LAST_NAME, QStringLiteral("P%1").arg(i));
        people[i].referrerName = "Ann Lee";
    }
    ExchangeStore store(file.conn());
    int calls = 0;
    // Returns true on calls 1 and 2 and false on call 3, which cancels. The import must therefore
    // report progress at least three times for this many people.
    store.progress = [&](double) { return ++calls < 3; };
    QVERIFY(store.store(people, ExchangeStore::LongValues::Cut).cancelled);
    // Only Ann, who was there before, remains: what was stored up to the cancel is taken back,
    // identities included.
    QCOMPARE(count(file.conn(), "Data"), 1);
    QCOMPARE(count(file.conn(), "PersonUID"), 0);
    // Without a cancel, each is linked to the one person of that name.
    store.progress = {};
    // The same store object is used again, so a cancelled run must leave nothing behind in it that
    // disturbs the next one.
    const ExchangeStore::Result r = store.store(people, ExchangeStore::LongValues::Cut);
    QCOMPARE(r.linked, 2000);
    QCOMPARE(file.conn().db().execAndGet("SELECT count(*) FROM Data WHERE REFERRED = " + std::to_string(ann)).getInt(),
             2000);
}

void TestVCardExchange::manyIdentitiesAtOnce_data() {
    QTest::addColumn<QStringList>("before"); // "id:uid", given one by one first
    QTest::addColumn<QStringList>("gives");  // "id:uid", in the order given
    QTest::newRow("a UID each") << QStringList{} << QStringList{"1:c", "2:a", "3:b"};
    // The first given, b, sorts after a, so taking the smallest UID instead of the first would
    // show.
    QTest::newRow("a person given two: the first is its own") << QStringList{} << QStringList{"1:b", "1:a", "2:c"};
    QTest::newRow("a UID given twice goes to the last") << QStringList{} << QStringList{"1:x", "2:x", "3:a"};
    // Person 5 starts with x and w, loses x to person 1 within the batch and is then given a, so
    // the batch has to take earlier identities into account.
    QTest::newRow("a UID known before moves") << QStringList{"5:x", "5:w"} << QStringList{"1:x", "2:y", "5:a"};
}

// Many UIDs given at once end as they would given one by one: each person's own, and who has each.
void TestVCardExchange::manyIdentitiesAtOnce() {
    QFETCH(QStringList, before);
    QFETCH(QStringList, gives);
    // Splits at the first colon only; a UID with colons of its own would come through whole.
    auto pairs = [](const QStringList& list) {
        std::vector<std::pair<qint64, QString>> out;
        for (const QString& g : list)
            out.emplace_back(g.section(':', 0, 0).toLongLong(), g.section(':', 1));
        return out;
    };
    // Two separate data files, so that neither way of giving can see what the other has stored.
    TempDataFile once, each;
    QVERIFY2(once.ok() && each.ok(), "no data file");
    PersonUids atOnce(once.conn()), oneByOne(each.conn());
    // Both files get the same starting state one by one; only the step under test differs.
    for (const auto& [id, uid] : pairs(before)) {
        atOnce.give(id, uid);
        oneByOne.give(id, uid);
    }
    atOnce.giveAll(pairs(gives));
    for (const auto& [id, uid] : pairs(gives))
        oneByOne.give(id, uid);
    QCOMPARE(atOnce.all(), oneByOne.all());
    // Copies into a map sorted by id, so the comparison does not hang on the order of the hash
    // table.
    auto ordered = [](const std::unordered_map<qint64, QString>& own) {
        return std::map<qint64, QString>(own.begin(), own.end());
    };
    QCOMPARE(ordered(atOnce.own()), ordered(oneByOne.own()));
}

// The class with Q_OBJECT is defined in this .cpp, so the generated moc code has to be included
// here, after it.
QTEST_GUILESS_MAIN(TestVCardExchange)
#include "tst_vcard_exchange.moc"
