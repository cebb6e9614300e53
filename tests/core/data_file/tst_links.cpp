// SPDX-License-Identifier: GPL-3.0-or-later
// The data file kept elsewhere through a symbolic link: the link stays, the file it names receives every change,
// and the automatic backup is a plain file in the data folder.
#include "core/app/paths.h"
#include "data_file_fixtures.h"
#include "start_up_fixtures.h"
#include "support/file_fixture.h"

#include <memory>

#include <unistd.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

#include <SQLiteCpp/Database.h>

namespace {
// What a link at path says, as written (relative or absolute); empty when path is no link.
QString linkText(const QString& path) {
    char buffer[4096];
    const ssize_t n = ::readlink(QFile::encodeName(path).constData(), buffer, sizeof buffer);
    return n < 0 ? QString() : QFile::decodeName(QByteArray(buffer, int(n)));
}

[[nodiscard]] bool makeLink(const QString& text, const QString& at) {
    if (::symlink(QFile::encodeName(text).constData(), QFile::encodeName(at).constData()) == 0)
        return true;
    qWarning("could not make the link %s", qPrintable(at));
    return false;
}

// Where the people live: beside the data folder, or on another file system (tmpfs) when there is one.
enum class Place { Beside, OtherFileSystem };

// The data folder and the folder the link's file is in, both made by the test.
struct Folders {
    QTemporaryDir root;
    std::unique_ptr<QTemporaryDir> elsewhere;
    QString data, people;
};

bool sameFileSystem(const QString& a, const QString& b) {
    return fileIdentity(a).section(QLatin1Char(':'), 0, 0) == fileIdentity(b).section(QLatin1Char(':'), 0, 0);
}

enum class Ready { Yes, Skip, Failed };

// Makes the folders for a case; Skip (with the reason in why) where this machine has no other file system to
// offer, Failed where they could not be made.
[[nodiscard]] Ready makeFolders(Folders& f, Place place, QString& why) {
    why = QStringLiteral("the folders could not be made");
    if (!f.root.isValid() || !QDir(f.root.path()).mkdir(QStringLiteral("data")))
        return Ready::Failed;
    f.data = f.root.filePath(QStringLiteral("data"));
    if (place == Place::Beside) {
        if (!QDir(f.root.path()).mkdir(QStringLiteral("synced")))
            return Ready::Failed;
        f.people = f.root.filePath(QStringLiteral("synced"));
        return Ready::Yes;
    }
    if (!QFileInfo(QStringLiteral("/dev/shm")).isWritable()) {
        why = QStringLiteral("no /dev/shm here");
        return Ready::Skip;
    }
    f.elsewhere = std::make_unique<QTemporaryDir>(QStringLiteral("/dev/shm/zindo-links-XXXXXX"));
    if (!f.elsewhere->isValid())
        return Ready::Failed;
    f.people = f.elsewhere->path();
    if (sameFileSystem(f.people, f.data)) {
        why = QStringLiteral("/dev/shm is on the data folder's file system here");
        return Ready::Skip;
    }
    return Ready::Yes;
}
} // namespace

class TestLinks : public QObject {
    Q_OBJECT
private slots:
    void linkStaysLink_data();
    void linkStaysLink();
    void danglingLinkGetsBackup_data();
    void danglingLinkGetsBackup();
    void backupThatCannotBeCopiedStays();
};

void TestLinks::linkStaysLink_data() {
    QTest::addColumn<Place>("place");
    QTest::addColumn<bool>("relative");
    QTest::addColumn<int>("starts");
    QTest::newRow("absolute link, one start") << Place::Beside << false << 1;
    QTest::newRow("absolute link, two starts") << Place::Beside << false << 2;
    QTest::newRow("relative link, one start") << Place::Beside << true << 1;
    QTest::newRow("relative link, two starts") << Place::Beside << true << 2;
    QTest::newRow("other file system, one start") << Place::OtherFileSystem << false << 1;
    QTest::newRow("other file system, two starts") << Place::OtherFileSystem << false << 2;
}

void TestLinks::linkStaysLink() {
    QFETCH(Place, place);
    QFETCH(bool, relative);
    QFETCH(int, starts);
    Folders f;
    QString why;
    const Ready ready = makeFolders(f, place, why);
    if (ready == Ready::Skip)
        QSKIP(qPrintable(why));
    QVERIFY2(ready == Ready::Yes, qPrintable(why));
    const QString target = QDir(f.people).filePath(QStringLiteral("people.mdb"));
    QVERIFY(makePeopleFile(target, kPeople));
    {
        // Deleted people leave free pages, so that the compaction changes the file.
        SQLite::Database db(nativePath(target), SQLite::OPEN_READWRITE);
        db.exec("DELETE FROM Data WHERE ID > 1500");
    }
    const QStringList everyone = dumpPeople(target);
    QCOMPARE(everyone.size(), 1500);
    const QString link = QDir(f.data).filePath(QStringLiteral("roster.mdb"));
    const QString text = relative ? QDir(f.data).relativeFilePath(target) : target;
    QVERIFY(makeLink(text, link));
    const qint64 before = QFileInfo(target).size();

    for (int i = 0; i < starts; ++i) {
        const auto s = startUp(f.data);
        QVERIFY(s->ok);
        QCOMPARE(s->dialogs.shown, QStringList{});
        QCOMPARE(s->progress, plainStartProgress);
    }
    const QString backup = QDir(f.data).filePath(QStringLiteral("rostback.mdb"));
    QVERIFY(QFileInfo(link).isSymLink());
    QCOMPARE(linkText(link), text);
    QCOMPARE(dumpPeople(target), everyone);
    QVERIFY(integrityOk(target));
    QVERIFY(QFileInfo(target).size() < before); // the file the link names is the one compacted
    QVERIFY(!QFileInfo(backup).isSymLink());
    QVERIFY(QFileInfo(backup).isFile());
    QCOMPARE(dumpPeople(backup), everyone);
    QCOMPARE(folderListing(f.data), sorted((QStringList{"roster.mdb", "rostback.mdb"})));
    QCOMPARE(folderListing(f.people), QStringList{"people.mdb"});
}

