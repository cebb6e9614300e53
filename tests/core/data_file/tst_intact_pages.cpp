// SPDX-License-Identifier: GPL-3.0-or-later
// Whatever else of a data file is damaged (its header, its last page cut short, a page of table Data), everyone on
// an intact page is saved; the people that do not read come from the automatic backup where it holds them, and the
// user is told how many did.
#include "core/db/data_connection.h"
#include "data_file_fixtures.h"
#include "start_up_fixtures.h"
#include "support/file_fixture.h"

#include <QDir>
#include <QFile>
#include <QSet>
#include <QTemporaryDir>
#include <QTest>

namespace {
enum Damage {
    PageCountTooSmall,
    PageCountTooLarge,
    PageSizeSmaller,
    PageSizeLarger,
    PageSizeInvalid,
    MagicString,
    LastPageCutAtItsCells, // nothing of the last page's cells is left
    LastPageCutInTheMiddle,
    DataLeaf,
    DataLeafAndIndexes, // no index tells who was lost
};
enum Backup {
    NoBackup,
    SameAsData,   // the data file as it was at the previous start
    HoldsDeleted, // people deleted since the previous start are still in it
};

QByteArray be(quint32 v, int n) {
    QByteArray out(n, '\0');
    for (int i = n - 1; i >= 0; --i, v >>= 8)
        out[i] = static_cast<char>(v & 0xFF);
    return out;
}

// Rows by ID.
QMap<qint64, QString> byId(const QStringList& rows) {
    QMap<qint64, QString> m;
    for (const QString& row : rows)
        m.insert(row.section('|', 0, 0).toLongLong(), row);
    return m;
}
} // namespace

class TestIntactPages : public QObject {
    Q_OBJECT
private slots:
    void peopleOnIntactPagesAreSaved_data();
    void peopleOnIntactPagesAreSaved();
};

void TestIntactPages::peopleOnIntactPagesAreSaved_data() {
    QTest::addColumn<int>("damage");
    QTest::addColumn<int>("backup");
    const std::pair<const char*, Damage> header[] = {
        {"page count 1", PageCountTooSmall}, {"page count too large", PageCountTooLarge},
        {"page size 1024", PageSizeSmaller}, {"page size 8192", PageSizeLarger},
        {"page size 1000", PageSizeInvalid}, {"magic string", MagicString},
    };
    for (const auto& [name, damage] : header)
        QTest::newRow(name) << int(damage) << int(NoBackup);
    QTest::newRow("last page cut at its cells") << int(LastPageCutAtItsCells) << int(NoBackup);
    QTest::newRow("last page cut in the middle") << int(LastPageCutInTheMiddle) << int(NoBackup);
    QTest::newRow("last page cut at its cells, backup") << int(LastPageCutAtItsCells) << int(SameAsData);
    QTest::newRow("last page cut in the middle, backup") << int(LastPageCutInTheMiddle) << int(SameAsData);
    QTest::newRow("leaf of Data, backup") << int(DataLeaf) << int(SameAsData);
    QTest::newRow("leaf of Data, backup holds deleted people") << int(DataLeaf) << int(HoldsDeleted);
    QTest::newRow("leaf of Data and its indexes") << int(DataLeafAndIndexes) << int(NoBackup);
    QTest::newRow("leaf of Data and its indexes, backup") << int(DataLeafAndIndexes) << int(SameAsData);
}

