// SPDX-License-Identifier: GPL-3.0-or-later
// The bin of removed people, over the rules fixture: every removal keeps the person and the links to them, any of
// them goes back with its links while the others stay, Paste back and the bin never put one person back twice,
// and a start drops what is older than the days kept.
#include "rules_fixture.h"

#include "core/removed/removed_people.h"

#include <QTest>

namespace {
std::string idIs(qint64 id) {
    return " WHERE ID = " + std::to_string(id);
}

QStringList binNames(Rules& r) {
    QStringList out;
    for (const RemovedPeople::Entry& e : RemovedPeople::list(r.file.conn().db()))
        out << e.name;
    return out;
}

qint64 binIdOf(Rules& r, const QString& name) {
    for (const RemovedPeople::Entry& e : RemovedPeople::list(r.file.conn().db()))
        if (e.name == name)
            return e.binId;
    return 0;
}
} // namespace

class TestRemovedPeople : public QObject {
    Q_OBJECT
private slots:
    void threeRemovedSecondPutBack();
    void namesAsListed_data();
    void namesAsListed();
    void pasteBackAndBinPutBackOnce_data();
    void pasteBackAndBinPutBackOnce();
    void putBackKeepsIdentityAndDates_data();
    void putBackKeepsIdentityAndDates();
    void binThatKeepsNothingRefusesTheRemoval_data();
    void binThatKeepsNothingRefusesTheRemoval();
    void putBackLeavesAnotherPersonsIdentity();
    void olderThanTheDaysKeptGo_data();
    void olderThanTheDaysKeptGo();
};

// Three people removed, the second a referrer of two: the bin lists all three (latest first, with the
// organization); putting the second back restores the person with the links nobody set again, and the other
// two stay in the bin.
void TestRemovedPeople::threeRemovedSecondPutBack() {
    Rules r;
    QVERIFY2(r.file.ok(), r.file.error());
    DataConnection& c = r.file.conn();
    const qint64 ann = addPerson(c, {{Col::FIRST_NAME, "Ann"}, {Col::LAST_NAME, "Able"}});
    const qint64 rita = addPerson(
        c, {{Col::FIRST_NAME, "Rita"}, {Col::LAST_NAME, "Baker"}, {Col::COMPANY, "Baker & Co"}, {Col::REFERRED, ann}});
    const qint64 cal = addPerson(c, {{Col::FIRST_NAME, "Cal"}, {Col::LAST_NAME, "Cole"}});
    const qint64 x = addPerson(c, {{Col::LAST_NAME, "Xu"}, {Col::REFERRED, rita}});
    const qint64 y = addPerson(c, {{Col::LAST_NAME, "Yates"}, {Col::REFERRED, rita}});
    QVERIFY2(r.open(), r.error.constData());
    for (const qint64 id : {ann, rita, cal}) {
        QVERIFY(r.rs().FindFirstId(id));
        r.editor.DelPerson();
    }
    QVERIFY2(r.dialogs.shown.isEmpty(), qPrintable(r.dialogs.shown.join('\n')));
    QCOMPARE(binNames(r), QStringList({"Cole, Cal", "Baker, Rita", "Able, Ann"}));
    QCOMPARE(RemovedPeople::list(c.db())[1].organization, QString("Baker & Co"));
    QCOMPARE(r.number("SELECT count(*) FROM Data WHERE REFERRED <> 0"), 0);
    // One link is set again meanwhile: it stays as the user set it.
    c.db().exec("UPDATE Data SET REFERRED = " + std::to_string(x) + idIs(y));

    QVERIFY(r.editor.PutBackRemoved(binIdOf(r, "Baker, Rita")));
    QVERIFY2(r.dialogs.shown.isEmpty(), qPrintable(r.dialogs.shown.join('\n')));
    const qint64 back = r.currentId();
    QVERIFY(back > y);
    QCOMPARE(r.last(), QString("Baker"));
    QCOMPARE(r.rs().current().text(Col::COMPANY), QString("Baker & Co"));
    QCOMPARE(r.number("SELECT REFERRED FROM Data" + idIs(x)), back);
    QCOMPARE(r.number("SELECT REFERRED FROM Data" + idIs(y)), x);
    // Her own referrer is in the bin, not in the file: she names nobody.
    QCOMPARE(r.number("SELECT REFERRED FROM Data" + idIs(back)), 0);
    QCOMPARE(binNames(r), QStringList({"Cole, Cal", "Able, Ann"}));
    QCOMPARE(r.view.sentence, QString("Person 1 of 3 persons.")); // Baker, Xu, Yates
    // The latest removal can still be pasted back, and is taken out of the bin by it.
    QVERIFY(r.view.undoAvailable);
    r.editor.RedoPerson();
    QCOMPARE(r.last(), QString("Cole"));
    QCOMPARE(binNames(r), QStringList({"Able, Ann"}));
}

