// SPDX-License-Identifier: GPL-3.0-or-later
// A leaf page of table Data torn as a sector that was half written: the count still passes and VACUUM INTO may
// even succeed, but its copy does not pass its own check. Nothing may replace the sound backup or the repairable
// original with such a copy, start after start.
#include "core/db/data_connection.h"
#include "data_file_fixtures.h"
#include "start_up_fixtures.h"
#include "support/file_fixture.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

namespace {
constexpr int kManyPeople = 32767;
constexpr int kPage = 4096;
} // namespace

class TestTornPages : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void tornLeafPage_data();
    void tornLeafPage();

private:
    QTemporaryDir m_dir;
    QString m_source; // 32,767 people, sound
    QStringList m_everyone;
};

void TestTornPages::initTestCase() {
    m_source = m_dir.filePath("source.mdb");
    QVERIFY(makePeopleFile(m_source, kManyPeople));
    m_everyone = dumpPeople(m_source);
    QCOMPARE(m_everyone.size(), kManyPeople);
}

void TestTornPages::tornLeafPage_data() {
    QTest::addColumn<int>("offset"); // within the page
    QTest::addColumn<int>("size");
    // What the torn sector holds: a fixed content, or (when empty) what the same place of another leaf page holds,
    // as a sector left from an earlier write would.
    QTest::addColumn<QByteArray>("bytes");
    QTest::newRow("last 512 bytes of the page, zeros") << kPage - 512 << 512 << QByteArray(512, '\0');
    QTest::newRow("3 bytes of the cell-pointer array") << 12 << 3 << QByteArray("\x0f\xa1\x33", 3);
    QTest::newRow("512 bytes at offset 40, an older sector") << 40 << 512 << QByteArray();
}

void TestTornPages::tornLeafPage() {
    QFETCH(int, offset);
    QFETCH(int, size);
    QFETCH(QByteArray, bytes);
    QTemporaryDir dir;
    const QString data = dir.filePath("roster.mdb"), backup = dir.filePath("rostback.mdb");
    QVERIFY(QFile::copy(m_source, data));
    {
        // A sound start first: the backup holds everyone.
        const auto s = startUp(dir.path());
        QVERIFY(s->ok);
        QCOMPARE(s->dialogs.shown, QStringList{});
        QCOMPARE(dumpPeople(backup), m_everyone);
    }
    const QList<int> leaves = pagesOf(data, "Data", "leaf");
    QVERIFY(leaves.size() > 100);
    const int page = leaves[leaves.size() / 2];
    if (bytes.isEmpty())
        bytes = readFile(data).mid(qint64(leaves[10] - 1) * kPage + offset, size);
    QCOMPARE(bytes.size(), size);
    QVERIFY(writeAt(data, qint64(page - 1) * kPage + offset, bytes));
    QVERIFY(!integrityOk(data));

    for (int round = 1; round <= 2; ++round) {
        const auto s = startUp(dir.path());
        QVERIFY2(s->ok, qPrintable(s->dialogs.shown.join('\n')));
        // What the program works on and what it keeps as the backup both read in full.
        QVERIFY2(integrityOk(data), qPrintable(QString("round %1").arg(round)));
        QVERIFY2(integrityOk(backup), qPrintable(QString("round %1").arg(round)));
        // At most the people of the torn page are missing from the data file, and the first start says how many
        // more the backup holds.
        const int people = peopleIn(data);
        QVERIFY2(people > kManyPeople - 50, qPrintable(QString::number(people)));
        if (round == 1 && people < kManyPeople)
            QVERIFY2(s->dialogs.messages.value(0).contains(
                         QString("The automatic backup of the previous start holds %1 people").arg(kManyPeople)),
                     qPrintable(s->dialogs.shown.join('\n')));
        if (round == 2)
            QCOMPARE(s->dialogs.shown, QStringList{}); // the second start finds a sound file
        // The damaged file is kept as it was, and the backup of before the repair holds everyone as they were.
        const QStringList damaged = QDir(dir.path()).entryList({"roster.damaged-*.mdb"});
        QCOMPARE(damaged.size(), 1);
        QVERIFY(!integrityOk(dir.filePath(damaged.first())));
        QStringList sound{backup};
        for (const QString& kept : QDir(dir.path()).entryList({"rostback.before-repair-*.mdb"}))
            sound << dir.filePath(kept);
        bool someoneHoldsEveryone = false;
        for (const QString& file : sound)
            someoneHoldsEveryone = someoneHoldsEveryone || dumpPeople(file) == m_everyone;
        QVERIFY2(someoneHoldsEveryone, qPrintable(folderListing(dir.path()).join(", ")));
        QVERIFY(!QFile::exists(dir.filePath("rosttemp.mdb")));
    }
}

QTEST_GUILESS_MAIN(TestTornPages)
#include "tst_torn_pages.moc"
