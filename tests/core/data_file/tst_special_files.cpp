// SPDX-License-Identifier: GPL-3.0-or-later
// Something at roster.mdb that is not a file (a FIFO, a socket, a link whose file is gone): it counts as missing or
// damaged without ever being opened, and the start goes on with the backup or a new file. Each start runs in the
// helper process with a time limit, so that a start that waits on a FIFO fails the test instead of hanging it.
#include "data_file_fixtures.h"
#include "start_up_fixtures.h"

#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <cstring>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

namespace {
enum class Thing { Fifo, Socket, DanglingLink };

// A UNIX socket bound at path; the descriptor is closed when the test ends.
class BoundSocket {
public:
    ~BoundSocket() {
        if (m_fd >= 0)
            ::close(m_fd);
    }
    [[nodiscard]] bool bindAt(const QString& path) {
        const QByteArray name = QFile::encodeName(path);
        sockaddr_un addr{};
        if (name.size() >= int(sizeof addr.sun_path)) {
            qWarning("socket path too long: %s", name.constData());
            return false;
        }
        addr.sun_family = AF_UNIX;
        std::memcpy(addr.sun_path, name.constData(), size_t(name.size()));
        m_fd = ::socket(AF_UNIX, SOCK_STREAM, 0);
        if (m_fd < 0 || ::bind(m_fd, reinterpret_cast<const sockaddr*>(&addr), sizeof addr) != 0) {
            qWarning("could not bind a socket at %s", name.constData());
            return false;
        }
        return true;
    }

private:
    int m_fd = -1;
};
} // namespace

class TestSpecialFiles : public QObject {
    Q_OBJECT
private slots:
    void notAFile_data();
    void notAFile();
};

void TestSpecialFiles::notAFile_data() {
    QTest::addColumn<Thing>("thing");
    QTest::addColumn<bool>("withBackup");
    QTest::newRow("FIFO, backup") << Thing::Fifo << true;
    QTest::newRow("FIFO, no backup") << Thing::Fifo << false;
    QTest::newRow("socket, backup") << Thing::Socket << true;
    QTest::newRow("socket, no backup") << Thing::Socket << false;
    QTest::newRow("dangling link, backup") << Thing::DanglingLink << true;
    QTest::newRow("dangling link, no backup") << Thing::DanglingLink << false;
}

void TestSpecialFiles::notAFile() {
    QFETCH(Thing, thing);
    QFETCH(bool, withBackup);
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QString data = dir.filePath(QStringLiteral("roster.mdb"));
    const QString backup = dir.filePath(QStringLiteral("rostback.mdb"));
    const QString gone = dir.filePath(QStringLiteral("gone.mdb"));
    if (withBackup)
        QVERIFY(makePeopleFile(backup, kBackupPeople));
    BoundSocket socket;
    switch (thing) {
    case Thing::Fifo:
        QCOMPARE(::mkfifo(QFile::encodeName(data).constData(), 0600), 0);
        break;
    case Thing::Socket:
        QVERIFY(socket.bindAt(data));
        break;
    case Thing::DanglingLink:
        QCOMPARE(::symlink(QFile::encodeName(gone).constData(), QFile::encodeName(data).constData()), 0);
        break;
    }

    QProcess p;
    startHelper(p, dir.path(), QString());
    QVERIFY(p.waitForStarted());
    if (!p.waitForFinished(30000)) {
        p.kill();
        p.waitForFinished();
        QFAIL("the start did not end");
    }
    const QByteArray said = p.readAllStandardOutput();
    QCOMPARE(p.exitCode(), 0);
    QVERIFY2(said.contains("prepared"), said.constData());

    const int people = withBackup ? kBackupPeople : 0;
    if (thing == Thing::DanglingLink) {
        // The link stays; the file it names is made again.
        QVERIFY(QFileInfo(data).isSymLink());
        QCOMPARE(peopleIn(gone), people);
        QCOMPARE(folderListing(dir.path()), sorted((QStringList{"gone.mdb", "roster.mdb", "rostback.mdb"})));
    } else {
        QVERIFY(QFileInfo(data).isFile() && !QFileInfo(data).isSymLink());
        QCOMPARE(peopleIn(data), people);
        // What was there is kept aside, as it was.
        const QStringList kept = QDir(dir.path()).entryList({QStringLiteral("roster.damaged-*.mdb")}, QDir::System);
        QCOMPARE(kept.size(), 1);
        struct stat st {};
        QCOMPARE(::lstat(QFile::encodeName(dir.filePath(kept[0])).constData(), &st), 0);
        QVERIFY(thing == Thing::Fifo ? S_ISFIFO(st.st_mode) : S_ISSOCK(st.st_mode));
        // folderListing leaves FIFOs and sockets out: here they count.
        QCOMPARE(
            QDir(dir.path()).entryList(QDir::AllEntries | QDir::System | QDir::Hidden | QDir::NoDotAndDotDot).size(),
            3);
    }
    QCOMPARE(said.contains("About to restore from auto-backup"), withBackup);
    QCOMPARE(peopleIn(backup), people);
}

QTEST_GUILESS_MAIN(TestSpecialFiles)
#include "tst_special_files.moc"