void TestRemovedPeople::namesAsListed_data() {
    QTest::addColumn<QString>("last");
    QTest::addColumn<QString>("first");
    QTest::addColumn<QString>("listed");
    QTest::newRow("both") << "Lee"
                          << "Ann"
                          << "Lee, Ann";
    QTest::newRow("last name only") << "Lee"
                                    << ""
                                    << "Lee";
    QTest::newRow("first name only") << ""
                                     << "Carl"
                                     << "Carl";
}

// The bin lists a person by the names they have, with no comma standing for a name that is not there.
void TestRemovedPeople::namesAsListed() {
    QFETCH(QString, last);
    QFETCH(QString, first);
    QFETCH(QString, listed);
    Rules r;
    QVERIFY2(r.file.ok(), r.file.error());
    const qint64 id = addPerson(r.file.conn(), {{Col::FIRST_NAME, first}, {Col::LAST_NAME, last}});
    QVERIFY2(r.open(), r.error.constData());
    QVERIFY(r.rs().FindFirstId(id));
    r.editor.DelPerson();
    QCOMPARE(binNames(r), QStringList{listed});
}

void TestRemovedPeople::pasteBackAndBinPutBackOnce_data() {
    QTest::addColumn<bool>("binFirst");
    QTest::newRow("pasted back, then not in the bin") << false;
    QTest::newRow("put back from the bin, then Paste back unavailable") << true;
}

// The last removal goes back once, whichever way is taken first.
void TestRemovedPeople::pasteBackAndBinPutBackOnce() {
    QFETCH(bool, binFirst);
    Rules r;
    QVERIFY2(r.open({"Able", "Baker"}), r.error.constData());
    QVERIFY(r.rs().FindFirst(Col::LAST_NAME, QStringLiteral("Baker")));
    r.editor.DelPerson();
    QCOMPARE(binNames(r), QStringList({"Baker"}));
    if (binFirst) {
        QVERIFY(r.editor.PutBackRemoved(binIdOf(r, "Baker")));
        QVERIFY(!r.view.undoAvailable);
        r.editor.RedoPerson();
    } else {
        r.editor.RedoPerson();
        // A bin list shown before the Paste back still names the person: putting it back from there is told.
        QVERIFY(!r.editor.PutBackRemoved(binIdOf(r, "Baker")));
        QCOMPARE(r.dialogs.shown.size(), 1);
        QVERIFY2(r.dialogs.shown.takeFirst().contains(QLatin1String("no longer among the removed people")),
                 "the user told");
    }
    QVERIFY2(r.dialogs.shown.isEmpty(), qPrintable(r.dialogs.shown.join('\n')));
    QCOMPARE(r.number("SELECT count(*) FROM Data WHERE LAST_NAME = 'Baker'"), 1);
    QVERIFY(binNames(r).isEmpty());
}

