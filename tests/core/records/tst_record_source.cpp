// SPDX-License-Identifier: GPL-3.0-or-later
// The record source the window's fields are bound to: the row set in force, replaced by one the window opened
// itself, run again by Refresh(), and moved to another data file.
#include "core/db/data_connection.h"
#include "core/db/saved_query.h"
#include "core/db/schema.h"
#include "core/records/record_source.h"
#include "core/records/row_set.h"
#include "support/people_fixture.h"
#include "support/temp_data_file.h"

#include <SQLiteCpp/Database.h>
#include <SQLiteCpp/Statement.h>

#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

using IdList = QList<qint64>;

class TestRecordSource : public QObject {
    Q_OBJECT
private slots:
    void recordSourceRefreshAndReplace();
    void recordSourceOtherFile();
};

void TestRecordSource::recordSourceRefreshAndReplace() {
    TempDataFile file;
    QVERIFY2(file.ok(), file.error());
    const IdList ids{addPerson(file.conn(), {{Col::LAST_NAME, "Adams"}}),
                     addPerson(file.conn(), {{Col::LAST_NAME, "Baker"}}),
                     addPerson(file.conn(), {{Col::LAST_NAME, "Carter"}, {Col::COMPANY, "Acme"}})};
    RecordSource data1;
    QVERIFY(!data1.recordset());
    data1.setDatabaseName(file.path());
    data1.setRecordSource("DATA");
    QSignalSpy changed(&data1, &RecordSource::currentChanged);
    QSignalSpy replaced(&data1, &RecordSource::recordsetReplaced);
    QSignalSpy written(&data1, &RecordSource::rowWritten);
    data1.Refresh();
    QVERIFY(data1.recordset());
    QCOMPARE(data1.recordset()->current().id(), ids[0]);
    QCOMPARE(replaced.size(), 1);
    QVERIFY(changed.size() >= 1);

    // A group the window opened itself replaces the set in force; the old one's signals no longer arrive.
    std::shared_ptr<RowSet> old = data1.recordsetShared();
    std::shared_ptr<RowSet> group = data1.openRowSet(RowSourceName::ZindoIT, {{"f", "*acme*"}});
    QCOMPARE(group->connection(), data1.connection());
    QCOMPARE(data1.recordset(), old.get()); // not in force yet
    data1.setRecordset(group);
    QCOMPARE(data1.recordset(), group.get());
    QCOMPARE(replaced.size(), 2);
    changed.clear();
    old->MoveNext();
    QCOMPARE(changed.size(), 0);
    group->setField(Col::CITY, "Boston");
    data1.UpdateRecord();
    QCOMPARE(written.size(), 1);
    QCOMPARE(written[0][0].toLongLong(), ids[2]);
    // Read back by hand, not through the code under test.
    SQLite::Statement city(file.conn().db(), "SELECT CITY FROM Data WHERE ID = ?");
    city.bind(1, static_cast<int64_t>(ids[2]));
    QVERIFY(city.executeStep());
    QCOMPARE(QString::fromStdString(city.getColumn(0).getString()), QString("Boston"));

    // Refresh runs the source's own row source again, whatever set was in force.
    data1.Refresh();
    QCOMPARE(data1.recordset()->RecordCount(), 3);
    QCOMPARE(data1.recordset()->source(), QString("DATA"));
    QCOMPARE(data1.recordset()->current().id(), ids[0]);
}

void TestRecordSource::recordSourceOtherFile() {
    TempDataFile file;
    QVERIFY2(file.ok(), file.error());
    addPerson(file.conn(), {{Col::LAST_NAME, "Here"}});
    QTemporaryDir otherDir;
    const QString otherPath = otherDir.filePath("roster.mdb");
    createEmptyDataFile(otherPath);
    {
        DataConnection other(otherPath);
        addPerson(other, {{Col::LAST_NAME, "There"}});
        addPerson(other, {{Col::LAST_NAME, "Too"}});
    }
    RecordSource data1;
    data1.setDatabaseName(file.path());
    data1.Refresh();
    const auto firstConnection = data1.connection();
    data1.setDatabaseName(otherPath); // takes effect at the next Refresh
    QCOMPARE(data1.recordset()->current()[Col::LAST_NAME].toString(), QString("Here"));
    data1.Refresh();
    QVERIFY(data1.connection() != firstConnection);
    QCOMPARE(data1.recordset()->RecordCount(), 2);
    QCOMPARE(data1.recordset()->current()[Col::LAST_NAME].toString(), QString("There"));
    // A file that cannot be opened leaves the source as it was.
    data1.setDatabaseName(otherDir.filePath("missing/roster.mdb"));
    QVERIFY_THROWS_EXCEPTION(DataError, data1.Refresh());
    QCOMPARE(data1.recordset()->RecordCount(), 2);
    QCOMPARE(data1.connection()->path(), otherPath);
}

QTEST_GUILESS_MAIN(TestRecordSource)
#include "tst_record_source.moc"
