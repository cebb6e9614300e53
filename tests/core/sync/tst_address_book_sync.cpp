// SPDX-License-Identifier: GPL-3.0-or-later
// Two data files kept in step through a real CardDAV server of the test's own (Radicale): adds, merges,
// conflicts, removals and referral links travel; a wrong password, a server that is down and a kill half-way.
#include "core/data_file/backups/backup_restore.h"
#include "core/data_file/data_file_preparation.h"
#include "core/data_file/files/data_file_lock.h"
#include "core/db/data_connection.h"
#include "core/db/person_statements.h"
#include "core/interchange/person_uids.h"
#include "core/interchange/vcard/vcard_mapping.h"
#include "core/interchange/vcard/vcard_reader.h"
#include "core/interchange/vcard/vcard_writer.h"
#include "core/removed/removed_people.h"
#include "core/sync/address_book_sync.h"
#include "core/sync/carddav_client.h"
#include "core/sync/conflict_decider.h"
#include "support/private_radicale.h"
#include "support/scripted_book.h"
#include "support/scripted_decider.h"
#include "support/scripted_dialogs.h"
#include "support/temp_data_file.h"

#include "data_file_fixtures.h"
#include "start_up_fixtures.h"

#include <SQLiteCpp/Database.h>
#include <SQLiteCpp/Statement.h>

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

#include <deque>

Q_DECLARE_METATYPE(ScriptedBook::Cut)

namespace {
qint64 add(DataConnection& conn, const QString& first, const QString& last, const QString& phone = {},
           std::optional<qint64> referred = std::nullopt) {
    PersonStatements p(conn);
    PersonRecord r;
    r[Col::FIRST_NAME] = first;
    r[Col::LAST_NAME] = last;
    if (!phone.isEmpty())
        r[Col::PHONE] = phone;
    ColumnMask m = columnBit(Col::FIRST_NAME) | columnBit(Col::LAST_NAME) | columnBit(Col::PHONE);
    if (referred) {
        r[Col::REFERRED] = static_cast<qlonglong>(*referred);
        m |= columnBit(Col::REFERRED);
    }
    return p.insert(m, r);
}

void set(DataConnection& conn, qint64 id, Col c, const QString& value) {
    PersonStatements p(conn);
    PersonRecord r;
    r[c] = value;
    QVERIFY(p.update(id, columnBit(c), r));
}

// The people of a file, "First Last phone e-mail <- referrer's last name", sorted.
QStringList people(DataConnection& conn) {
    QStringList out;
    SQLite::Statement q(conn.db(), "SELECT p.FIRST_NAME, p.LAST_NAME, p.PHONE, p.E_MAIL, r.LAST_NAME FROM Data p "
                                   "LEFT JOIN Data r ON r.ID = p.REFERRED ORDER BY p.LAST_NAME, p.FIRST_NAME");
    while (q.executeStep()) {
        QString line = QStringLiteral("%1 %2").arg(q.getColumn(0).getText(""), q.getColumn(1).getText(""));
        if (!q.getColumn(2).isNull())
            line += QStringLiteral(" ") + q.getColumn(2).getText("");
        if (!q.getColumn(3).isNull())
            line += QStringLiteral(" ") + q.getColumn(3).getText("");
        if (!q.getColumn(4).isNull())
            line += QStringLiteral(" <- ") + q.getColumn(4).getText("");
        out << line;
    }
    return out;
}

QString notesOf(DataConnection& conn, const QString& last) {
    SQLite::Statement q(conn.db(), "SELECT NOTES FROM Data WHERE LAST_NAME = ?");
    q.bind(1, last.toStdString());
    return q.executeStep() ? QString::fromUtf8(q.getColumn(0).getText("")) : QStringLiteral("(nobody)");
}

// A card as the server gives it back, one line a property (GROUP.NAME;PARAMS:value, parameters as read),
// sorted (a server may order them its own way); the revision and the program that wrote it left out.
QStringList cardOnServer(CardDavClient& client, const QString& href) {
    const QList<CardDavClient::Card> cards = client.multiget({href});
    if (cards.size() != 1)
        return {QStringLiteral("(no card)")};
    const VCardReader::Result read = VCardReader::read(cards[0].data, {}, true);
    if (read.cards.size() != 1)
        return {QStringLiteral("(no card)")};
    QStringList lines;
    for (const VCardProperty& p : read.cards[0].properties) {
        if (p.name == "REV" || p.name == "PRODID")
            continue;
        QString line = p.group.isEmpty() ? p.name : p.group + '.' + p.name;
        for (const auto& [name, value] : p.params)
            line += ';' + name + '=' + value;
        lines << line + ':' + p.value;
    }
    lines.sort();
    return lines;
}

qint64 idOf(DataConnection& conn, const QString& last) {
    SQLite::Statement q(conn.db(), "SELECT ID FROM Data WHERE LAST_NAME = ?");
    q.bind(1, last.toStdString());
    return q.executeStep() ? q.getColumn(0).getInt64() : -1;
}
} // namespace

class TestAddressBookSync : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void init();
    void addTravels();
    void differentFieldsMerge();
    void sameFieldAsks_data();
    void sameFieldAsks();
    void removalTravels();
    void removedAndChangedIsKept();
    void referralTravels();
    void referralMadeWhenReferrerArrives();
    void otherProgramsChangesAreNoticed();
    void propertiesWithoutFieldTravelBack();
    void notesDecideWhatGoesBack_data();
    void notesDecideWhatGoesBack();
    void unreadableKeptRowReadsTheCard_data();
    void unreadableKeptRowReadsTheCard();
    void keptStaysWithPersonInBin_data();
    void keptStaysWithPersonInBin();
    void keptGoesWhenTheBinLetsGo();
    void personOnScreenWaits();
    void problemsAreTold_data();
    void problemsAreTold();
    void cardsOnlyAtTheBooksAddress();
    void untrustedCertificateStops();
    void killedSyncLosesNothing();
    void emptiedStateMeetsTheCardsAgain();
    void clearedReferrerStaysCleared();
    void refusedCardStopsOnlyItself_data();
    void refusedCardStopsOnlyItself();
    void personPutBackKeepsItsCard();
    void bookEmptiedOrMadeAgain_data();
    void bookEmptiedOrMadeAgain();
    void restoredFileBeginsAfresh_data();
    void restoredFileBeginsAfresh();
    void twoCardsWithOneUid();
    void listingCutShortRemovesNobody_data();
    void listingCutShortRemovesNobody();
    void cardMoved_data();
    void cardMoved();
    void repairedFileMeetsTheCardsAgain_data();
    void repairedFileMeetsTheCardsAgain();
    void restoredFileKeepsThePhonesProperties_data();
    void restoredFileKeepsThePhonesProperties();
    void partlyMappedPropertiesStayInPlace_data();
    void partlyMappedPropertiesStayInPlace();

private:
    SyncReport sync(TempDataFile& file, ConflictDecider* decider = nullptr, std::function<qint64()> onScreen = {}) {
        AddressBookSync s(file.conn(), {QUrl(m_book), m_server.user(), m_server.password()}, decider,
                          std::move(onScreen));
        return s.run();
    }
    static SyncReport sync(TempDataFile& file, const ScriptedBook& book) {
        return AddressBookSync(file.conn(), {QUrl(book.url()), "ann", "pw"}, nullptr).run();
    }
    PrivateRadicale m_server;
    QString m_book;
    std::unique_ptr<TempDataFile> m_a, m_b;
    int m_books = 0;
};

void TestAddressBookSync::initTestCase() {
    if (const QString why = PrivateRadicale::missing(); !why.isEmpty())
        QSKIP(qPrintable(why));
    const QString why = m_server.start();
    QVERIFY2(why.isEmpty(), qPrintable(why));
}

void TestAddressBookSync::init() {
    if (!m_server.running())
        QVERIFY2(m_server.start().isEmpty(), "the server did not start again");
    QString error;
    m_book = m_server.makeBook(QStringLiteral("book%1").arg(++m_books), &error);
    QVERIFY2(!m_book.isEmpty(), qPrintable(error));
    m_a = std::make_unique<TempDataFile>();
    m_b = std::make_unique<TempDataFile>();
    QVERIFY2(m_a->ok() && m_b->ok(), "no data files");
}

void TestAddressBookSync::addTravels() {
    add(m_a->conn(), "Ann", "Lee", "555-0101");
    const SyncReport first = sync(*m_a);
    QVERIFY2(first.ok(), qPrintable(first.error));
    QCOMPARE(first.summary(), QStringLiteral("1 sent, 0 received"));
    const SyncReport second = sync(*m_b);
    QVERIFY2(second.ok(), qPrintable(second.error));
    QCOMPARE(second.summary(), QStringLiteral("0 sent, 1 received"));
    QCOMPARE(people(m_b->conn()), QStringList{"Ann Lee 555-0101"});
    // Both files know her by one identity, and a sync with nothing new does nothing.
    PersonUids ua(m_a->conn()), ub(m_b->conn());
    QCOMPARE(ub.own().begin()->second, ua.own().begin()->second);
    QCOMPARE(sync(*m_a).summary(), QStringLiteral("0 sent, 0 received"));
    QCOMPARE(sync(*m_b).summary(), QStringLiteral("0 sent, 0 received"));
}