void TestRemovedPeople::putBackKeepsIdentityAndDates_data() {
    QTest::addColumn<bool>("fromBin");
    QTest::newRow("put back from the bin") << true;
    QTest::newRow("pasted back") << false;
}

// A person put back is the same person under its new ID: the UIDs other address books know it by (a sync meets
// its card again rather than removing it there) and the day it was added come along; another person's stay.
void TestRemovedPeople::putBackKeepsIdentityAndDates() {
    QFETCH(bool, fromBin);
    Rules r;
    QVERIFY2(r.file.ok(), r.file.error());
    DataConnection& c = r.file.conn();
    const qint64 ann = addPerson(c, {{Col::FIRST_NAME, "Ann"}, {Col::LAST_NAME, "Able"}});
    const qint64 bob = addPerson(c, {{Col::FIRST_NAME, "Bob"}, {Col::LAST_NAME, "Baker"}});
    const std::string a = std::to_string(ann), b = std::to_string(bob);
    c.db().exec("INSERT INTO PersonUID (UID, ID) VALUES ('ann-own', " + a + "), ('ann-phone', " + a +
                "), ('bob-own', " + b + ")");
    c.db().exec("UPDATE PersonDates SET ADDED = '2020-01-02 03:04:05' WHERE ID = " + a);
    QVERIFY2(r.open(), r.error.constData());
    QVERIFY(r.rs().FindFirstId(ann));
    r.editor.DelPerson();
    if (fromBin) {
        QVERIFY(r.editor.PutBackRemoved(binIdOf(r, "Able, Ann")));
    } else {
        r.editor.RedoPerson();
    }
    QVERIFY2(r.dialogs.shown.isEmpty(), qPrintable(r.dialogs.shown.join('\n')));
    const qint64 back = r.number("SELECT ID FROM Data WHERE LAST_NAME = 'Able'");
    QVERIFY(back > bob);
    const std::string n = std::to_string(back);
    QCOMPARE(r.number("SELECT count(*) FROM PersonUID WHERE UID IN ('ann-own', 'ann-phone') AND ID = " + n), 2);
    QCOMPARE(r.number("SELECT count(*) FROM PersonUID WHERE UID = 'bob-own' AND ID = " + b), 1);
    QCOMPARE(r.number("SELECT count(*) FROM PersonDates WHERE ADDED = '2020-01-02 03:04:05' AND ID = " + n), 1);
    QCOMPARE(r.number("SELECT count(*) FROM PersonDates WHERE ID = " + a), 0);
}

void TestRemovedPeople::binThatKeepsNothingRefusesTheRemoval_data() {
    QTest::addColumn<QString>("trigger"); // what another program put on the bin's table
    QTest::newRow("the row dropped before it is written")
        << "CREATE TRIGGER nobin BEFORE INSERT ON RemovedPerson BEGIN SELECT RAISE(IGNORE); END";
    QTest::newRow("the row taken out once written")
        << "CREATE TRIGGER nobin AFTER INSERT ON RemovedPerson BEGIN DELETE FROM RemovedPerson WHERE BinID = "
           "new.BinID; END";
}

// A removal whose person the bin does not keep is refused in words, and nobody is lost.
void TestRemovedPeople::binThatKeepsNothingRefusesTheRemoval() {
    QFETCH(QString, trigger);
    Rules r;
    QVERIFY2(r.file.ok(), r.file.error());
    DataConnection& c = r.file.conn();
    const qint64 ann = addPerson(c, {{Col::FIRST_NAME, "Ann"}, {Col::LAST_NAME, "Able"}});
    const qint64 bob = addPerson(c, {{Col::FIRST_NAME, "Bob"}, {Col::LAST_NAME, "Baker"}, {Col::REFERRED, ann}});
    c.db().exec(trigger.toStdString());
    QVERIFY2(r.open(), r.error.constData());
    QVERIFY(r.rs().FindFirstId(ann));
    r.editor.DelPerson();
    QCOMPARE(r.dialogs.messages.size(), 1);
    QVERIFY2(r.dialogs.messages[0].startsWith("This person could not be removed; nothing was changed.") &&
                 r.dialogs.messages[0].contains("RemovedPerson"),
             qPrintable(r.dialogs.messages[0]));
    QCOMPARE(r.number("SELECT count(*) FROM Data WHERE ID = " + std::to_string(ann)), 1);
    QCOMPARE(r.number("SELECT REFERRED FROM Data" + idIs(bob)), ann);
    QCOMPARE(r.number("SELECT count(*) FROM RemovedPerson"), 0);
    QVERIFY(!r.view.undoAvailable);
}

