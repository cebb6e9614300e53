// SPDX-License-Identifier: GPL-3.0-or-later
// Copies kept aside at the same moment by two copies of the program each get a name of their own.
#include "core/data_file/files/damaged_copy.h"
#include "core/db/data_error.h"
#include "data_file_fixtures.h"
#include "support/file_fixture.h"

#include <atomic>
#include <thread>

#include <QDir>
#include <QSet>
#include <QTemporaryDir>
#include <QTest>

// Two threads stand in for the two programs: each round releases them together into
// keepDamagedCopy on one file, then checks the names and contents that came back.
class TestKeptCopies : public QObject {
    Q_OBJECT
private slots:
    void copiesAtOnceGetTheirOwnNames();
};

void TestKeptCopies::copiesAtOnceGetTheirOwnNames() {
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QString data = dir.filePath(QStringLiteral("roster.mdb"));
    const QByteArray contents = randomBytes(2 << 20, 11);
    QVERIFY(writeFile(data, contents));
    // Kept across rounds, so a name from an earlier round may not come back either.
    QSet<QString> names;
    for (int round = 0; round < 20; ++round) {
        QString kept[2];
        QString failed[2];
        // New each round; a counter left at 2 would let the next threads through without waiting.
        std::atomic<int> ready{0};
        auto keep = [&](int i) {
            ++ready;
            while (ready < 2) {
            }
            // An exception leaving a thread's function would end the whole process, so its text is
            // checked after the joins.
            try {
                kept[i] = keepDamagedCopy(data, DamagedCopy::Copy);
            } catch (const DataError& e) {
                failed[i] = e.message();
            }
        };
        std::thread a(keep, 0), b(keep, 1);
        a.join();
        b.join();
        for (int i = 0; i < 2; ++i) {
            QVERIFY2(failed[i].isEmpty(), qPrintable(failed[i]));
            QVERIFY2(!names.contains(kept[i]), qPrintable(kept[i]));
            names.insert(kept[i]);
            QCOMPARE(readFile(kept[i]), contents);
        }
    }
    // 20 rounds of two copies.
    QCOMPARE(names.size(), 40);
    QCOMPARE(readFile(data), contents);
}

QTEST_GUILESS_MAIN(TestKeptCopies)
#include "tst_kept_copies.moc"