void TestAddressBookSync::differentFieldsMerge() {
    const qint64 a = add(m_a->conn(), "Ann", "Lee", "555-0101");
    QVERIFY(sync(*m_a).ok());
    QVERIFY(sync(*m_b).ok());
    set(m_a->conn(), a, Col::PHONE, "555-0202");
    set(m_b->conn(), idOf(m_b->conn(), "Lee"), Col::E_MAIL, "ann@example.com");
    ScriptedDecider none;
    QVERIFY(sync(*m_a, &none).ok());
    const SyncReport b = sync(*m_b, &none);
    QVERIFY2(b.ok(), qPrintable(b.error));
    QCOMPARE(b.summary(), QStringLiteral("1 sent, 1 received"));
    QVERIFY(sync(*m_a, &none).ok());
    QVERIFY2(none.asked.isEmpty(), qPrintable(none.asked.join('\n')));
    const QStringList both{"Ann Lee 555-0202 ann@example.com"};
    QCOMPARE(people(m_a->conn()), both);
    QCOMPARE(people(m_b->conn()), both);
}

void TestAddressBookSync::sameFieldAsks_data() {
    QTest::addColumn<int>("choice");
    QTest::addColumn<QString>("after"); // the phone both files hold in the end; empty: each keeps its own
    QTest::addColumn<QString>("summary");
    QTest::newRow("keep mine") << int(ConflictDecider::Choice::Mine) << "555-0303"
                               << "1 sent, 0 received";
    QTest::newRow("keep theirs") << int(ConflictDecider::Choice::Theirs) << "555-0202"
                                 << "0 sent, 1 received";
    QTest::newRow("later") << int(ConflictDecider::Choice::Later) << ""
                           << "0 sent, 0 received, 1 to decide";
}

void TestAddressBookSync::sameFieldAsks() {
    QFETCH(int, choice);
    QFETCH(QString, after);
    QFETCH(QString, summary);
    const qint64 a = add(m_a->conn(), "Ann", "Lee", "555-0101");
    QVERIFY(sync(*m_a).ok());
    QVERIFY(sync(*m_b).ok());
    set(m_a->conn(), a, Col::PHONE, "555-0202");
    set(m_b->conn(), idOf(m_b->conn(), "Lee"), Col::PHONE, "555-0303");
    QVERIFY(sync(*m_a).ok());
    ScriptedDecider decider;
    decider.answers.push_back({ConflictDecider::Choice(choice), false});
    const SyncReport b = sync(*m_b, &decider);
    QVERIFY2(b.ok(), qPrintable(b.error));
    QCOMPARE(decider.asked, QStringList{"Ann Lee: Business phone 555-0303/555-0202"});
    QCOMPARE(b.summary(), summary);
    QVERIFY(sync(*m_a).ok());
    if (after.isEmpty()) {
        QCOMPARE(people(m_a->conn()), QStringList{"Ann Lee 555-0202"});
        QCOMPARE(people(m_b->conn()), QStringList{"Ann Lee 555-0303"});
        // Still to decide at the next sync.
        ScriptedDecider again;
        QCOMPARE(sync(*m_b, &again).toDecide, 1);
        QCOMPARE(again.asked.size(), 1);
    } else {
        QCOMPARE(people(m_a->conn()), QStringList{"Ann Lee " + after});
        QCOMPARE(people(m_b->conn()), QStringList{"Ann Lee " + after});
    }
}

void TestAddressBookSync::removalTravels() {
    const qint64 a = add(m_a->conn(), "Ann", "Lee");
    add(m_a->conn(), "Bob", "Moe");
    QVERIFY(sync(*m_a).ok());
    QVERIFY(sync(*m_b).ok());
    PersonStatements(m_a->conn()).remove(a);
    const SyncReport ra = sync(*m_a);
    QCOMPARE(ra.removedThere, 1);
    const SyncReport rb = sync(*m_b);
    QCOMPARE(rb.removedHere, 1);
    // Kept in the bin, as a removal by hand would be.
    const QList<RemovedPeople::Entry> bin = RemovedPeople::list(m_b->conn().db());
    QCOMPARE(bin.size(), 1);
    QCOMPARE(bin[0].name, QStringLiteral("Lee, Ann"));
    QCOMPARE(people(m_b->conn()), QStringList{"Bob Moe"});
    // And back the other way.
    PersonStatements(m_b->conn()).remove(idOf(m_b->conn(), "Moe"));
    QVERIFY(sync(*m_b).ok());
    QVERIFY(sync(*m_a).ok());
    QCOMPARE(people(m_a->conn()), QStringList{});
}

void TestAddressBookSync::removedAndChangedIsKept() {
    const qint64 a = add(m_a->conn(), "Ann", "Lee", "555-0101");
    QVERIFY(sync(*m_a).ok());
    QVERIFY(sync(*m_b).ok());
    PersonStatements(m_a->conn()).remove(a);
    set(m_b->conn(), idOf(m_b->conn(), "Lee"), Col::PHONE, "555-0909");
    QVERIFY(sync(*m_b).ok());
    const SyncReport ra = sync(*m_a);
    QVERIFY2(ra.ok(), qPrintable(ra.error));
    QCOMPARE(ra.kept, QStringList{"Ann Lee was removed here but changed on the server: kept."});
    QCOMPARE(people(m_a->conn()), QStringList{"Ann Lee 555-0909"});
    // The other way round: removed on the server's side, changed here.
    PersonStatements(m_b->conn()).remove(idOf(m_b->conn(), "Lee"));
    set(m_a->conn(), idOf(m_a->conn(), "Lee"), Col::PHONE, "555-0808");
    QVERIFY(sync(*m_b).ok());
    const SyncReport again = sync(*m_a);
    QCOMPARE(again.kept, QStringList{"Ann Lee was removed on the server but changed here: kept."});
    QVERIFY(sync(*m_b).ok());
    QCOMPARE(people(m_b->conn()), QStringList{"Ann Lee 555-0808"});
}

void TestAddressBookSync::referralTravels() {
    const qint64 ann = add(m_a->conn(), "Ann", "Lee");
    add(m_a->conn(), "Bob", "Moe", {}, ann);
    QVERIFY(sync(*m_a).ok());
    QVERIFY(sync(*m_b).ok());
    QCOMPARE(people(m_b->conn()), (QStringList{"Ann Lee", "Bob Moe <- Lee"}));
    // A link changed on one side travels like any field.
    const qint64 cid = add(m_b->conn(), "Cy", "Nox");
    PersonRecord r;
    r[Col::REFERRED] = static_cast<qlonglong>(cid);
    QVERIFY(PersonStatements(m_b->conn()).update(idOf(m_b->conn(), "Moe"), columnBit(Col::REFERRED), r));
    QVERIFY(sync(*m_b).ok());
    QVERIFY(sync(*m_a).ok());
    QCOMPARE(people(m_a->conn()), (QStringList{"Ann Lee", "Bob Moe <- Nox", "Cy Nox"}));
}

void TestAddressBookSync::referralMadeWhenReferrerArrives() {
    // Bob's card names a referrer the server does not have yet (another program wrote it first).
    CardDavClient client(QUrl(m_book), m_server.user(), m_server.password());
    auto card = [](const QString& first, const QString& last, const QString& uid, const QString& referrer) {
        PersonRecord r;
        r[Col::FIRST_NAME] = first;
        r[Col::LAST_NAME] = last;
        VCardWriter w;
        VCardMapping::write(w, r, {uid, referrer, {}}, VCardMapping::Version::V4);
        return w.bytes();
    };
    const QString annUid = "urn:uuid:0a0a0a0a-0000-4000-8000-000000000001";
    const QString bobUid = "urn:uuid:0b0b0b0b-0000-4000-8000-000000000002";
    client.put(client.hrefFor("bob.vcf"), card("Bob", "Moe", bobUid, annUid), {});
    QVERIFY(sync(*m_b).ok());
    QCOMPARE(people(m_b->conn()), QStringList{"Bob Moe"});
    // A sync meanwhile does not take the waiting link for a change of the roster's.
    QCOMPARE(sync(*m_b).summary(), QStringLiteral("0 sent, 0 received"));
    client.put(client.hrefFor("ann.vcf"), card("Ann", "Lee", annUid, {}), {});
    const SyncReport r = sync(*m_b);
    QVERIFY2(r.ok(), qPrintable(r.error));
    QCOMPARE(people(m_b->conn()), (QStringList{"Ann Lee", "Bob Moe <- Lee"}));
    QCOMPARE(sync(*m_b).summary(), QStringLiteral("0 sent, 0 received"));
}

