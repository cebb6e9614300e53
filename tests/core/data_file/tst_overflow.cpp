// SPDX-License-Identifier: GPL-3.0-or-later
// Damage inside long notes: a broken chain of overflow pages, which the start's check does not read, is found
// when the compaction fails on it, and repaired with every person kept.
#include "core/app/paths.h"
#include "data_file_fixtures.h"
#include "start_up_fixtures.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

namespace {
enum Damage { MiddlePageOverwritten, ChainCutShort, PointerFarPastEnd };

QByteArray contentOf(const QString& path) {
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}
} // namespace

class TestOverflow : public QObject {
    Q_OBJECT
private slots:
    void brokenLongNote_data();
    void brokenLongNote();
};

void TestOverflow::brokenLongNote_data() {
    QTest::addColumn<int>("damage");
    QTest::newRow("a page in the middle of a chain overwritten") << int(MiddlePageOverwritten);
    QTest::newRow("a chain cut short") << int(ChainCutShort);
    QTest::newRow("a chain pointer far past the end of the file") << int(PointerFarPastEnd);
}

void TestOverflow::brokenLongNote() {
    QFETCH(int, damage);
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QString data = joinPath(dir.path(), QStringLiteral("roster.mdb"));
    const QString backup = joinPath(dir.path(), QStringLiteral("rostback.mdb"));
    QVERIFY(makePeopleFile(data, kPeople));
    QVERIFY(lengthenNotes(data));
    QVERIFY(makePeopleFile(backup, kBackupPeople));
    const QMap<qint64, QString> notesBefore = notesOf(data);
    QCOMPARE(notesBefore.size(), kPeople);

    // A note of several pages, damaged in the middle of its chain.
    QList<int> chain;
    for (const QList<int>& c : overflowChains(data, QStringLiteral("Data"))) {
        if (c.size() >= 3) {
            chain = c;
            break;
        }
    }
    QVERIFY2(!chain.isEmpty(), "no note spans three overflow pages");
    const int middle = chain[chain.size() / 2];
    switch (damage) {
    case MiddlePageOverwritten:
        QVERIFY(overwritePage(data, middle));
        break;
    case ChainCutShort:
        QVERIFY(setOverflowNext(data, chain[1], 0));
        break;
    case PointerFarPastEnd:
        QVERIFY(setOverflowNext(data, chain[1], 0x7fffffff));
        break;
    }
    const QByteArray damaged = contentOf(data);

    auto first = startUp(dir.path());
    QVERIFY(first->ok);
    QVERIFY2(first->dialogs.allDone(), qPrintable(first->dialogs.failures.join(QLatin1Char('\n'))));
    QCOMPARE(first->dialogs.messages.size(), 1);
    const QString said = first->dialogs.messages.first();
    QVERIFY2(said.contains(QStringLiteral("was damaged")), qPrintable(said));
    QVERIFY2(said.contains(QStringLiteral("left empty")), qPrintable(said));

    // The damaged file was kept as it was.
    const QStringList kept = QDir(dir.path()).entryList({QStringLiteral("roster.damaged-*.mdb")});
    QCOMPARE(kept.size(), 1);
    QVERIFY(said.contains(kept.first()));
    QVERIFY(contentOf(joinPath(dir.path(), kept.first())) == damaged);

    // Everyone is there, every note but the broken one as it was, that one cut or empty.
    QVERIFY(integrityOk(data));
    const QMap<qint64, QString> notesAfter = notesOf(data);
    QCOMPARE(notesAfter.keys(), notesBefore.keys());
    int changed = 0;
    for (auto it = notesBefore.cbegin(); it != notesBefore.cend(); ++it) {
        const QString& now = notesAfter.value(it.key());
        if (now == it.value())
            continue;
        ++changed;
        QVERIFY2(it.value().startsWith(now), qPrintable(QStringLiteral("the note of %1 is not cut").arg(it.key())));
    }
    QCOMPARE(changed, 1);

    // The backup is fresh: it holds the people as the repair left them.
    const QStringList repaired = dumpPeople(data);
    QCOMPARE(repaired.size(), kPeople);
    QCOMPARE(dumpPeople(backup), repaired);

    // The repaired file is sound: the next start says nothing and changes nobody.
    auto second = startUp(dir.path());
    QVERIFY(second->ok);
    QVERIFY(second->dialogs.allDone());
    QCOMPARE(second->dialogs.messages, QStringList());
    QCOMPARE(dumpPeople(data), repaired);
    QCOMPARE(dumpPeople(backup), repaired);
    QCOMPARE(QDir(dir.path()).entryList({QStringLiteral("roster.damaged-*.mdb")}).size(), 1);
}

QTEST_GUILESS_MAIN(TestOverflow)
#include "tst_overflow.moc"
