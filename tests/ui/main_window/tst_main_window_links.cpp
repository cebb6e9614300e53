// SPDX-License-Identifier: GPL-3.0-or-later
// Referral links through removing and putting back on the real main window, checked in the file after the program
// has ended and started again: no link points at a person who is not there, a self-referral comes back pointing at
// the restored person, and a link left by another program to a missing person shows as "(removed)".
#include "core/db/data_connection.h"
#include "core/records/record_source.h"
#include "core/records/row_set.h"
#include "support/people_fixture.h"
#include "ui/app/program_end.h"
#include "ui/main_window/desk.h"

#include <QAction>
#include <QComboBox>
#include <QTest>

#include <SQLiteCpp/Database.h>
#include <SQLiteCpp/Statement.h>

namespace {
// The person of this last name shown in the main window.
bool show(Desk& d, const QString& last) {
    DataConnection c(d.app.dataFile(), DataConnection::Mode::ReadOnly);
    SQLite::Statement q(c.db(), "SELECT max(ID) FROM Data WHERE LAST_NAME = ?");
    q.bind(1, last.toStdString());
    if (!q.executeStep() || q.getColumn(0).isNull())
        return false;
    if (!d.w->Data1().recordset()->FindFirstId(q.getColumn(0).getInt64()))
        return false;
    d.w->NextPrevCheck();
    return true;
}

void action(Desk& d, const char* name) {
    d.w->findChild<QAction*>(QLatin1String(name))->trigger();
}

// Each person's referrer as "Last->Referrer's last" ("Last->" for nobody), in last-name order.
QStringList links(const Desk& d) {
    DataConnection c(d.app.dataFile(), DataConnection::Mode::ReadOnly);
    SQLite::Statement q(c.db(), "SELECT p.LAST_NAME, coalesce(r.LAST_NAME, '') FROM Data p LEFT JOIN Data r "
                                "ON r.ID = p.REFERRED ORDER BY p.LAST_NAME, p.ID");
    QStringList out;
    while (q.executeStep())
        out << QString::fromStdString(q.getColumn(0).getString() + "->" + q.getColumn(1).getString());
    return out;
}

void refer(DataConnection& c, qint64 who, qint64 referrer) {
    SQLite::Statement u(c.db(), "UPDATE Data SET REFERRED = ? WHERE ID = ?");
    u.bind(1, static_cast<int64_t>(referrer));
    u.bind(2, static_cast<int64_t>(who));
    u.exec();
}
} // namespace

class TestMainWindowLinks : public QObject {
    Q_OBJECT
private slots:
    void init() { ProgramEnd::reset(); }

    void putBack_data();
    void putBack();
    void linkToAMissingPersonShowsRemoved();
};

void TestMainWindowLinks::putBack_data() {
    QTest::addColumn<QString>("people");    // "Last" or "Last>Referrer", blank-separated
    QTest::addColumn<QStringList>("steps"); // "remove Last", "back", "gone Last" (removed by another program)
    QTest::addColumn<QStringList>("links"); // after a restart
    QTest::addColumn<QString>("shown");     // the restored person's referred-by box after the restart
    QTest::newRow("a self-referral") << "Adams Kqz2x>Kqz2x" << QStringList{"remove Kqz2x", "back"}
                                     << QStringList{"Adams->", "Kqz2x->Kqz2x"} << "Kqz2x, FKqz2x  ";
    QTest::newRow("a referrer of three who is also referred")
        << "Quinn Rey>Quinn Adams>Rey Baker>Rey Cole>Rey" << QStringList{"remove Rey", "back"}
        << QStringList{"Adams->Rey", "Baker->Rey", "Cole->Rey", "Quinn->", "Rey->Quinn"} << "Quinn, FQuinn  ";
    QTest::newRow("a person removed twice")
        << "Adams>Kqz2x Kqz2x>Kqz2x" << QStringList{"remove Kqz2x", "back", "remove Kqz2x", "back"}
        << QStringList{"Adams->Kqz2x", "Kqz2x->Kqz2x"} << "Kqz2x, FKqz2x  ";
    QTest::newRow("a referrer removed meanwhile by another program")
        << "Quinn Rey>Quinn Adams>Rey" << QStringList{"remove Rey", "gone Quinn", "back"}
        << QStringList{"Adams->Rey", "Rey->"} << "";
}