void TestAddressBookSync::otherProgramsChangesAreNoticed() {
    add(m_a->conn(), "Ann", "Lee", "555-0101");
    QVERIFY(sync(*m_a).ok());
    QVERIFY(sync(*m_b).ok());
    // Another tool writes the file between two runs: the next sync still sees it.
    {
        SQLite::Database other(m_a->path().toStdString(), SQLite::OPEN_READWRITE);
        other.exec("UPDATE Data SET PHONE = '555-0404' WHERE LAST_NAME = 'Lee'");
        other.exec("INSERT INTO Data (FIRST_NAME, LAST_NAME) VALUES ('Dee', 'Ray')");
    }
    QCOMPARE(sync(*m_a).summary(), QStringLiteral("2 sent, 0 received"));
    QVERIFY(sync(*m_b).ok());
    QCOMPARE(people(m_b->conn()), (QStringList{"Ann Lee 555-0404", "Dee Ray"}));
}

namespace {
// A card as a phone writes it: a mobile number, a second e-mail, a birthday, a photo, a web address with its
// label and a property of the phone's own, none of which has a field in the roster.
const QByteArray kPhoneCard =
    "BEGIN:VCARD\r\n"
    "VERSION:3.0\r\n"
    "PRODID:-//Some Phone//EN\r\n"
    "N:Lee;Ann;;;\r\n"
    "FN:Ann Lee\r\n"
    "TEL;TYPE=WORK,VOICE:555-0101\r\n"
    "TEL;TYPE=HOME,VOICE:555-0102\r\n"
    "TEL;TYPE=CELL:555-0199\r\n"
    "EMAIL;TYPE=INTERNET:ann@example.com\r\n"
    "EMAIL;TYPE=INTERNET,HOME:ann@home.example\r\n"
    "BDAY:1980-04-02\r\n"
    "NOTE:Met at the fair\r\n"
    "PHOTO;ENCODING=b;TYPE=JPEG:/9j/4AAQSkZJRgABAQAAAQABAAD/2wBDAAMCAgICAgMCAgIDAwMDBAYEBAQEBAgGBgUG\r\n"
    " CQgKCgkICQkKDA8MCgsOCwkJDRENDg8QEBEQCgwSExIQEw8QEBD/wAALCAABAAEBAREA/8QAFAAB\r\n"
    "X-PHONE-RINGTONE:bells\r\n"
    "item1.URL:https://ann.example/blog\r\n"
    "item1.X-ABLABEL:blog\r\n"
    "UID:urn:uuid:0a0a0a0a-0000-4000-8000-0000000000aa\r\n"
    "END:VCARD\r\n";
const QString kPhoneNotes = "Met at the fair\r\n"
                            "Telephone (cell): 555-0199\r\n"
                            "E-mail (home): ann@home.example\r\n"
                            "Birthday: 1980-04-02\r\n"
                            "Web: https://ann.example/blog";
const QString kPhoto = "PHOTO;ENCODING=b;TYPE=JPEG:/9j/4AAQSkZJRgABAQAAAQABAAD/2wBDAAMCAgICAgMCAgIDAwMDBAYEBAQEBAgGBgUG"
                       "CQgKCgkICQkKDA8MCgsOCwkJDRENDg8QEBEQCgwSExIQEw8QEBD/wAALCAABAAEBAREA/8QAFAAB";
// The card that goes back for that person: the fields' own properties and the phone's, each once.
const QStringList kPhoneCardBack{
    "VERSION:3.0",
    "FN:Ann Lee",
    "N:Lee;Ann;;;",
    "TEL;TYPE=WORK,VOICE:555-0101",
    "TEL;TYPE=HOME,VOICE:555-0102",
    "EMAIL;TYPE=INTERNET:ann@example.com",
    "NOTE:Met at the fair",
    "UID:urn:uuid:0a0a0a0a-0000-4000-8000-0000000000aa",
    "TEL;TYPE=CELL:555-0199",
    "EMAIL;TYPE=INTERNET,HOME:ann@home.example",
    "BDAY:1980-04-02",
    kPhoto,
    "X-PHONE-RINGTONE:bells",
    "item1.URL:https://ann.example/blog",
    "item1.X-ABLABEL:blog",
};
} // namespace

// What a card holds that the roster has no field for is shown in the notes once, and goes back with the card
// when the person is sent, so every other desk and phone keeps it; round trips add nothing.
void TestAddressBookSync::propertiesWithoutFieldTravelBack() {
    CardDavClient client(QUrl(m_book), m_server.user(), m_server.password());
    const QString href = client.hrefFor("ann.vcf");
    client.put(href, kPhoneCard, {});
    QCOMPARE(sync(*m_a).summary(), QStringLiteral("0 sent, 1 received"));
    QCOMPARE(notesOf(m_a->conn(), "Lee"), kPhoneNotes);

    // A field changed here: the card goes back, the phone's properties with it, its note without their lines.
    set(m_a->conn(), idOf(m_a->conn(), "Lee"), Col::TITLE, "Broker");
    QCOMPARE(sync(*m_a).summary(), QStringLiteral("1 sent, 0 received"));
    const QStringList golden = kPhoneCardBack + QStringList{"TITLE:Broker"};
    QCOMPARE(cardOnServer(client, href), sorted(golden));

    // Another desk takes the card as the first did, and a change there comes back without a line twice.
    QCOMPARE(sync(*m_b).summary(), QStringLiteral("0 sent, 1 received"));
    QCOMPARE(notesOf(m_b->conn(), "Lee"), kPhoneNotes);
    set(m_b->conn(), idOf(m_b->conn(), "Lee"), Col::PHONE, "555-0303");
    QCOMPARE(sync(*m_b).summary(), QStringLiteral("1 sent, 0 received"));
    QCOMPARE(sync(*m_a).summary(), QStringLiteral("0 sent, 1 received"));
    QCOMPARE(people(m_a->conn()), QStringList{"Ann Lee 555-0303 ann@example.com"});
    QCOMPARE(notesOf(m_a->conn(), "Lee"), kPhoneNotes);
    QStringList after = golden;
    after.replaceInStrings("TEL;TYPE=WORK,VOICE:555-0101", "TEL;TYPE=WORK,VOICE:555-0303");
    QCOMPARE(cardOnServer(client, href), sorted(after));
    QCOMPARE(sync(*m_a).summary(), QStringLiteral("0 sent, 0 received"));
    QCOMPARE(sync(*m_b).summary(), QStringLiteral("0 sent, 0 received"));
}

void TestAddressBookSync::notesDecideWhatGoesBack_data() {
    QTest::addColumn<QString>("notes");       // as the user leaves them
    QTest::addColumn<QString>("note");        // the card's NOTE then
    QTest::addColumn<QStringList>("dropped"); // the phone's properties no longer on the card
    QTest::addColumn<QStringList>("added");   // properties on the card now that were not
    QTest::addColumn<QString>("readBack");    // the notes another desk reads; empty: as the user left them
    QTest::newRow("a line removed") << "Met at the fair\r\nTelephone (cell): 555-0199\r\nE-mail (home): "
                                       "ann@home.example\r\nWeb: https://ann.example/blog"
                                    << "NOTE:Met at the fair" << QStringList{"BDAY:1980-04-02"} << QStringList{} << "";
    // A value corrected after its label is the property's new value.
    QTest::newRow("a number corrected") << "Met at the fair\r\nTelephone (cell): 555-0198\r\nE-mail (home): "
                                           "ann@home.example\r\nBirthday: 1980-04-02\r\nWeb: https://ann.example/blog"
                                        << "NOTE:Met at the fair" << QStringList{"TEL;TYPE=CELL:555-0199"}
                                        << QStringList{"TEL;TYPE=CELL:555-0198"} << "";
    QTest::newRow("the birthday corrected")
        << QString(kPhoneNotes).replace("Birthday: 1980-04-02", "Birthday: 1981-04-02") << "NOTE:Met at the fair"
        << QStringList{"BDAY:1980-04-02"} << QStringList{"BDAY:1981-04-02"} << "";
    // A correction that is no plain value leaves the property as it was, and the corrected line in the note.
    QTest::newRow("a correction in words")
        << QString(kPhoneNotes).replace("Birthday: 1980-04-02", "Birthday: in April, 1980 or 1981")
        << "NOTE:Met at the fair\\nBirthday: in April\\, 1980 or 1981" << QStringList{} << QStringList{}
        << QString(kPhoneNotes).replace("Met at the fair", "Met at the fair\r\nBirthday: in April, 1980 or 1981");
    QTest::newRow("a value cleared") << QString(kPhoneNotes).replace("Birthday: 1980-04-02", "Birthday:")
                                     << "NOTE:Met at the fair" << QStringList{"BDAY:1980-04-02"} << QStringList{}
                                     << QString(kPhoneNotes).remove("\r\nBirthday: 1980-04-02");
    // The lines of the properties come after the card's own note, wherever the user left them.
    QTest::newRow("text added after them")
        << kPhoneNotes + "\r\nCall after six"
        << "NOTE:Met at the fair\\nCall after six" << QStringList{} << QStringList{}
        << QString(kPhoneNotes).replace("Met at the fair", "Met at the fair\r\nCall after six");
    QTest::newRow("all cleared") << ""
                                 << ""
                                 << QStringList{"TEL;TYPE=CELL:555-0199", "EMAIL;TYPE=INTERNET,HOME:ann@home.example",
                                                "BDAY:1980-04-02", "item1.URL:https://ann.example/blog"}
                                 << QStringList{} << "";
}

