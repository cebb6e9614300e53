// SPDX-License-Identifier: GPL-3.0-or-later
// A data file meets an address book for the first time, on a real CardDAV server of the test's own (Radicale):
// the people both already hold (a phone's book) are joined rather than doubled, and a second roster is asked
// about before it is put together with the book's people.
#include "core/db/data_connection.h"
#include "core/db/person_statements.h"
#include "core/interchange/person_uids.h"
#include "core/sync/address_book_sync.h"
#include "core/sync/carddav_client.h"
#include "core/sync/conflict_decider.h"
#include "support/private_radicale.h"
#include "support/scripted_decider.h"
#include "support/scripted_dialogs.h"
#include "support/temp_data_file.h"

#include <SQLiteCpp/Database.h>
#include <SQLiteCpp/Statement.h>

#include <QTest>

#include <deque>

namespace {
// A person as "First|Last|Phone|E-mail|Title", the empty parts left null.
qint64 add(DataConnection& conn, const QString& person) {
    const QStringList parts = person.split('|');
    const Col cols[] = {Col::FIRST_NAME, Col::LAST_NAME, Col::PHONE, Col::E_MAIL, Col::TITLE};
    PersonRecord r;
    ColumnMask mask = 0;
    for (int i = 0; i < int(std::size(cols)) && i < parts.size(); ++i) {
        mask |= columnBit(cols[i]);
        if (!parts[i].isEmpty())
            r[cols[i]] = parts[i];
    }
    return PersonStatements(conn).insert(mask, r);
}

// The people of a file, "First Last phone e-mail title", sorted.
QStringList people(DataConnection& conn) {
    QStringList out;
    SQLite::Statement q(conn.db(), "SELECT FIRST_NAME, LAST_NAME, PHONE, E_MAIL, TITLE FROM Data");
    while (q.executeStep()) {
        QStringList line;
        for (int i = 0; i < 5; ++i)
            if (!q.getColumn(i).isNull())
                line << QString::fromUtf8(q.getColumn(i).getText(""));
        out << line.join(' ');
    }
    out.sort();
    return out;
}

const QString kPhoneUid = QStringLiteral("phone-1");
} // namespace

class TestBookMeeting : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void init();
    void samePeopleAreJoined_data();
    void samePeopleAreJoined();
    void secondRosterIsAskedFirst_data();
    void secondRosterIsAskedFirst();

private:
    SyncReport sync(TempDataFile& file, Dialogs* dialogs, ConflictDecider* decider = nullptr) {
        AddressBookSync s(file.conn(), {QUrl(m_book), m_server.user(), m_server.password()}, decider);
        s.setDialogs(dialogs);
        return s.run();
    }
    int cardsThere() {
        CardDavClient client(QUrl(m_book), m_server.user(), m_server.password());
        return int(client.everything().present.size());
    }
    PrivateRadicale m_server;
    QString m_book;
    std::unique_ptr<TempDataFile> m_a, m_b;
    int m_books = 0;
};

void TestBookMeeting::initTestCase() {
    if (const QString why = PrivateRadicale::missing(); !why.isEmpty())
        QSKIP(qPrintable(why));
    const QString why = m_server.start();
    QVERIFY2(why.isEmpty(), qPrintable(why));
}

void TestBookMeeting::init() {
    QString error;
    m_book = m_server.makeBook(QStringLiteral("meet%1").arg(++m_books), &error);
    QVERIFY2(!m_book.isEmpty(), qPrintable(error));
    m_a = std::make_unique<TempDataFile>();
    m_b = std::make_unique<TempDataFile>();
    QVERIFY2(m_a->ok() && m_b->ok(), "no data files");
}

