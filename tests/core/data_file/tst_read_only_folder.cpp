// SPDX-License-Identifier: GPL-3.0-or-later
// A damaged data file in a folder that cannot be written: nothing can be kept aside or repaired there, so the file
// stays as it is, the user is told which folder it is, and the program ends.
#include "core/app/paths.h"
#include "core/db/schema.h"
#include "data_file_fixtures.h"
#include "support/file_fixture.h"

#include <SQLiteCpp/Database.h>

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QScopeGuard>
#include <QTemporaryDir>
#include <QTest>

class TestReadOnlyFolder : public QObject {
    Q_OBJECT
private slots:
    void damagedIndexInReadOnlyFolder();
    void otherShapeInReadOnlyFolder();
};

void TestReadOnlyFolder::damagedIndexInReadOnlyFolder() {
    QTemporaryDir dir;
    const QString folder = dir.filePath("data");
    QVERIFY(QDir(dir.path()).mkdir("data"));
    const QString data = folder + "/roster.mdb";
    QVERIFY(makePeopleFile(data, kPeople));
    const QList<int> leaves = pagesOf(data, "LAST_NAME", "leaf");
    QVERIFY(leaves.size() > 2);
    QVERIFY(overwritePage(data, leaves[leaves.size() / 2]));
    const QByteArray damaged = readFile(data);
    // The folder is made writable again whatever happens, so that it can be removed.
    const auto restore =
        qScopeGuard([&] { QFile::setPermissions(folder, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner); });
    // Readable by everyone, writable by nobody (the helper is not root, see startHelperAsUnprivileged).
    QVERIFY(QFile::setPermissions(data, QFile::ReadOwner | QFile::WriteOwner | QFile::ReadGroup | QFile::ReadOther));
    QVERIFY(QFile::setPermissions(folder, QFile::ReadOwner | QFile::ExeOwner | QFile::ReadGroup | QFile::ExeGroup |
                                              QFile::ReadOther | QFile::ExeOther));
    QVERIFY(QFile::setPermissions(dir.path(), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner |
                                                  QFile::ReadOther | QFile::ExeOther));

    QProcess p;
    startHelperAsUnprivileged(p, folder);
    QVERIFY(p.waitForFinished(60000));
    const QString out = QString::fromLocal8Bit(p.readAllStandardOutput());
    QVERIFY2(p.exitCode() == 1, qPrintable(out + QString::fromLocal8Bit(p.readAllStandardError())));
    QVERIFY2(!out.contains("question:"), qPrintable(out));
    QCOMPARE(out.count("message:"), 1);
    QVERIFY2(out.contains("message: The data file " + data + " is damaged, and its folder " + folder +
                          " cannot be written, so it can be neither kept aside nor repaired. Nothing was changed."),
             qPrintable(out));
    QVERIFY2(!out.contains("malformed"), qPrintable(out));
    QVERIFY2(out.trimmed().endsWith("ended"), qPrintable(out));

    QCOMPARE(readFile(data), damaged);
    QCOMPARE(folderListing(folder), QStringList{"roster.mdb"});
}

// A table of the program's that another program made in another shape is no damage that stops the start: where
// the folder cannot be written, the file is used as it is.
void TestReadOnlyFolder::otherShapeInReadOnlyFolder() {
    QTemporaryDir dir;
    const QString folder = dir.filePath("data");
    QVERIFY(QDir(dir.path()).mkdir("data"));
    const QString data = folder + "/roster.mdb";
    QVERIFY(makePeopleFile(data, 50));
    {
        SQLite::Database db(nativePath(data), SQLite::OPEN_READWRITE);
        db.exec("DROP TABLE RemovedPerson; CREATE TABLE RemovedPerson (x)");
    }
    const QByteArray before = readFile(data);
    const auto restore =
        qScopeGuard([&] { QFile::setPermissions(folder, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner); });
    QVERIFY(QFile::setPermissions(data, QFile::ReadOwner | QFile::WriteOwner | QFile::ReadGroup | QFile::ReadOther));
    QVERIFY(QFile::setPermissions(folder, QFile::ReadOwner | QFile::ExeOwner | QFile::ReadGroup | QFile::ExeGroup |
                                              QFile::ReadOther | QFile::ExeOther));
    QVERIFY(QFile::setPermissions(dir.path(), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner |
                                                  QFile::ReadOther | QFile::ExeOther));

    QProcess p;
    startHelperAsUnprivileged(p, folder);
    QVERIFY(p.waitForFinished(60000));
    const QString out = QString::fromLocal8Bit(p.readAllStandardOutput());
    QVERIFY2(p.exitCode() == 0, qPrintable(out + QString::fromLocal8Bit(p.readAllStandardError())));
    QVERIFY2(!out.contains("question:") && !out.contains("damaged"), qPrintable(out));
    QVERIFY2(out.trimmed().endsWith("prepared"), qPrintable(out));
    QCOMPARE(readFile(data), before);
    QCOMPARE(folderListing(folder), QStringList{"roster.mdb"});
}

QTEST_GUILESS_MAIN(TestReadOnlyFolder)
#include "tst_read_only_folder.moc"