// The notes say what stands: a line the user removed takes its property off the card, a value corrected gives
// it the new one, and nothing else the phone had goes.
void TestAddressBookSync::notesDecideWhatGoesBack() {
    QFETCH(QString, notes);
    QFETCH(QString, note);
    QFETCH(QStringList, dropped);
    QFETCH(QStringList, added);
    QFETCH(QString, readBack);
    CardDavClient client(QUrl(m_book), m_server.user(), m_server.password());
    const QString href = client.hrefFor("ann.vcf");
    client.put(href, kPhoneCard, {});
    QVERIFY(sync(*m_a).ok());
    const QStringList before = cardOnServer(client, href);
    set(m_a->conn(), idOf(m_a->conn(), "Lee"), Col::NOTES, notes);
    QCOMPARE(sync(*m_a).summary(), QStringLiteral("1 sent, 0 received"));
    const QStringList card = cardOnServer(client, href);
    for (const QString& line : before) {
        if (line.startsWith("NOTE:") || line.startsWith("VERSION:") || line.startsWith("N:") ||
            line.startsWith("FN:") || line.startsWith("TEL;TYPE=W") || line.startsWith("TEL;TYPE=HO") ||
            line.startsWith("EMAIL;TYPE=INTERNET:") || line.startsWith("UID:"))
            continue;
        QVERIFY2(card.contains(line) != dropped.contains(line), qPrintable(line + "\n" + card.join('\n')));
    }
    for (const QString& line : added)
        QVERIFY2(card.contains(line) && !before.contains(line), qPrintable(line + "\n" + card.join('\n')));
    const QStringList notesOnCard = card.filter(QRegularExpression("^NOTE:"));
    QCOMPARE(notesOnCard, note.isEmpty() ? QStringList() : QStringList{note});
    // Read back, the notes hold what the user left, nothing twice; and nothing moves at the next sync.
    QCOMPARE(sync(*m_b).summary(), QStringLiteral("0 sent, 1 received"));
    QCOMPARE(notesOf(m_b->conn(), "Lee"), readBack.isEmpty() ? notes : readBack);
    QCOMPARE(sync(*m_a).summary(), QStringLiteral("0 sent, 0 received"));
}

void TestAddressBookSync::unreadableKeptRowReadsTheCard_data() {
    QTest::addColumn<QString>("edit"); // what became of the row of what the card keeps, by another program
    const auto first = [](const QString& set) {
        return QStringLiteral("UPDATE SyncKept SET PROPS = json_set(PROPS, %1, '$.properties[0].note', '')").arg(set);
    };
    QTest::newRow("no row") << "DELETE FROM SyncKept";
    QTest::newRow("not JSON") << "UPDATE SyncKept SET PROPS = '{{{'";
    QTest::newRow("cut short") << "UPDATE SyncKept SET PROPS = substr(PROPS, 1, length(PROPS) / 2)";
    QTest::newRow("a second identity") << first("'$.properties[0].name', 'UID', '$.properties[0].value', 'x'");
    QTest::newRow("a name that ends the line") << first("'$.properties[0].name', 'FN:Evil'");
    QTest::newRow("the card's end") << first("'$.properties[0].name', 'END', '$.properties[0].value', 'VCARD'");
    QTest::newRow("an unclosed quote") << first("'$.properties[0].params', ';TYPE=\"a:b'");
    QTest::newRow("a line break") << first("'$.properties[0].value', 'x' || char(13, 10) || 'FN:Evil'");
}

// A person changed here whose card was not read in this sync is written from what the file kept of it; where that
// is missing or does not read, the card is read first, so nothing the phone put there goes, and nothing another
// program put in the file reaches the card.
void TestAddressBookSync::unreadableKeptRowReadsTheCard() {
    QFETCH(QString, edit);
    CardDavClient client(QUrl(m_book), m_server.user(), m_server.password());
    const QString href = client.hrefFor("ann.vcf");
    client.put(href, kPhoneCard, {});
    QVERIFY(sync(*m_a).ok());
    m_a->conn().db().exec(edit.toStdString());
    set(m_a->conn(), idOf(m_a->conn(), "Lee"), Col::TITLE, "Broker");
    QCOMPARE(sync(*m_a).summary(), QStringLiteral("1 sent, 0 received"));
    QCOMPARE(cardOnServer(client, href), sorted(kPhoneCardBack + QStringList{"TITLE:Broker"}));
    // What was read is kept again: the next change goes back whole as well.
    set(m_a->conn(), idOf(m_a->conn(), "Lee"), Col::TITLE, "Agent");
    QCOMPARE(sync(*m_a).summary(), QStringLiteral("1 sent, 0 received"));
    QCOMPARE(cardOnServer(client, href), sorted(kPhoneCardBack + QStringList{"TITLE:Agent"}));
    QCOMPARE(sync(*m_a).summary(), QStringLiteral("0 sent, 0 received"));
}

void TestAddressBookSync::keptStaysWithPersonInBin_data() {
    QTest::addColumn<bool>("onServer"); // removed on the server (by the phone); else here
    QTest::newRow("removed here") << false;
    QTest::newRow("removed on the server") << true;
}

// A person removed, the removal synced, then put back from the bin: the card sent anew holds what the phone's card
// had, as the person's fields are what they were.
void TestAddressBookSync::keptStaysWithPersonInBin() {
    QFETCH(bool, onServer);
    CardDavClient client(QUrl(m_book), m_server.user(), m_server.password());
    const QString href = client.hrefFor("ann.vcf");
    client.put(href, kPhoneCard, {});
    QVERIFY(sync(*m_a).ok());
    const qint64 ann = idOf(m_a->conn(), "Lee");
    if (onServer) {
        client.remove(href, {});
        QCOMPARE(sync(*m_a).removedHere, 1);
    } else {
        const std::optional<PersonRecord> shown = PersonStatements(m_a->conn()).read(ann);
        QVERIFY(shown);
        RemovedPeople::keep(m_a->conn().db(), *shown, {});
        PersonStatements(m_a->conn()).remove(ann);
        QCOMPARE(sync(*m_a).removedThere, 1);
    }
    QCOMPARE(client.everything().present.size(), 0);
    const QList<RemovedPeople::Entry> bin = RemovedPeople::list(m_a->conn().db());
    QCOMPARE(bin.size(), 1);
    QVERIFY(RemovedPeople::putBack(m_a->conn(), bin[0].binId) > ann);
    QCOMPARE(sync(*m_a).summary(), QStringLiteral("1 sent, 0 received"));
    const QList<CardDavClient::Entry> there = client.everything().present;
    QCOMPARE(there.size(), 1);
    QCOMPARE(cardOnServer(client, there[0].href), sorted(kPhoneCardBack));
    QCOMPARE(sync(*m_a).summary(), QStringLiteral("0 sent, 0 received"));
}

// Once the bin lets the person go, what the card kept (a photo, a birthday) is no longer held in the file.
void TestAddressBookSync::keptGoesWhenTheBinLetsGo() {
    CardDavClient client(QUrl(m_book), m_server.user(), m_server.password());
    client.put(client.hrefFor("ann.vcf"), kPhoneCard, {});
    QVERIFY(sync(*m_a).ok());
    const qint64 ann = idOf(m_a->conn(), "Lee");
    const std::optional<PersonRecord> shown = PersonStatements(m_a->conn()).read(ann);
    QVERIFY(shown);
    const qint64 bin = RemovedPeople::keep(m_a->conn().db(), *shown, {});
    PersonStatements(m_a->conn()).remove(ann);
    QCOMPARE(sync(*m_a).removedThere, 1);
    const auto keptRows = [this] { return m_a->conn().db().execAndGet("SELECT count(*) FROM SyncKept").getInt(); };
    QCOMPARE(keptRows(), 1);
    RemovedPeople::forget(m_a->conn().db(), bin);
    QVERIFY(sync(*m_a).ok());
    QCOMPARE(keptRows(), 0);
}