void TestLinks::danglingLinkGetsBackup_data() {
    QTest::addColumn<Place>("place");
    QTest::newRow("beside") << Place::Beside;
    QTest::newRow("other file system") << Place::OtherFileSystem;
}

void TestLinks::danglingLinkGetsBackup() {
    QFETCH(Place, place);
    Folders f;
    QString why;
    const Ready ready = makeFolders(f, place, why);
    if (ready == Ready::Skip)
        QSKIP(qPrintable(why));
    QVERIFY2(ready == Ready::Yes, qPrintable(why));
    const QString target = QDir(f.people).filePath(QStringLiteral("people.mdb"));
    const QString link = QDir(f.data).filePath(QStringLiteral("roster.mdb"));
    const QString backup = QDir(f.data).filePath(QStringLiteral("rostback.mdb"));
    QVERIFY(makePeopleFile(backup, kBackupPeople));
    const QStringList everyone = dumpPeople(backup);
    QVERIFY(makeLink(target, link)); // its file is gone

    const auto s = startUp(f.data);
    QVERIFY(s->ok);
    QCOMPARE(s->dialogs.messages, QStringList{restoreMessage});
    QVERIFY(QFileInfo(link).isSymLink());
    QCOMPARE(linkText(link), target);
    QCOMPARE(dumpPeople(target), everyone);
    QVERIFY(QFileInfo(backup).isFile() && !QFileInfo(backup).isSymLink());
    QCOMPARE(dumpPeople(backup), everyone);
    QCOMPARE(folderListing(f.data), sorted((QStringList{"roster.mdb", "rostback.mdb"})));
}

// The backup is copied to the other file system, whose disk has no room for it: it stays as it was, no empty file
// takes the data file's place (the rotation would put it in the backup's), and the user is told why.
void TestLinks::backupThatCannotBeCopiedStays() {
    Folders f;
    QString why;
    const Ready ready = makeFolders(f, Place::OtherFileSystem, why);
    if (ready == Ready::Skip)
        QSKIP(qPrintable(why));
    QVERIFY2(ready == Ready::Yes, qPrintable(why));
    const QString target = QDir(f.people).filePath(QStringLiteral("people.mdb"));
    const QString link = QDir(f.data).filePath(QStringLiteral("roster.mdb"));
    const QString backup = QDir(f.data).filePath(QStringLiteral("rostback.mdb"));
    QVERIFY(makePeopleFile(backup, kBackupPeople));
    const QByteArray before = readFile(backup);
    QVERIFY(makeLink(target, link)); // its file is gone
    // Room for an empty data file, not for the backup.
    constexpr qint64 room = 200 * 1024;
    QVERIFY(before.size() > 2 * room);

    QProcess p;
    startHelperWithFileLimit(p, f.data, room);
    QVERIFY(p.waitForFinished(60000));
    const QString out = QString::fromLocal8Bit(p.readAllStandardOutput());
    QCOMPARE(out.count("message:"), 2);
    QVERIFY2(out.contains("message: " + restoreMessage), qPrintable(out));
    QVERIFY2(out.contains("message: The automatic backup " + backup +
                          " could not take the place of the missing data "
                          "file " +
                          target + " (there is not enough room on the disk of " + f.people +
                          "). Nothing was changed; the backup is as it was.\rFree some space there and start Zindo "
                          "again."),
             qPrintable(out));
    QVERIFY2(out.trimmed().endsWith("ended"), qPrintable(out));
    QCOMPARE(readFile(backup), before);
    QVERIFY(QFileInfo(link).isSymLink() && !QFileInfo(link).exists());
    QCOMPARE(folderListing(f.data), QStringList{"rostback.mdb"}); // (a link whose file is gone is not listed)
    QCOMPARE(folderListing(f.people), QStringList{});             // no part of the copy is left

    // With room again, the backup is restored.
    const auto s = startUp(f.data);
    QVERIFY(s->ok);
    QCOMPARE(s->dialogs.messages, QStringList{restoreMessage});
    QCOMPARE(peopleIn(target), kBackupPeople);
}

QTEST_GUILESS_MAIN(TestLinks)
#include "tst_links.moc"