void TestIntactPages::peopleOnIntactPagesAreSaved() {
    QFETCH(int, damage);
    QFETCH(int, backup);
    QTemporaryDir dir;
    const QString data = dir.filePath("roster.mdb"), backupFile = dir.filePath("rostback.mdb");
    QVERIFY(makePeopleFile(data, kPeople));
    QVERIFY(growUntilLastPageIsDataLeaf(data));
    if (backup != NoBackup)
        QVERIFY(QFile::copy(data, backupFile));
    if (backup == HoldsDeleted)
        QVERIFY(deletePeople(data, 1, 30));
    const QMap<qint64, QString> original = byId(dumpPeople(data));
    const QMap<qint64, QString> inBackup = byId(dumpPeople(backupFile));
    const QMap<int, QList<qint64>> byLeaf = rowidsByLeaf(data, "Data");
    QVERIFY(byLeaf.size() > 10);
    const int lastPage = pageCount(data);
    QVERIFY(byLeaf.contains(lastPage));
    const qint64 size = QFileInfo(data).size();
    QList<QList<int>> indexLeaves;
    for (const char* index : {"ID", "PrimaryKey"}) {
        indexLeaves << pagesOf(data, index, "leaf");
        QVERIFY(indexLeaves.last().size() > 2);
    }

    // The people the damage makes unreadable from the file itself; for a cut in the middle of the last page,
    // some of that page's people (those whose cells lie before the cut still read).
    QList<qint64> unreadable;
    bool someOfThem = false;
    switch (damage) {
    case PageCountTooSmall:
        QVERIFY(writeAt(data, 28, be(1, 4)));
        break;
    case PageCountTooLarge:
        QVERIFY(writeAt(data, 28, be(1000000, 4)));
        break;
    case PageSizeSmaller:
        QVERIFY(writeAt(data, 16, be(1024, 2)));
        break;
    case PageSizeLarger:
        QVERIFY(writeAt(data, 16, be(8192, 2)));
        break;
    case PageSizeInvalid:
        QVERIFY(writeAt(data, 16, be(1000, 2)));
        break;
    case MagicString:
        QVERIFY(writeAt(data, 0, QByteArray("SQLite format 2", 15)));
        break;
    case LastPageCutAtItsCells: {
        const int cells = cellAreaStart(data, lastPage);
        QVERIFY(cells > 0 && cells < 4096);
        QVERIFY(QFile::resize(data, size - 4096 + cells));
        unreadable = byLeaf.value(lastPage);
        break;
    }
    case LastPageCutInTheMiddle: {
        const int cells = cellAreaStart(data, lastPage);
        QVERIFY(cells > 0 && cells < 4096);
        QVERIFY(QFile::resize(data, size - 4096 + (cells + 4096) / 2));
        unreadable = byLeaf.value(lastPage);
        someOfThem = true;
        break;
    }
    case DataLeaf:
    case DataLeafAndIndexes: {
        const QList<int> leaves = byLeaf.keys();
        const int page = leaves[leaves.size() / 2];
        unreadable = byLeaf.value(page);
        QVERIFY(!unreadable.contains(1)); // not among the people deleted since the backup
        QVERIFY(overwritePage(data, page));
        if (damage == DataLeafAndIndexes) {
            for (const QList<int>& pages : indexLeaves)
                QVERIFY(overwritePage(data, pages[pages.size() / 2]));
        }
        break;
    }
    }
    QCOMPARE(unreadable.isEmpty(), damage <= MagicString);
    const QByteArray damaged = readFile(data);

    const auto s = startUp(dir.path());
    QVERIFY(s->ok);
    QVERIFY2(s->dialogs.allDone(), qPrintable(s->dialogs.report()));

    // Everyone the file still holds is there as they were; of the unreadable ones, those the backup holds.
    const QMap<qint64, QString> after = byId(dumpPeople(data));
    QMap<qint64, QString> expected = original;
    qint64 fromBackup = 0, lost = 0;
    for (qint64 id : unreadable) {
        if (inBackup.contains(id))
            ++fromBackup;
        else if (!someOfThem)
            expected.remove(id), ++lost;
    }
    const bool knownLoss = damage != DataLeafAndIndexes;
    if (!knownLoss) {
        // Nobody tells which people were lost: the backup gives everyone the repaired file lacks.
        for (auto it = inBackup.begin(); it != inBackup.end(); ++it)
            expected.insert(it.key(), it.value());
    }
    if (someOfThem && backup == NoBackup) {
        // Some of the last page's people read, the others are lost; nobody else is.
        for (auto it = after.begin(); it != after.end(); ++it)
            QCOMPARE(it.value(), original.value(it.key()));
        for (auto it = original.begin(); it != original.end(); ++it)
            QVERIFY2(after.contains(it.key()) || unreadable.contains(it.key()), qPrintable(it.value()));
        lost = original.size() - after.size();
        QVERIFY(lost > 0 && lost < unreadable.size());
    } else {
        QCOMPARE(after, expected);
    }
    if (someOfThem && backup != NoBackup)
        fromBackup = -1; // as many as did not read, which the test does not know

    // What the user is told.
    const qint64 saved = after.size();
    QStringList told;
    if (lost > 0 || !knownLoss)
        told << (knownLoss ? QString("It has been repaired, but not everyone in it could be read: %1 people were saved "
                                     "and %2 were lost.")
                                 .arg(saved)
                                 .arg(lost)
                           : QString("It has been repaired, but not everyone in it could be read: %1 people were "
                                     "saved, and some could not be read.")
                                 .arg(saved));
    else if (fromBackup != 0 || inBackup.size() > saved)
        told << QString("It has been repaired: all %1 people were saved.").arg(saved);
    if (fromBackup > 0 && knownLoss)
        told << QString("\r%1 of them could not be read from the damaged file and were taken from the automatic "
                        "backup of the previous start, as they were then.\r")
                    .arg(fromBackup);
    if (fromBackup < 0)
        told << " of them could not be read from the damaged file and were taken from the automatic backup of the "
                "previous start, as they were then.\r";
    if (!knownLoss && backup != NoBackup)
        told << "were taken from the automatic backup of the previous start, as they were then. People deleted since "
                "that start may be among them.";
    if (inBackup.size() > saved)
        told << QString("\rThe automatic backup of the previous start holds %1 people, %2 more than the repaired file.")
                    .arg(inBackup.size())
                    .arg(inBackup.size() - saved);
    if (told.isEmpty()) {
        QCOMPARE(s->dialogs.messages, QStringList{}); // nobody was lost: nothing to tell
    } else {
        QCOMPARE(s->dialogs.messages.size(), 1);
        for (const QString& part : told)
            QVERIFY2(s->dialogs.messages[0].contains(part), qPrintable(s->dialogs.messages[0] + "\n" + part));
    }

    // The damaged file was kept aside as it was, and the repaired one is sound.
    const QStringList kept = QDir(dir.path()).entryList({"roster.damaged-*"});
    QCOMPARE(kept.size(), 1);
    QCOMPARE(readFile(dir.filePath(kept.first())), damaged);
    QVERIFY(integrityOk(data));
    QCOMPARE(QFileInfo(data).size() % 4096, 0);
}

QTEST_GUILESS_MAIN(TestIntactPages)
#include "tst_intact_pages.moc"
