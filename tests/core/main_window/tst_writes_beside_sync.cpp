// SPDX-License-Identifier: GPL-3.0-or-later
// The sync with an address book server writes the data file through a connection of its own. What the user
// writes in the main window meanwhile waits for the sync's short write to end, and is never refused for it.
#include "core/duplicates/person_merge.h"
#include "core/removed/removed_people.h"
#include "rules_fixture.h"

#include <SQLiteCpp/Database.h>

#include <QTest>

#include <chrono>
#include <thread>

namespace {
// A write of the sync's under way on its own connection, as one of its state's short transactions: ended a
// moment later, from another thread.
class SyncWriting {
public:
    explicit SyncWriting(const QString& path, int milliseconds) : m_db(path.toStdString(), SQLite::OPEN_READWRITE) {
        m_db.exec("BEGIN IMMEDIATE");
        m_db.exec("CREATE TABLE IF NOT EXISTS SyncState (UID TEXT PRIMARY KEY NOT NULL, HREF TEXT NOT NULL, ETAG "
                  "TEXT, DIGEST TEXT, REFERRER TEXT, FIELDS TEXT)");
        m_db.exec("INSERT INTO SyncState (UID, HREF) VALUES ('urn:uuid:1', '/alice/book/1.vcf')");
        m_ending = std::thread([this, milliseconds] {
            std::this_thread::sleep_for(std::chrono::milliseconds(milliseconds));
            m_db.exec("COMMIT");
        });
    }
    ~SyncWriting() { m_ending.join(); }

private:
    SQLite::Database m_db;
    std::thread m_ending;
};
} // namespace

class TestWritesBesideSync : public QObject {
    Q_OBJECT
private slots:
    void userWritesWait_data();
    void userWritesWait();
};

void TestWritesBesideSync::userWritesWait_data() {
    QTest::addColumn<QString>("write");
    QTest::newRow("a change saved") << "save";
    QTest::newRow("a person removed") << "remove";
    QTest::newRow("Paste back") << "paste back";
    QTest::newRow("put back from the removed people") << "put back";
    QTest::newRow("two people merged") << "merge";
}

void TestWritesBesideSync::userWritesWait() {
    QFETCH(QString, write);
    Rules r;
    QVERIFY2(r.open({"Adams", "Baker", "Cole"}), r.error.constData());
    const qint64 adams = r.number("SELECT ID FROM Data WHERE LAST_NAME = 'Adams'");
    const qint64 baker = r.number("SELECT ID FROM Data WHERE LAST_NAME = 'Baker'");
    QVERIFY(r.rs().FindFirstId(adams));
    if (write == "paste back" || write == "put back") {
        r.editor.DelPerson();
        QVERIFY2(r.dialogs.shown.isEmpty(), qPrintable(r.dialogs.shown.join('\n')));
    }
    // Another look at the file first, as the window takes now and then: the sync wrote a moment ago.
    r.file.conn().db().exec("UPDATE Data SET CITY = 'Tulsa' WHERE ID = " + std::to_string(baker));

    try {
        SyncWriting sync(r.file.path(), 400);
        if (write == "save") {
            r.rs().setField(Col::CITY, "Reno");
            QVERIFY(r.editor.Update());
        } else if (write == "remove") {
            r.editor.DelPerson();
        } else if (write == "paste back") {
            r.editor.RedoPerson();
        } else if (write == "put back") {
            DataConnection& own = *r.data1.connection();
            const QList<RemovedPeople::Entry> bin = RemovedPeople::list(own.db());
            QCOMPARE(bin.size(), 1);
            QVERIFY(RemovedPeople::putBack(own, bin[0].binId) != 0);
        } else {
            PersonMerge(*r.data1.connection()).merge(baker, adams);
        }
    } catch (const std::exception& e) {
        QFAIL(e.what());
    }
    QVERIFY2(r.dialogs.shown.isEmpty(), qPrintable(r.dialogs.shown.join('\n')));
    const qint64 adamses = r.number("SELECT count(*) FROM Data WHERE LAST_NAME = 'Adams'");
    QCOMPARE(adamses, write == "remove" || write == "merge" ? 0 : 1);
    if (write == "save")
        QCOMPARE(r.text("SELECT CITY FROM Data WHERE LAST_NAME = 'Adams'"), QString("Reno"));
    QCOMPARE(r.number("SELECT count(*) FROM SyncState"), 1);
}

QTEST_GUILESS_MAIN(TestWritesBesideSync)
#include "tst_writes_beside_sync.moc"
