// SPDX-License-Identifier: GPL-3.0-or-later
// The files of print jobs: in the user's private runtime folder where there is one, readable by the user alone,
// and what a killed job left removed at the next start, while a running job's file stays.
#include "core/printing/print_job_files.h"

#include <sys/stat.h>
#include <unistd.h>

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

namespace {
// XDG_RUNTIME_DIR set for the life of the object (unset for an empty value).
class RuntimeDir {
public:
    explicit RuntimeDir(const QByteArray& value)
        : m_old(qgetenv("XDG_RUNTIME_DIR")), m_had(qEnvironmentVariableIsSet("XDG_RUNTIME_DIR")) {
        if (value.isEmpty())
            qunsetenv("XDG_RUNTIME_DIR");
        else
            qputenv("XDG_RUNTIME_DIR", value);
    }
    ~RuntimeDir() {
        if (m_had)
            qputenv("XDG_RUNTIME_DIR", m_old);
        else
            qunsetenv("XDG_RUNTIME_DIR");
    }

private:
    QByteArray m_old;
    bool m_had;
};

mode_t modeOf(const QString& path) {
    struct stat st {};
    return ::stat(QFile::encodeName(path).constData(), &st) == 0 ? st.st_mode & 07777 : 0;
}
} // namespace

class TestPrintJobFiles : public QObject {
    Q_OBJECT
private slots:
    void folder_data();
    void folder();
    void leftoversRemovedRunningJobKept();
};

void TestPrintJobFiles::folder_data() {
    QTest::addColumn<int>("mode"); // of the runtime folder; 0: XDG_RUNTIME_DIR not set
    QTest::addColumn<bool>("used");
    QTest::newRow("private runtime folder") << 0700 << true;
    QTest::newRow("a runtime folder others may enter") << 0755 << false;
    QTest::newRow("no runtime folder") << 0 << false;
}

void TestPrintJobFiles::folder() {
    QFETCH(int, mode);
    QFETCH(bool, used);
    QTemporaryDir dir;
    const QString runtime = dir.filePath("runtime");
    QVERIFY(QDir().mkpath(runtime));
    QCOMPARE(::chmod(QFile::encodeName(runtime).constData(), mode_t(mode ? mode : 0700)), 0);
    const RuntimeDir env(mode ? QFile::encodeName(runtime) : QByteArray());
    QCOMPARE(PrintJobFiles::folder(), used ? runtime : QDir::tempPath());
    PrintJobFiles::Claimed job;
    QVERIFY(job.make());
    QCOMPARE(QFileInfo(job.path()).path(), PrintJobFiles::folder());
    QVERIFY(QFileInfo(job.path()).fileName().startsWith("zindo-job-"));
    // Names and addresses: readable by the user alone, whatever the umask.
    QCOMPARE(modeOf(job.path()), mode_t(0600));
    QFile::remove(job.path());
}

void TestPrintJobFiles::leftoversRemovedRunningJobKept() {
    QTemporaryDir dir;
    QCOMPARE(::chmod(QFile::encodeName(dir.path()).constData(), 0700), 0);
    const RuntimeDir env(QFile::encodeName(dir.path()));
    // A job in another process that was killed half-way, and one of this process that still runs.
    QProcess killed;
    killed.start("sh",
                 {"-c", "f=\"$0/zindo-job-killed.pdf\"; exec 3>\"$f\"; flock 3; echo held; exec sleep 60", dir.path()});
    QVERIFY(killed.waitForReadyRead(30000));
    PrintJobFiles::Claimed running;
    QVERIFY(running.make());
    QVERIFY(QFile(dir.filePath("notes.pdf")).open(QIODevice::WriteOnly)); // not a job's file
    QCOMPARE(PrintJobFiles::removeLeftovers(), 0);                        // the other job still runs
    killed.kill();
    QVERIFY(killed.waitForFinished(30000));
    QCOMPARE(PrintJobFiles::removeLeftovers(), 1);
    QVERIFY(!QFile::exists(dir.filePath("zindo-job-killed.pdf")));
    QVERIFY(QFile::exists(running.path()));
    QVERIFY(QFile::exists(dir.filePath("notes.pdf")));
    running.release();
    QCOMPARE(PrintJobFiles::removeLeftovers(), 1);
    QCOMPARE(QDir(dir.path()).entryList(QDir::Files), QStringList{"notes.pdf"});
}

QTEST_MAIN(TestPrintJobFiles)
#include "tst_print_job_files.moc"