void TestAddressBookSync::personOnScreenWaits() {
    add(m_a->conn(), "Ann", "Lee", "555-0101");
    add(m_a->conn(), "Bob", "Moe", "555-0111");
    add(m_a->conn(), "Cy", "Nox", "555-0121");
    QVERIFY(sync(*m_a).ok());
    QVERIFY(sync(*m_b).ok());
    for (const char* last : {"Lee", "Moe", "Nox"})
        set(m_a->conn(), idOf(m_a->conn(), last), Col::PHONE, "555-0202");
    QVERIFY(sync(*m_a).ok());
    const qint64 onScreen = idOf(m_b->conn(), "Lee");
    int asked = 0; // the window's thread is asked once a sync, however many people changed
    const SyncReport held = sync(*m_b, nullptr, [&] {
        ++asked;
        return onScreen;
    });
    QCOMPARE(asked, 1);
    QCOMPARE(held.waiting, 1);
    QCOMPARE(held.received, 2);
    QCOMPARE(people(m_b->conn()), (QStringList{"Ann Lee 555-0101", "Bob Moe 555-0202", "Cy Nox 555-0202"}));
    // Once the user has moved on, the change arrives.
    QCOMPARE(sync(*m_b).summary(), QStringLiteral("0 sent, 1 received"));
    QCOMPARE(people(m_b->conn()), (QStringList{"Ann Lee 555-0202", "Bob Moe 555-0202", "Cy Nox 555-0202"}));
    // A conflict about the person on screen is not even asked while they are there.
    set(m_a->conn(), idOf(m_a->conn(), "Lee"), Col::PHONE, "555-0303");
    QVERIFY(sync(*m_a).ok());
    set(m_b->conn(), onScreen, Col::PHONE, "555-0404");
    ScriptedDecider decider;
    const SyncReport conflict = sync(*m_b, &decider, [&] { return onScreen; });
    QCOMPARE(conflict.waiting, 1);
    QVERIFY2(decider.asked.isEmpty(), qPrintable(decider.asked.join('\n')));
    QCOMPARE(people(m_b->conn()).first(), QStringLiteral("Ann Lee 555-0404"));
    decider.answers.push_back({ConflictDecider::Choice::Theirs, false});
    QCOMPARE(sync(*m_b, &decider).summary(), QStringLiteral("0 sent, 1 received"));
    QCOMPARE(people(m_b->conn()).first(), QStringLiteral("Ann Lee 555-0303"));
}

void TestAddressBookSync::problemsAreTold_data() {
    QTest::addColumn<QString>("problem");
    QTest::addColumn<QString>("told");
    QTest::newRow("wrong password") << "password"
                                    << "The address book server 127.0.0.1 did not accept the user name or the "
                                       "password.";
    QTest::newRow("server down") << "down"
                                 << "The address book server 127.0.0.1 cannot be reached: nothing answers there.";
    QTest::newRow("no such book") << "book"
                                  << "There is no address book at http://127.0.0.1:";
    QTest::newRow("plain http elsewhere") << "http"
                                          << "Zindo syncs over https only";
}

// A card the server names at another scheme, host or port is never asked for (the password would go with it).
void TestAddressBookSync::cardsOnlyAtTheBooksAddress() {
    CardDavClient client(QUrl(QStringLiteral("http://127.0.0.1:9/book/")), QStringLiteral("ann"), QStringLiteral("pw"),
                         2000);
    for (const char* href : {"http://example.com/book/a.vcf", "https://127.0.0.1:9/book/a.vcf",
                             "http://127.0.0.1:10/book/a.vcf", "//example.com/book/a.vcf"}) {
        try {
            client.remove(QString::fromLatin1(href), QStringLiteral("\"1\""));
            QFAIL(href);
        } catch (const CardDavError& e) {
            QVERIFY2(e.words().contains("another address"), qPrintable(e.words()));
        }
    }
}

void TestAddressBookSync::problemsAreTold() {
    QFETCH(QString, problem);
    QFETCH(QString, told);
    const qint64 ann = add(m_a->conn(), "Ann", "Lee");
    SyncAccount account{QUrl(m_book), m_server.user(), m_server.password()};
    if (problem == "password")
        account.password = "wrong";
    if (problem == "down")
        m_server.stop();
    if (problem == "book")
        account.book = QUrl(m_book + "missing/");
    if (problem == "http")
        account.book = QUrl("http://example.com/dav/");
    const SyncReport r = AddressBookSync(m_a->conn(), account, nullptr).run();
    QVERIFY2(r.error.startsWith(told), qPrintable(r.error));
    QVERIFY(!r.error.contains(account.password));
    QCOMPARE(r.loginRefused, problem == "password");
    // The roster goes on as it was, and the next good sync catches up.
    QCOMPARE(people(m_a->conn()), QStringList{"Ann Lee"});
    if (problem == "down")
        QVERIFY(m_server.start().isEmpty());
    QCOMPARE(sync(*m_a).summary(), QStringLiteral("1 sent, 0 received"));
    Q_UNUSED(ann);
}

void TestAddressBookSync::untrustedCertificateStops() {
    PrivateRadicale tls;
    const QString why = tls.start(true);
    QVERIFY2(why.isEmpty(), qPrintable(why));
    QString error;
    const QString book = tls.makeBook("secure", &error);
    QVERIFY2(!book.isEmpty(), qPrintable(error));
    QVERIFY(book.startsWith("https://"));
    add(m_a->conn(), "Ann", "Lee");
    const SyncReport r = AddressBookSync(m_a->conn(), {QUrl(book), tls.user(), tls.password()}, nullptr).run();
    QVERIFY2(r.error.startsWith("The certificate of 127.0.0.1 could not be trusted ("), qPrintable(r.error));
    QVERIFY2(r.error.endsWith("), so Zindo did not sync with it."), qPrintable(r.error));
    // Nothing went: the server has no card, and the next sync still has everything to send.
    QCOMPARE(r.sent, 0);
    QCOMPARE(m_a->conn().db().execAndGet("SELECT count(*) FROM SyncState").getInt(), 0);
}

void TestAddressBookSync::killedSyncLosesNothing() {
    constexpr int kPeople = 120;
    {
        SQLite::Database db(m_a->path().toStdString(), SQLite::OPEN_READWRITE);
        db.exec("WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < " + std::to_string(kPeople) +
                ") INSERT INTO Data (FIRST_NAME, LAST_NAME) SELECT 'P', printf('Person %03d', i) FROM n");
    }
    QProcess child;
    child.start(ZINDO_SYNC_CHILD, {m_a->path(), m_book, m_server.user()});
    QVERIFY(child.waitForStarted());
    child.write((m_server.password() + "\n").toUtf8());
    // Killed once a good part of the cards are on the server, between two of its requests or in one.
    QByteArray out;
    while (!out.contains("done 40\n") && child.waitForReadyRead(30000))
        out += child.readAll();
    QVERIFY2(out.contains("done 40\n"), out.constData());
    child.kill();
    QVERIFY(child.waitForFinished());
    QCOMPARE(child.exitStatus(), QProcess::CrashExit);

    const SyncReport finish = sync(*m_a);
    QVERIFY2(finish.ok(), qPrintable(finish.error));
    QVERIFY2(finish.sent < kPeople && finish.sent > 0, qPrintable(finish.summary()));
    QCOMPARE(sync(*m_a).summary(), QStringLiteral("0 sent, 0 received"));
    // Every person once on the server, and all of them in the other file.
    CardDavClient client(QUrl(m_book), m_server.user(), m_server.password());
    QCOMPARE(client.everything().present.size(), kPeople);
    QVERIFY(sync(*m_b).ok());
    QCOMPARE(people(m_b->conn()).size(), kPeople);
    QCOMPARE(people(m_b->conn()), people(m_a->conn()));
}

// Another tool empties the sync state and leaves the token: each card is there already, so each write of a new
// card is refused as changed there; the cards are read then and decided again, in the same sync.
void TestAddressBookSync::emptiedStateMeetsTheCardsAgain() {
    add(m_a->conn(), "Ann", "Lee", "555-0101");
    add(m_a->conn(), "Bob", "Moe", "555-0111");
    QVERIFY(sync(*m_a).ok());
    QVERIFY(sync(*m_b).ok());
    // The token now stands past the cards' writes: the next listing names none of them.
    QCOMPARE(sync(*m_a).summary(), QStringLiteral("0 sent, 0 received"));
    {
        SQLite::Database other(m_a->path().toStdString(), SQLite::OPEN_READWRITE);
        other.exec("DELETE FROM SyncState");
        other.exec("UPDATE Data SET PHONE = '555-0202' WHERE LAST_NAME = 'Lee'");
    }
    ScriptedDecider decider;
    decider.answers.push_back({ConflictDecider::Choice::Mine, false});
    const SyncReport r = sync(*m_a, &decider);
    QVERIFY2(r.ok(), qPrintable(r.error));
    // With no state, the two versions of Ann meet as on a first sync; Bob is the same on both sides.
    QCOMPARE(decider.asked, QStringList{"Ann Lee: Business phone 555-0202/555-0101"});
    QCOMPARE(r.summary(), QStringLiteral("1 sent, 0 received"));
    QCOMPARE(sync(*m_a).summary(), QStringLiteral("0 sent, 0 received"));
    QCOMPARE(sync(*m_b).summary(), QStringLiteral("0 sent, 1 received"));
    QCOMPARE(people(m_b->conn()), (QStringList{"Ann Lee 555-0202", "Bob Moe 555-0111"}));
}