// A bin entry whose old ID another person holds now (an ID given again, or set by another program): the put back
// leaves that person's identities and dates with it.
void TestRemovedPeople::putBackLeavesAnotherPersonsIdentity() {
    Rules r;
    QVERIFY2(r.file.ok(), r.file.error());
    DataConnection& c = r.file.conn();
    const qint64 ann = addPerson(c, {{Col::FIRST_NAME, "Ann"}, {Col::LAST_NAME, "Able"}});
    QVERIFY2(r.open(), r.error.constData());
    QVERIFY(r.rs().FindFirstId(ann));
    r.editor.DelPerson();
    const std::string a = std::to_string(ann);
    c.db().exec("INSERT INTO Data (ID, FIRST_NAME, LAST_NAME) VALUES (" + a + ", 'Zed', 'Zorn')");
    c.db().exec("INSERT INTO PersonUID (UID, ID) VALUES ('zed-own', " + a + ")");
    c.db().exec("INSERT OR REPLACE INTO PersonDates (ID, ADDED, CHANGED) VALUES (" + a +
                ", '2021-05-06 07:08:09', '2021-05-06 07:08:09')");
    QVERIFY(r.editor.PutBackRemoved(binIdOf(r, "Able, Ann")));
    QVERIFY2(r.dialogs.shown.isEmpty(), qPrintable(r.dialogs.shown.join('\n')));
    QCOMPARE(r.number("SELECT ID FROM PersonUID WHERE UID = 'zed-own'"), ann);
    QCOMPARE(r.number("SELECT count(*) FROM PersonDates WHERE ADDED = '2021-05-06 07:08:09' AND ID = " + a), 1);
    QCOMPARE(r.number("SELECT count(*) FROM Data WHERE LAST_NAME IN ('Able', 'Zorn')"), 2);
}

void TestRemovedPeople::olderThanTheDaysKeptGo_data() {
    QTest::addColumn<int>("daysKept");
    QTest::addColumn<QStringList>("left");
    QTest::newRow("30 days") << 30 << QStringList({"Today", "Ten days"});
    QTest::newRow("5 days") << 5 << QStringList({"Today"});
}

void TestRemovedPeople::olderThanTheDaysKeptGo() {
    QFETCH(int, daysKept);
    QFETCH(QStringList, left);
    Rules r;
    QVERIFY2(r.open({"Ten days", "Forty days", "Today"}), r.error.constData());
    for (const char* name : {"Ten days", "Forty days", "Today"}) {
        QVERIFY(r.rs().FindFirst(Col::LAST_NAME, QString::fromLatin1(name)));
        r.editor.DelPerson();
    }
    SQLite::Database& db = r.file.conn().db();
    db.exec("UPDATE RemovedPerson SET REMOVED = datetime('now', '-10 days') WHERE LAST_NAME = 'Ten days'");
    db.exec("UPDATE RemovedPerson SET REMOVED = datetime('now', '-40 days') WHERE LAST_NAME = 'Forty days'");
    r.data1.recordset()->reload();
    RemovedPeople::dropOlderThan(r.file.path(), daysKept);
    QCOMPARE(binNames(r), left);
}

QTEST_GUILESS_MAIN(TestRemovedPeople)
#include "tst_removed_people.moc"