void TestBookMeeting::samePeopleAreJoined_data() {
    QTest::addColumn<QStringList>("roster");
    QTest::addColumn<bool>("givenTheCardsUid"); // the first person holds the card's UID beside its own (an import
                                                // of the phone's export answered "Update")
    QTest::addColumn<QString>("card");          // the phone's card, between its UID and its end
    QTest::addColumn<QString>("secondCard");    // another card there (empty: none)
    QTest::addColumn<int>("choice");            // the answer to a conflict
    QTest::addColumn<QStringList>("asked");
    QTest::addColumn<QString>("summary");
    QTest::addColumn<QStringList>("after");
    QTest::addColumn<int>("cards"); // on the server, after

    const QString dana = "FN:Dana Doe\r\nN:Doe;Dana;;;\r\n";
    QTest::newRow("the same person") << QStringList{"Dana|Doe|555-0101|dana@x.org"} << false
                                     << dana + "TEL:555-0101\r\nEMAIL:dana@x.org\r\n"
                                     << QString() << 0 << QStringList{} << "0 sent, 0 received, 1 found on both sides"
                                     << QStringList{"Dana Doe 555-0101 dana@x.org"} << 1;
    QTest::newRow("each side lacks a field: merged")
        << QStringList{"Dana|Doe|555-0101||Broker"} << false << dana + "TEL:555-0101\r\nEMAIL:dana@x.org\r\n"
        << QString() << 0 << QStringList{} << "1 sent, 1 received, 1 found on both sides"
        << QStringList{"Dana Doe 555-0101 dana@x.org Broker"} << 1;
    QTest::newRow("a field set and different on both: asked")
        << QStringList{"Dana|Doe|555-0101||Agent"} << false << dana + "TEL:555-0101\r\nTITLE:Broker\r\n"
        << QString() << int(ConflictDecider::Choice::Theirs) << QStringList{"Dana Doe: Title Agent/Broker"}
        << "0 sent, 1 received, 1 found on both sides" << QStringList{"Dana Doe 555-0101 Broker"} << 1;
    QTest::newRow("asked, and left for later")
        << QStringList{"Dana|Doe|555-0101||Agent"} << false << dana + "TEL:555-0101\r\nTITLE:Broker\r\n"
        << QString() << int(ConflictDecider::Choice::Later) << QStringList{"Dana Doe: Title Agent/Broker"}
        << "0 sent, 0 received, 1 to decide" << QStringList{"Dana Doe 555-0101 Agent"} << 1;
    // Nothing in common the rules would see: the UID says it is her.
    QTest::newRow("one of the person's UIDs")
        << QStringList{"Eve|Early|555-0199"} << true << "FN:Eve Early\r\nN:Early;Eve;;;\r\nEMAIL:eve@x.org\r\n"
        << QString() << 0 << QStringList{} << "1 sent, 1 received, 1 found on both sides"
        << QStringList{"Eve Early 555-0199 eve@x.org"} << 1;
    QTest::newRow("two people match: not guessed")
        << QStringList{"Dana|Doe|555-0101", "Dana|Doe||dana@x.org"} << false
        << dana + "TEL:555-0101\r\nEMAIL:dana@x.org\r\n"
        << QString() << 0 << QStringList{} << "2 sent, 1 received"
        << QStringList{"Dana Doe 555-0101", "Dana Doe 555-0101 dana@x.org", "Dana Doe dana@x.org"} << 3;
    QTest::newRow("two cards match one person: not guessed")
        << QStringList{"Dana|Doe|555-0101|dana@x.org"} << false << dana + "TEL:555-0101\r\n"
        << dana + "EMAIL:dana@x.org\r\n"
        << 0 << QStringList{} << "1 sent, 2 received"
        << QStringList{"Dana Doe 555-0101", "Dana Doe 555-0101 dana@x.org", "Dana Doe dana@x.org"} << 3;
    QTest::newRow("the same name only: two people")
        << QStringList{"Dana|Doe|555-0101"} << false << dana + "TEL:555-0999\r\n"
        << QString() << 0 << QStringList{} << "1 sent, 1 received"
        << QStringList{"Dana Doe 555-0101", "Dana Doe 555-0999"} << 2;
}

