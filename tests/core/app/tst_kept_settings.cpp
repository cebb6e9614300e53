// SPDX-License-Identifier: GPL-3.0-or-later
// How many backups and how many days of the bin the settings keep: a line read as a whole number in range, or the
// default where it is missing or is no such number.
#include "core/app/app_settings.h"
#include "core/app/kept_settings.h"

#include <QTest>

class TestKeptSettings : public QObject {
    Q_OBJECT
private slots:
    void readFromTheSettings_data();
    void readFromTheSettings();
};

void TestKeptSettings::readFromTheSettings_data() {
    QTest::addColumn<QString>("value"); // null: no such line
    QTest::addColumn<int>("backups");
    QTest::addColumn<int>("days");
    QTest::newRow("no line: the defaults") << QString() << 7 << 30;
    QTest::newRow("a number") << "3" << 3 << 3;
    QTest::newRow("with spaces") << " 12 " << 12 << 12;
    QTest::newRow("none kept") << "0" << 0 << 0;
    QTest::newRow("negative") << "-2" << 7 << 30;
    QTest::newRow("not a number") << "seven" << 7 << 30;
    QTest::newRow("a fraction") << "2.5" << 7 << 30;
    QTest::newRow("too many backups") << "5000" << 7 << 5000;
}

void TestKeptSettings::readFromTheSettings() {
    QFETCH(QString, value);
    QFETCH(int, backups);
    QFETCH(int, days);
    AppSettings s;
    if (!value.isNull()) {
        s.More.insert(QString::fromLatin1(kBackupsKeptKey), value);
        s.More.insert(QString::fromLatin1(kRemovedDaysKey), value);
    }
    QCOMPARE(backupsKept(s), backups);
    QCOMPARE(removedDaysKept(s), days);
}

QTEST_GUILESS_MAIN(TestKeptSettings)
#include "tst_kept_settings.moc"