// After a put-back no link points at a person who is not there, and every link to the removed person comes
// back to the restored one, its own included.
void TestMainWindowLinks::putBack() {
    QFETCH(QString, people);
    QFETCH(QStringList, steps);
    QFETCH(QString, shown);
    Desk d;
    {
        DataConnection c = d.conn();
        QHash<QString, qint64> ids;
        for (const QString& p : people.split(' '))
            ids[p.section('>', 0, 0)] =
                addPerson(c, {{Col::FIRST_NAME, "F" + p.section('>', 0, 0)}, {Col::LAST_NAME, p.section('>', 0, 0)}});
        for (const QString& p : people.split(' '))
            if (p.contains('>'))
                refer(c, ids[p.section('>', 0, 0)], ids[p.section('>', 1)]);
    }
    QVERIFY(d.open());
    QString restored;
    for (const QString& step : steps) {
        const QString who = step.section(' ', 1);
        if (step.startsWith("remove")) {
            QVERIFY(show(d, who));
            action(d, "mdel");
            restored = who;
        } else if (step.startsWith("gone")) {
            DataConnection c = d.conn();
            SQLite::Statement del(c.db(), "DELETE FROM Data WHERE LAST_NAME = ?");
            del.bind(1, who.toStdString());
            del.exec();
        } else {
            action(d, "mundo");
        }
    }
    d.click("Picture6");
    QVERIFY(ProgramEnd::ended());
    QVERIFY2(d.dialogs.shown.isEmpty(), qPrintable(d.dialogs.shown.join('\n')));
    d.w.reset();

    QTEST(links(d), "links");
    QCOMPARE(d.stored("SELECT count(*) FROM Data WHERE REFERRED <> 0 AND REFERRED NOT IN (SELECT ID FROM Data)"), 0);
    ProgramEnd::reset();
    QVERIFY(d.open());
    QVERIFY(show(d, restored));
    QCOMPARE(d.c<QComboBox>("DBCombo1")->currentText(), shown);
}

// A link that another program left pointing at a missing person shows as "(removed)" in the referred-by box, not
// as a blank, and the file keeps it as it was.
void TestMainWindowLinks::linkToAMissingPersonShowsRemoved() {
    Desk d;
    {
        DataConnection c = d.conn();
        refer(c, addPerson(c, {{Col::FIRST_NAME, "Ann"}, {Col::LAST_NAME, "Adams"}}), 999);
        refer(c, addPerson(c, {{Col::FIRST_NAME, "Bob"}, {Col::LAST_NAME, "Baker"}}), 0);
    }
    QVERIFY(d.open());
    auto* box = d.c<QComboBox>("DBCombo1");
    QCOMPARE(d.last(), QString("Adams"));
    QCOMPARE(box->currentIndex(), -1);
    QCOMPARE(box->placeholderText(), QString("(removed)"));
    d.click("Picture3"); // a link cleared by a removal names nobody: blank
    QCOMPARE(d.last(), QString("Baker"));
    QCOMPARE(box->placeholderText(), QString());
    d.click("Picture2");
    QCOMPARE(box->placeholderText(), QString("(removed)"));
    d.click("Picture6");
    QVERIFY(ProgramEnd::ended());
    QCOMPARE(d.stored("SELECT count(*) FROM Data WHERE LAST_NAME = 'Adams' AND REFERRED = 999"), 1);
    QVERIFY2(d.dialogs.shown.isEmpty(), qPrintable(d.dialogs.shown.join('\n')));
}

QTEST_MAIN(TestMainWindowLinks)
#include "tst_main_window_links.moc"