// The first sync with a book that holds the same people (a phone's): each is joined to its card, nobody doubled
// on either side, fields decided as any sync decides them; the card keeps its UID, for the phone.
void TestBookMeeting::samePeopleAreJoined() {
    QFETCH(QStringList, roster);
    QFETCH(bool, givenTheCardsUid);
    QFETCH(QString, card);
    QFETCH(QString, secondCard);
    QFETCH(int, choice);
    QFETCH(QStringList, asked);
    QFETCH(QString, summary);
    QFETCH(QStringList, after);
    QFETCH(int, cards);
    qint64 first = 0;
    for (const QString& person : roster) {
        const qint64 id = add(m_a->conn(), person);
        first = first ? first : id;
    }
    PersonUids uids(m_a->conn());
    const QString own = uids.ensure(first);
    if (givenTheCardsUid)
        uids.give(first, kPhoneUid);
    CardDavClient client(QUrl(m_book), m_server.user(), m_server.password());
    const QString href = client.hrefFor("phone.vcf");
    auto put = [&](const QString& at, const QString& uid, const QString& body) {
        client.put(at, ("BEGIN:VCARD\r\nVERSION:3.0\r\nUID:" + uid + "\r\n" + body + "END:VCARD\r\n").toUtf8(), {});
    };
    put(href, kPhoneUid, card);
    if (!secondCard.isEmpty())
        put(client.hrefFor("phone2.vcf"), "phone-2", secondCard);

    ScriptedDialogs dialogs;
    dialogs.expectYesNo("has not been synced with the address book", true);
    ScriptedDecider decider;
    decider.answers.push_back({ConflictDecider::Choice(choice), false});
    const SyncReport r = sync(*m_a, &dialogs, &decider);
    QVERIFY2(r.ok(), qPrintable(r.error));
    QVERIFY2(dialogs.allDone(), qPrintable(dialogs.report()));
    QCOMPARE(decider.asked, asked);
    QCOMPARE(r.summary(), summary);
    QCOMPARE(people(m_a->conn()), after);
    QCOMPARE(cardsThere(), cards);
    if (summary.contains("found on both sides")) {
        // She is the card's person for good: her own identity stays hers, the card keeps its own.
        QCOMPARE(uids.personOf(kPhoneUid), std::optional<qint64>(first));
        QCOMPARE(uids.own().at(first), own);
        QVERIFY(client.multiget({href}).at(0).data.contains("UID:" + kPhoneUid.toUtf8()));
    }
    // Nothing moves at the next sync but what was left to decide, and another desk gets everyone once.
    ScriptedDialogs none;
    ScriptedDecider later;
    const SyncReport again = sync(*m_a, &none, &later);
    QCOMPARE(again.summary(), asked.isEmpty() || choice != int(ConflictDecider::Choice::Later)
                                  ? QStringLiteral("0 sent, 0 received")
                                  : QStringLiteral("0 sent, 0 received, 1 to decide"));
    QCOMPARE(later.asked.size(), choice == int(ConflictDecider::Choice::Later) ? asked.size() : 0);
    QCOMPARE(cardsThere(), cards);
    QVERIFY(sync(*m_b, &none).ok());
    QCOMPARE(people(m_b->conn()).size(), cards);
    QVERIFY2(none.allDone(), qPrintable(none.report()));
}

void TestBookMeeting::secondRosterIsAskedFirst_data() {
    QTest::addColumn<bool>("yes");
    QTest::addColumn<QString>("summary");
    QTest::addColumn<int>("peopleAfter");
    QTest::newRow("yes") << true << "1 sent, 2 received" << 3;
    QTest::newRow("no") << false << "0 sent, 0 received" << 1;
}

// Another data folder's roster, with the same settings: before its first sync with a book that holds cards, the
// user is asked; no leaves both as they were, and asks again at the next sync.
void TestBookMeeting::secondRosterIsAskedFirst() {
    QFETCH(bool, yes);
    QFETCH(QString, summary);
    QFETCH(int, peopleAfter);
    add(m_a->conn(), "Ann|Lee|555-0101");
    add(m_a->conn(), "Bob|Moe|555-0202");
    ScriptedDialogs none;
    QCOMPARE(sync(*m_a, &none).summary(), QStringLiteral("2 sent, 0 received")); // an empty book asks nothing
    add(m_b->conn(), "Cy|Nox|555-0303");

    ScriptedDialogs dialogs;
    dialogs.expectYesNo("has not been synced", yes);
    const SyncReport r = sync(*m_b, &dialogs);
    QVERIFY2(r.ok(), qPrintable(r.error));
    QVERIFY2(dialogs.allDone(), qPrintable(dialogs.report()));
    QCOMPARE(dialogs.shown,
             QStringList{"yesno|Address book server|This data file has not been synced with the address book " +
                         m_book + " yet.\r\rThe data file " + m_b->path() +
                         " holds 1 person; the address book holds 2 cards.\r\rYes: the people found on both sides "
                         "are joined into one, and the others are added on both sides.\rNo: this data file is not "
                         "synced until you choose Sync now again.\r\rSync this data file with the address book?"});
    QCOMPARE(r.declined, !yes);
    QCOMPARE(r.summary(), summary);
    QCOMPARE(m_b->people(), peopleAfter);
    QCOMPARE(cardsThere(), yes ? 3 : 2);
    QCOMPARE(m_b->conn().db().execAndGet("SELECT count(*) FROM SyncBook").getInt(), yes ? 1 : 0);
    // Without anyone to ask, the file is not put together with the book either.
    QCOMPARE(sync(*m_b, nullptr).declined, !yes);
    // The next sync asks again after a no; after a yes, never.
    ScriptedDialogs next;
    if (!yes)
        next.expectYesNo("has not been synced", false);
    QCOMPARE(sync(*m_b, &next).summary(), QStringLiteral("0 sent, 0 received"));
    QVERIFY2(next.allDone(), qPrintable(next.report()));
    QCOMPARE(sync(*m_a, &none).summary(),
             yes ? QStringLiteral("0 sent, 1 received") : QStringLiteral("0 sent, 0 received"));
    QVERIFY2(none.allDone(), qPrintable(none.report()));
}

QTEST_GUILESS_MAIN(TestBookMeeting)
#include "tst_book_meeting.moc"