// A referrer cleared in the window (a null link) is a change like any other: it travels, and no later sync
// makes the link again.
void TestAddressBookSync::clearedReferrerStaysCleared() {
    const qint64 ann = add(m_a->conn(), "Ann", "Lee");
    const qint64 bob = add(m_a->conn(), "Bob", "Moe", {}, ann);
    QVERIFY(sync(*m_a).ok());
    QVERIFY(sync(*m_b).ok());
    PersonRecord cleared;
    cleared[Col::REFERRED] = QVariant();
    QVERIFY(PersonStatements(m_a->conn()).update(bob, columnBit(Col::REFERRED), cleared));
    QCOMPARE(sync(*m_a).summary(), QStringLiteral("1 sent, 0 received"));
    QCOMPARE(people(m_a->conn()), (QStringList{"Ann Lee", "Bob Moe"}));
    QCOMPARE(sync(*m_a).summary(), QStringLiteral("0 sent, 0 received"));
    QCOMPARE(people(m_a->conn()), (QStringList{"Ann Lee", "Bob Moe"}));
    QVERIFY(sync(*m_b).ok());
    QCOMPARE(people(m_b->conn()), (QStringList{"Ann Lee", "Bob Moe"}));
}

void TestAddressBookSync::refusedCardStopsOnlyItself_data() {
    QTest::addColumn<int>("note"); // the length of the refused person's note; the server takes 2,000 bytes
    QTest::newRow("read whole before the answer") << 3000;
    // The server answers before it read the body and closes the connection under the rest: its answer is lost.
    QTest::newRow("closed under the body") << 3000000;
}

// A card the server will not take (here: larger than it takes) is told with its person's name; the others go,
// and the sync runs to its end.
void TestAddressBookSync::refusedCardStopsOnlyItself() {
    QFETCH(int, note);
    PrivateRadicale small;
    small.setMaxContentLength(2000);
    QVERIFY2(small.start().isEmpty(), "the server did not start");
    QString error;
    const QString book = small.makeBook("small", &error);
    QVERIFY2(!book.isEmpty(), qPrintable(error));
    add(m_a->conn(), "Ann", "Lee");
    set(m_a->conn(), add(m_a->conn(), "Bob", "Moe"), Col::NOTES, QString(note, QLatin1Char('n')));
    add(m_a->conn(), "Cy", "Nox");
    const SyncAccount account{QUrl(book), small.user(), small.password()};
    for (int round = 0; round < 2; ++round) {
        const SyncReport r = AddressBookSync(m_a->conn(), account, nullptr).run();
        QVERIFY2(r.ok(), qPrintable(r.error));
        QCOMPARE(
            r.refused,
            QStringList{"The address book server 127.0.0.1 refused the card of Bob Moe as too large (status 413)."});
        QCOMPARE(r.summary(), round == 0 ? QStringLiteral("2 sent, 0 received, 1 refused by the server")
                                         : QStringLiteral("0 sent, 0 received, 1 refused by the server"));
    }
    CardDavClient client{QUrl(book), small.user(), small.password()};
    QCOMPARE(client.everything().present.size(), 2);
}

// A person removed and put back from the bin before any sync is the same person to the server: its card stays,
// with nothing to send or remove.
void TestAddressBookSync::personPutBackKeepsItsCard() {
    const qint64 ann = add(m_a->conn(), "Ann", "Lee", "555-0101");
    QVERIFY(sync(*m_a).ok());
    QVERIFY(sync(*m_b).ok());
    const std::optional<PersonRecord> shown = PersonStatements(m_a->conn()).read(ann);
    QVERIFY(shown);
    const qint64 bin = RemovedPeople::keep(m_a->conn().db(), *shown, {});
    PersonStatements(m_a->conn()).remove(ann);
    QVERIFY(RemovedPeople::putBack(m_a->conn(), bin) > ann);
    QCOMPARE(sync(*m_a).summary(), QStringLiteral("0 sent, 0 received"));
    QCOMPARE(sync(*m_b).summary(), QStringLiteral("0 sent, 0 received"));
    QCOMPARE(people(m_b->conn()), QStringList{"Ann Lee 555-0101"});
}

void TestAddressBookSync::bookEmptiedOrMadeAgain_data() {
    QTest::addColumn<int>("synced"); // the people of the last sync
    QTest::addColumn<int>("syncsBefore");
    QTest::addColumn<int>("removedThere"); // cards removed on the server one by one; -1: the book made again
    QTest::addColumn<bool>("tokenLost");   // the server no longer knows the last sync's token: a whole listing
    QTest::addColumn<QString>("summary");
    QTest::addColumn<int>("peopleAfter");
    // An empty book's token is the same for every empty book: the one made again takes it for its own.
    QTest::newRow("made again after the first sync") << 6 << 1 << -1 << false << "6 sent, 0 received" << 6;
    QTest::newRow("made again later") << 6 << 2 << -1 << false << "6 sent, 0 received" << 6;
    QTest::newRow("emptied, the token lost") << 6 << 2 << 6 << true << "6 sent, 0 received" << 6;
    QTest::newRow("most removed, the token lost") << 6 << 2 << 4 << true << "4 sent, 0 received" << 6;
    // The same rule for the removals the collection sync lists one by one (a phone removing its cards).
    QTest::newRow("emptied card by card") << 6 << 2 << 6 << false << "6 sent, 0 received" << 6;
    QTest::newRow("most removed card by card") << 6 << 2 << 4 << false << "4 sent, 0 received" << 6;
    QTest::newRow("half removed, the token lost") << 8 << 2 << 4 << true << "4 sent, 0 received" << 8;
    // A few cards removed there, or fewer than half, were removed there: they are removed here too, in a small book
    // as well (its last cards too: a removal travels).
    QTest::newRow("two removed, the token lost") << 6 << 2 << 2 << true << "0 sent, 0 received, 2 removed" << 4;
    QTest::newRow("two removed card by card") << 6 << 2 << 2 << false << "0 sent, 0 received, 2 removed" << 4;
    QTest::newRow("three of seven removed") << 7 << 2 << 3 << false << "0 sent, 0 received, 3 removed" << 4;
    QTest::newRow("one of two removed") << 2 << 2 << 1 << false << "0 sent, 0 received, 1 removed" << 1;
    QTest::newRow("two of three removed") << 3 << 2 << 2 << true << "0 sent, 0 received, 2 removed" << 1;
    QTest::newRow("the one card removed") << 1 << 2 << 1 << false << "0 sent, 0 received, 1 removed" << 0;
    QTest::newRow("a book of three emptied") << 3 << 2 << 3 << false << "3 sent, 0 received" << 3;
}

// A book that lost the cards the last sync left there never makes the roster lose its people: they go there again.
void TestAddressBookSync::bookEmptiedOrMadeAgain() {
    QFETCH(int, synced);
    QFETCH(int, syncsBefore);
    QFETCH(int, removedThere);
    QFETCH(bool, tokenLost);
    QFETCH(QString, summary);
    QFETCH(int, peopleAfter);
    for (int i = 1; i <= synced; ++i)
        add(m_a->conn(), "P", QStringLiteral("Person %1").arg(i));
    for (int i = 0; i < syncsBefore; ++i)
        QVERIFY(sync(*m_a).ok());
    CardDavClient client(QUrl(m_book), m_server.user(), m_server.password());
    if (removedThere < 0) {
        client.remove(QUrl(m_book).path(), {});
        QCOMPARE(m_server.makeBook(QDir(QUrl(m_book).path()).dirName()), m_book);
    } else {
        const QList<CardDavClient::Entry> cards = client.everything().present;
        for (int i = 0; i < removedThere; ++i)
            client.remove(cards[i].href, cards[i].etag);
    }
    if (tokenLost)
        m_a->conn().db().exec("UPDATE SyncBook SET TOKEN = 'unknown'");
    const SyncReport r = sync(*m_a);
    QVERIFY2(r.ok(), qPrintable(r.error));
    QCOMPARE(r.summary(), summary);
    QCOMPARE(m_a->people(), peopleAfter);
    QCOMPARE(client.everything().present.size(), peopleAfter);
    if (r.sent > 0)
        QCOMPARE(r.kept, QStringList{QStringLiteral("The address book on the server no longer had %1 of the %2 people "
                                                    "of the last sync: it was emptied or made again. They were sent "
                                                    "to it again, not removed here.")
                                         .arg(r.sent)
                                         .arg(synced)});
    else
        QVERIFY(r.kept.isEmpty());
    QCOMPARE(sync(*m_a).summary(), QStringLiteral("0 sent, 0 received"));
    QVERIFY(sync(*m_b).ok());
    QCOMPARE(people(m_b->conn()), people(m_a->conn()));
}

void TestAddressBookSync::restoredFileBeginsAfresh_data() {
    QTest::addColumn<bool>("atStart"); // the start's own restore of rostback.mdb onto a lost data file
    QTest::newRow("a backup restored") << false;
    QTest::newRow("a lost data file at the start") << true;
}

