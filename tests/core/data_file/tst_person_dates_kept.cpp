// SPDX-License-Identifier: GPL-3.0-or-later
// The dates the people were added and changed (table PersonDates) go wherever the people go: through the check,
// the salvage of a broken file, the compaction and backup of every start, and a move to another folder.
#include "core/app/paths.h"
#include "core/data_file/data_file_check.h"
#include "core/data_file/relocation/data_file_move.h"
#include "core/data_file/repair/data_file_salvage.h"
#include "data_file_fixtures.h"
#include "start_up_fixtures.h"

#include <SQLiteCpp/Database.h>
#include <SQLiteCpp/Statement.h>

#include <QDir>
#include <QTemporaryDir>
#include <QTest>

namespace {
// Every person's dates as "ID|ADDED|CHANGED", in ID order; empty when the file has none.
QStringList datesOf(const QString& path) {
    QStringList rows;
    try {
        SQLite::Database db(nativePath(path), SQLite::OPEN_READONLY);
        SQLite::Statement q(db, "SELECT ID, ifnull(ADDED, '-'), CHANGED FROM PersonDates ORDER BY ID");
        while (q.executeStep())
            rows << QStringLiteral("%1|%2|%3")
                        .arg(q.getColumn(0).getInt64())
                        .arg(q.getColumn(1).getText(), q.getColumn(2).getText());
    } catch (const std::exception&) {
    }
    return rows;
}

[[nodiscard]] bool stampPeople(const QString& path, int n) {
    try {
        SQLite::Database db(nativePath(path), SQLite::OPEN_READWRITE);
        db.exec("INSERT INTO PersonDates (ID, ADDED, CHANGED) SELECT ID, CASE WHEN ID % 3 THEN "
                "datetime('2025-01-01', '+' || ID || ' hours') END, datetime('2026-01-01', '+' || ID || ' minutes') "
                "FROM Data WHERE ID <= " +
                std::to_string(n));
        return true;
    } catch (const std::exception& e) {
        qWarning("%s", e.what());
        return false;
    }
}
} // namespace

class TestPersonDatesKept : public QObject {
    Q_OBJECT
private slots:
    void fileFromBeforeTheDatesIsGood();
    void salvageKeepsThem();
    void startAndMoveKeepThem();
};

void TestPersonDatesKept::fileFromBeforeTheDatesIsGood() {
    QTemporaryDir dir;
    const QString data = dir.filePath("roster.mdb");
    QVERIFY(makePeopleFile(data, 10));
    {
        SQLite::Database db(nativePath(data), SQLite::OPEN_READWRITE);
        db.exec("DROP TABLE PersonDates");
    }
    QCOMPARE(checkDataFile(data), DataFileHealth::Good);
    const auto s = startUp(dir.path());
    QVERIFY(s->ok);
    QVERIFY2(s->dialogs.allDone(), qPrintable(s->dialogs.report()));
    QVERIFY(s->dialogs.messages.isEmpty()); // nothing to tell: nothing was damaged
}

void TestPersonDatesKept::salvageKeepsThem() {
    QTemporaryDir dir;
    const QString data = dir.filePath("roster.mdb");
    QVERIFY(makePeopleFile(data, kPeople));
    QVERIFY(stampPeople(data, kPeople));
    const QStringList dates = datesOf(data);
    QCOMPARE(dates.size(), kPeople);
    const QList<int> leaves = pagesOf(data, "Data", "leaf");
    QVERIFY(overwritePage(data, leaves.last()));
    const QString to = dir.filePath("salvaged.mdb");
    const SalvageResult r = salvagePeople(data, to);
    QVERIFY(r.saved > 0 && r.saved < kPeople);
    QVERIFY2(r.notKept.isEmpty(), qPrintable(r.notKept.join(',')));
    // Every date comes along as it was, those of the people lost too (ready for a person who comes back).
    QCOMPARE(datesOf(to), dates);
}

void TestPersonDatesKept::startAndMoveKeepThem() {
    QTemporaryDir dir;
    const QString data = dir.filePath("roster.mdb");
    QVERIFY(makePeopleFile(data, 300));
    QVERIFY(stampPeople(data, 300));
    const QStringList dates = datesOf(data);
    const auto s = startUp(dir.path());
    QVERIFY(s->ok);
    QCOMPARE(datesOf(data), dates);                         // the compacted file
    QCOMPARE(datesOf(dir.filePath("rostback.mdb")), dates); // the backup
    QTemporaryDir other;
    const DataFilesMove m = moveDataFiles(dir.path(), other.path());
    QVERIFY2(m.moved, qPrintable(m.problem));
    QCOMPARE(datesOf(QDir(other.path()).filePath("roster.mdb")), dates);
}

QTEST_GUILESS_MAIN(TestPersonDatesKept)
#include "tst_person_dates_kept.moc"
