// SPDX-License-Identifier: GPL-3.0-or-later
// A damaged data file on a disk that has no room for its repair: the file stays as it is, the user is told, and
// the program ends. The disk is made full for the start-up helper's process alone by a limit on the size of the
// files it writes: the kept copy of the damaged file just fits, and any file that grows past it fails to write.
#include "core/app/paths.h"
#include "data_file_fixtures.h"
#include "start_up_fixtures.h"
#include "support/file_fixture.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

#include <SQLiteCpp/Database.h>

class TestNoRoom : public QObject {
    Q_OBJECT
private slots:
    void damagedFileWithNoRoomIsLeftAlone_data();
    void damagedFileWithNoRoomIsLeftAlone();
    void noRoomForTheBackupIsTold();
};

void TestNoRoom::damagedFileWithNoRoomIsLeftAlone_data() {
    QTest::addColumn<QString>("object"); // the table or index one of whose leaf pages is broken
    QTest::addColumn<bool>("salvaged");  // with room, the repair salvages the people (rather than mend in place)
    // The index is built again in place: its new pages do not fit.
    QTest::newRow("index page, no room") << "LAST_NAME" << false;
    // The people are salvaged into a new file, which does not fit beside the damaged one.
    QTest::newRow("page of Data, no room") << "Data" << true;
}

void TestNoRoom::damagedFileWithNoRoomIsLeftAlone() {
    QFETCH(QString, object);
    QFETCH(bool, salvaged);
    QTemporaryDir dir;
    const QString data = dir.filePath("roster.mdb");
    QVERIFY(makePeopleFile(data, kPeople));
    {
        // Compacted, as every start leaves it: the salvage, which writes its file row by row, needs more room.
        SQLite::Database db(nativePath(data), SQLite::OPEN_READWRITE);
        db.exec("VACUUM");
    }
    const QList<int> leaves = pagesOf(data, object, "leaf");
    QVERIFY(leaves.size() > 2);
    QVERIFY(overwritePage(data, leaves[leaves.size() / 2]));
    const QByteArray damaged = readFile(data);

    // With room, the same file is repaired: it is the disk, not the damage, that stops the repair below.
    {
        QTemporaryDir roomy;
        QVERIFY(writeFile(roomy.filePath("roster.mdb"), damaged));
        const auto s = startUp(roomy.path());
        QVERIFY(s->ok);
        QVERIFY(peopleIn(roomy.filePath("roster.mdb")) > kPeople - 100);
        QCOMPARE(s->dialogs.messages.size(), salvaged ? 1 : 0);
        if (salvaged) // the repaired file is larger than the limit below
            QVERIFY(QFile(roomy.filePath("rostback.mdb")).size() > damaged.size());
    }

    QProcess p;
    startHelperWithFileLimit(p, dir.path(), damaged.size());
    QVERIFY(p.waitForFinished(60000));
    const QString out = QString::fromLocal8Bit(p.readAllStandardOutput());
    QVERIFY2(p.exitCode() == 1, qPrintable(out)); // the program ends
    QVERIFY2(!out.contains("question:"), qPrintable(out));
    const QString told = "message: The data file " + data +
                         " is damaged, and there is not enough room on the disk to repair it. Nothing was changed.";
    QVERIFY2(out.contains(told), qPrintable(out));
    QVERIFY2(out.contains("Free some space and start Zindo again."), qPrintable(out));
    QVERIFY2(out.trimmed().endsWith("ended"), qPrintable(out));
    QCOMPARE(out.count("message:"), 1);

    // Every person is still in the data file, byte for byte as it was; the copy kept aside first may stay.
    QCOMPARE(readFile(data), damaged);
    QCOMPARE(folderListing(dir.path()), sorted({"roster.damaged-*.mdb", "roster.mdb"}));
    const QStringList kept = QDir(dir.path()).entryList({"roster.damaged-*"});
    QCOMPARE(readFile(dir.filePath(kept.value(0))), damaged);
}

// A sound data file on a disk without room for its compacted copy (after a move there, say): the start goes on
// with the file as it is, and every start that cannot make the backup says so once, with the reason and the folder.
void TestNoRoom::noRoomForTheBackupIsTold() {
    QTemporaryDir dir;
    const QString data = dir.filePath("roster.mdb");
    QVERIFY(makePeopleFile(data, kPeople));
    const QByteArray before = readFile(data);
    for (int round = 1; round <= 2; ++round) {
        QProcess p;
        startHelperWithFileLimit(p, dir.path(), before.size() / 2);
        QVERIFY(p.waitForFinished(60000));
        const QString out = QString::fromLocal8Bit(p.readAllStandardOutput());
        QVERIFY2(p.exitCode() == 0, qPrintable(out));
        QCOMPARE(out.count("message:"), 1);
        QVERIFY2(out.contains("message: Zindo could not make the automatic backup of the data file in " + dir.path() +
                              " at this start (there is not enough room on the disk)."),
                 qPrintable(out));
        QVERIFY2(out.contains("Free some space on that disk so that the next start can make the backup."),
                 qPrintable(out));
        QCOMPARE(readFile(data), before);
        QCOMPARE(folderListing(dir.path()), QStringList{"roster.mdb"});
    }
}

QTEST_GUILESS_MAIN(TestNoRoom)
#include "tst_no_room.moc"