// A restored file holds the sync's state of its backup's day: the server's removals since must not remove the
// people the restore brought back.
void TestAddressBookSync::restoredFileBeginsAfresh() {
    QFETCH(bool, atStart);
    QTemporaryDir dir;
    const QString data = dir.filePath("roster.mdb"), backup = dir.filePath("rostback.mdb");
    QVERIFY(QFile::copy(m_b->path(), data));
    {
        DataConnection conn(data);
        for (int i = 1; i <= 6; ++i)
            add(conn, "P", QStringLiteral("Person %1").arg(i));
        QVERIFY(AddressBookSync(conn, {QUrl(m_book), m_server.user(), m_server.password()}, nullptr).run().ok());
    }
    // The backup holds everyone and the state of that sync; then four are removed by mistake, on the server too.
    QVERIFY(QFile::copy(data, backup));
    {
        DataConnection conn(data);
        conn.db().exec("DELETE FROM Data WHERE ID > 2");
        const SyncReport r = AddressBookSync(conn, {QUrl(m_book), m_server.user(), m_server.password()}, nullptr).run();
        QCOMPARE(r.removedThere, 4);
    }
    DataFileLock lock;
    if (atStart) {
        QVERIFY(QFile::remove(data));
        ScriptedDialogs dialogs;
        QCOMPARE(prepareDataFile(dir.path(), dialogs, {}, lock), PreparedFile::Ready);
        QCOMPARE(dialogs.messages,
                 QStringList{QStringLiteral("Data file missing or damaged\rAbout to restore from auto-backup")});
    } else {
        lock.acquire(dir.path());
        const RestoreOutcome restored = restoreBackup(dir.path(), backup, lock);
        QVERIFY2(restored.restored, qPrintable(restored.problem));
    }
    lock.release();
    DataConnection conn(data);
    QCOMPARE(conn.db().execAndGet("SELECT count(*) FROM Data").getInt(), 6);
    const SyncReport r = AddressBookSync(conn, {QUrl(m_book), m_server.user(), m_server.password()}, nullptr).run();
    QVERIFY2(r.ok(), qPrintable(r.error));
    QCOMPARE(r.summary(), QStringLiteral("4 sent, 0 received"));
    QCOMPARE(conn.db().execAndGet("SELECT count(*) FROM Data").getInt(), 6);
    QVERIFY(sync(*m_a).ok());
    QCOMPARE(people(m_a->conn()), people(conn));
}

// Two cards with one UID on the server (another program wrote them so): both people are kept, and the user told.
void TestAddressBookSync::twoCardsWithOneUid() {
    CardDavClient client(QUrl(m_book), m_server.user(), m_server.password());
    auto card = [](const QString& first) {
        PersonRecord r;
        r[Col::FIRST_NAME] = first;
        r[Col::LAST_NAME] = QStringLiteral("Same");
        VCardWriter w;
        VCardMapping::write(w, r, {QStringLiteral("shared"), {}, {}}, VCardMapping::Version::V4);
        return w.bytes();
    };
    client.put(client.hrefFor("a.vcf"), card("Alice"), {});
    // The server itself refuses a second card with that UID: it is written into its storage behind its back.
    QFile behind(m_server.bookFolder(QDir(QUrl(m_book).path()).dirName()) + "/c.vcf");
    QVERIFY(behind.open(QIODevice::WriteOnly));
    behind.write(card("Carol"));
    behind.close();
    const SyncReport r = sync(*m_a);
    QVERIFY2(r.ok(), qPrintable(r.error));
    QCOMPARE(r.summary(), QStringLiteral("0 sent, 2 received"));
    QCOMPARE(people(m_a->conn()), (QStringList{"Alice Same", "Carol Same"}));
    QCOMPARE(r.kept, QStringList{"Two cards on the server have one identity (shared): Alice Same and Carol Same are "
                                 "kept here as two people."});
    // Both stay, once each, and told once.
    const SyncReport again = sync(*m_a);
    QCOMPARE(again.summary(), QStringLiteral("0 sent, 0 received"));
    QVERIFY(again.kept.isEmpty());
    QCOMPARE(people(m_a->conn()), (QStringList{"Alice Same", "Carol Same"}));
    QVERIFY(sync(*m_b).ok());
    QCOMPARE(people(m_b->conn()), people(m_a->conn()));
}

void TestAddressBookSync::listingCutShortRemovesNobody_data() {
    QTest::addColumn<ScriptedBook::Cut>("cut");
    QTest::addColumn<QStringList>("kept");
    const QStringList told{"The address book server 127.0.0.1 sent only part of the list of cards: nobody was removed "
                           "here for a card it left out."};
    QTest::newRow("half listed, cut short") << ScriptedBook::Cut{3, 0, true} << told;
    QTest::newRow("one listed, cut short") << ScriptedBook::Cut{1, 0, true} << told;
    // A card listed without its ETag is on the server still: it is read, not removed.
    QTest::newRow("half without their ETag") << ScriptedBook::Cut{-1, 3, false} << QStringList{};
}

// A server without the collection sync lists every card at every sync: a listing it cut short, or one without
// some ETags, removes nobody here, and the next whole one finds nothing to do.
void TestAddressBookSync::listingCutShortRemovesNobody() {
    QFETCH(ScriptedBook::Cut, cut);
    QFETCH(QStringList, kept);
    ScriptedBook book(false);
    QVERIFY(!book.url().isEmpty());
    for (int i = 1; i <= 6; ++i)
        add(m_a->conn(), "P", QStringLiteral("Person %1").arg(i));
    QCOMPARE(sync(*m_a, book).summary(), QStringLiteral("6 sent, 0 received"));
    book.setCut(cut);
    const SyncReport r = sync(*m_a, book);
    QVERIFY2(r.ok(), qPrintable(r.error));
    QCOMPARE(r.summary(), QStringLiteral("0 sent, 0 received"));
    QCOMPARE(r.kept, kept);
    QCOMPARE(m_a->people(), 6);
    QCOMPARE(m_a->conn().db().execAndGet("SELECT count(*) FROM RemovedPerson").getInt(), 0);
    QCOMPARE(book.names().size(), 6);
    book.setCut({});
    const SyncReport whole = sync(*m_a, book);
    QCOMPARE(whole.summary(), QStringLiteral("0 sent, 0 received"));
    QVERIFY(whole.kept.isEmpty());
}

void TestAddressBookSync::cardMoved_data() {
    QTest::addColumn<bool>("whileRead"); // written anew at another address, the old removed while a sync reads
    QTest::addColumn<QString>("summary");
    QTest::addColumn<QString>("ann");
    QTest::newRow("moved as it was") << false << "0 sent, 0 received"
                                     << "Ann Lee 555-0101";
    QTest::newRow("changed, then moved while read") << true << "0 sent, 1 received"
                                                    << "Ann Lee 555-0199";
}

// A card that moves to another address on the server is followed there: one person, with the links to them, and
// the old card's removal removes nobody.
void TestAddressBookSync::cardMoved() {
    QFETCH(bool, whileRead);
    QFETCH(QString, summary);
    QFETCH(QString, ann);
    auto card = [](const QString& uid, const QString& first, const QString& last, const QString& phone,
                   const QString& referrer) {
        PersonRecord r;
        r[Col::FIRST_NAME] = first;
        r[Col::LAST_NAME] = last;
        r[Col::PHONE] = phone;
        VCardWriter w;
        VCardMapping::write(w, r, {uid, referrer, {}}, VCardMapping::Version::V4);
        return w.bytes();
    };
    ScriptedBook book(true);
    QVERIFY(!book.url().isEmpty());
    book.put("ann.vcf", card("ann", "Ann", "Lee", "555-0101", {}));
    book.put("bob.vcf", card("bob", "Bob", "Moe", "555-0202", "ann"));
    QCOMPARE(sync(*m_a, book).summary(), QStringLiteral("0 sent, 2 received"));
    QCOMPARE(people(m_a->conn()), (QStringList{"Ann Lee 555-0101", "Bob Moe 555-0202 <- Lee"}));
    if (whileRead) {
        // The listing names both addresses, and the old card is gone by the time it is read.
        book.put("ann.vcf", card("ann", "Ann", "Lee", "555-0199", {}));
        book.put("moved.vcf", card("ann", "Ann", "Lee", "555-0199", {}));
        book.afterNextListing([&book] { book.remove("ann.vcf"); });
    } else {
        book.move("ann.vcf", "moved.vcf");
    }
    const SyncReport moved = sync(*m_a, book);
    QVERIFY2(moved.ok(), qPrintable(moved.error));
    QCOMPARE(moved.summary(), summary);
    QVERIFY(moved.kept.isEmpty());
    QStringList hrefs;
    for (SQLite::Statement q(m_a->conn().db(), "SELECT HREF FROM SyncState ORDER BY HREF"); q.executeStep();)
        hrefs << QString::fromUtf8(q.getColumn(0).getText(""));
    QCOMPARE(hrefs, (QStringList{ScriptedBook::href("bob.vcf"), ScriptedBook::href("moved.vcf")}));
    // The old card's removal, listed now or before, removes nobody.
    QCOMPARE(sync(*m_a, book).summary(), QStringLiteral("0 sent, 0 received"));
    QCOMPARE(people(m_a->conn()), (QStringList{ann, "Bob Moe 555-0202 <- Lee"}));
    QCOMPARE(m_a->conn().db().execAndGet("SELECT count(*) FROM RemovedPerson").getInt(), 0);
}

void TestAddressBookSync::repairedFileMeetsTheCardsAgain_data() {
    QTest::addColumn<bool>("backup"); // the automatic backup gives the people the repair could not read
    QTest::newRow("people lost") << false;
    QTest::newRow("people taken from the backup") << true;
}

// A repair leaves the sync's state newer than the people it could not read: the people it lost come back from the
// server, and those it took from the older backup meet their cards afresh, the server's newer fields kept.
void TestAddressBookSync::repairedFileMeetsTheCardsAgain() {
    QFETCH(bool, backup);
    QTemporaryDir dir;
    const QString data = dir.filePath("roster.mdb");
    constexpr int kSynced = 120;
    QVERIFY(makePeopleFile(data, kSynced));
    const SyncAccount account{QUrl(m_book), m_server.user(), m_server.password()};
    {
        DataConnection conn(data);
        conn.db().exec("UPDATE Data SET REFERRED = NULL");
        QCOMPARE(AddressBookSync(conn, account, nullptr).run().sent, kSynced);
    }
    if (backup)
        QVERIFY(QFile::copy(data, dir.filePath("rostback.mdb")));
    // Since the backup, everyone got an e-mail address here, and the server has it.
    {
        DataConnection conn(data);
        conn.db().exec("UPDATE Data SET E_MAIL = 'p' || ID || '@example.com'");
        QCOMPARE(AddressBookSync(conn, account, nullptr).run().sent, kSynced);
        // The token moves past those writes: the changes since it list no card.
        QCOMPARE(AddressBookSync(conn, account, nullptr).run().summary(), QStringLiteral("0 sent, 0 received"));
    }
    const QList<int> leaves = pagesOf(data, "Data", "leaf");
    QVERIFY(leaves.size() > 2);
    QVERIFY(overwritePage(data, leaves[leaves.size() / 2]));
    QVERIFY(startUp(dir.path())->ok);

    DataConnection conn(data);
    const int missing = backup ? conn.db().execAndGet("SELECT count(*) FROM Data WHERE E_MAIL IS NULL").getInt()
                               : kSynced - conn.db().execAndGet("SELECT count(*) FROM Data").getInt();
    QVERIFY(missing > 0 && missing < kSynced);
    const SyncReport r = AddressBookSync(conn, account, nullptr).run();
    QVERIFY2(r.ok(), qPrintable(r.error));
    QCOMPARE(r.summary(), QStringLiteral("0 sent, %1 received").arg(missing));
    QCOMPARE(conn.db().execAndGet("SELECT count(*) FROM Data WHERE E_MAIL LIKE 'p%@example.com'").getInt(), kSynced);
    QVERIFY(sync(*m_a).ok());
    QCOMPARE(people(m_a->conn()), people(conn));
    QCOMPARE(AddressBookSync(conn, account, nullptr).run().summary(), QStringLiteral("0 sent, 0 received"));
}

void TestAddressBookSync::restoredFileKeepsThePhonesProperties_data() {
    QTest::addColumn<bool>("removedSince"); // the person removed here and on the server after the backup
    QTest::newRow("the card still there") << false;
    QTest::newRow("the card removed since") << true;
}

// A restored file begins the sync afresh, and the card its person goes back in still holds what the phone gave it
// that has no field: the server's card's, or the backup's record of it where the server has no card any more.
void TestAddressBookSync::restoredFileKeepsThePhonesProperties() {
    QFETCH(bool, removedSince);
    CardDavClient client(QUrl(m_book), m_server.user(), m_server.password());
    client.put(client.hrefFor("ann.vcf"), kPhoneCard, {});
    QTemporaryDir dir;
    const QString data = dir.filePath("roster.mdb"), backup = dir.filePath("rostback.mdb");
    QVERIFY(QFile::copy(m_b->path(), data));
    const SyncAccount account{QUrl(m_book), m_server.user(), m_server.password()};
    {
        DataConnection conn(data);
        QCOMPARE(AddressBookSync(conn, account, nullptr).run().summary(), QStringLiteral("0 sent, 1 received"));
    }
    QVERIFY(QFile::copy(data, backup));
    if (removedSince) {
        DataConnection conn(data);
        conn.db().exec("DELETE FROM Data");
        QCOMPARE(AddressBookSync(conn, account, nullptr).run().removedThere, 1);
    }
    DataFileLock lock;
    lock.acquire(dir.path());
    const RestoreOutcome restored = restoreBackup(dir.path(), backup, lock);
    QVERIFY2(restored.restored, qPrintable(restored.problem));
    lock.release();
    DataConnection conn(data);
    set(conn, idOf(conn, "Lee"), Col::TITLE, "Broker");
    const SyncReport r = AddressBookSync(conn, account, nullptr).run();
    QVERIFY2(r.ok(), qPrintable(r.error));
    QCOMPARE(r.summary(), QStringLiteral("1 sent, 0 received"));
    const CardDavClient::Listing there = client.everything();
    QCOMPARE(there.present.size(), 1);
    const QStringList card = cardOnServer(client, there.present.first().href);
    for (const QString& line :
         {QStringLiteral("TEL;TYPE=CELL:555-0199"), QStringLiteral("EMAIL;TYPE=INTERNET,HOME:ann@home.example"),
          QStringLiteral("BDAY:1980-04-02"), kPhoto, QStringLiteral("NOTE:Met at the fair"),
          QStringLiteral("TITLE:Broker")})
        QVERIFY2(card.contains(line), qPrintable(line + " is not on the card:\n" + card.join('\n')));
    QCOMPARE(notesOf(conn, "Lee"), kPhoneNotes);
}

void TestAddressBookSync::partlyMappedPropertiesStayInPlace_data() {
    QTest::addColumn<int>("column"); // the field changed here
    QTest::addColumn<QString>("value");
    QTest::addColumn<QStringList>("onCard"); // the card's ORG, ADR and NOTE then
    QTest::newRow("another field") << int(Col::TITLE) << "Broker"
                                   << QStringList{"ADR;TYPE=WORK:;;1 Main St;Springfield;IL;62701;USA",
                                                  "ORG:Acme;Sales;East"};
    QTest::newRow("the company") << int(Col::COMPANY) << "Bolt"
                                 << QStringList{"ADR;TYPE=WORK:;;1 Main St;Springfield;IL;62701;USA",
                                                "NOTE:Department: "
                                                "Sales\\, East",
                                                "ORG:Bolt"};
    QTest::newRow("the city") << int(Col::CITY) << "Shelbyville"
                              << QStringList{"ADR;TYPE=WORK:;;1 Main St;Shelbyville;IL;62701;", "NOTE:Country: USA",
                                             "ORG:Acme;Sales;East"};
}

// A company's department and an address's country have no field of their own: the notes show them, and while the
// field they go with is unchanged here, they go back in their own places, not as note text.
void TestAddressBookSync::partlyMappedPropertiesStayInPlace() {
    QFETCH(int, column);
    QFETCH(QString, value);
    QFETCH(QStringList, onCard);
    CardDavClient client(QUrl(m_book), m_server.user(), m_server.password());
    const QString href = client.hrefFor("dan.vcf");
    client.put(href,
               "BEGIN:VCARD\r\nVERSION:3.0\r\nN:Doe;Dan;;;\r\nFN:Dan Doe\r\nORG:Acme;Sales;East\r\n"
               "ADR;TYPE=WORK:;;1 Main St;Springfield;IL;62701;USA\r\nUID:dan-1\r\nEND:VCARD\r\n",
               {});
    QCOMPARE(sync(*m_a).summary(), QStringLiteral("0 sent, 1 received"));
    const QString notes = QStringLiteral("Department: Sales, East\r\nCountry: USA");
    QCOMPARE(notesOf(m_a->conn(), "Doe"), notes);
    set(m_a->conn(), idOf(m_a->conn(), "Doe"), static_cast<Col>(column), value);
    QCOMPARE(sync(*m_a).summary(), QStringLiteral("1 sent, 0 received"));
    QStringList got;
    for (const QString& line : cardOnServer(client, href))
        if (line.startsWith("ORG") || line.startsWith("ADR") || line.startsWith("NOTE"))
            got << line;
    QCOMPARE(got, onCard);
    // Another desk reads the same notes, and nothing goes back and forth.
    QCOMPARE(sync(*m_b).summary(), QStringLiteral("0 sent, 1 received"));
    QCOMPARE(sorted(notesOf(m_b->conn(), "Doe").split("\r\n")), sorted(notes.split("\r\n")));
    QCOMPARE(sync(*m_a).summary(), QStringLiteral("0 sent, 0 received"));
    QCOMPARE(notesOf(m_a->conn(), "Doe"), notes);
}

QTEST_GUILESS_MAIN(TestAddressBookSync)
#include "tst_address_book_sync.moc"
