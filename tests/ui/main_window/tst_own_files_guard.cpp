// SPDX-License-Identifier: GPL-3.0-or-later
// The guard of the program's own files at every entry that takes a file name from the user (the PDF file of a
// report, the export, the import): each of the program's files, named directly, through a link, through a link that
// dangles and under other spellings, is refused with its name told, the question is asked again, and the file is
// as it was.
#include "core/app/own_files.h"
#include "support/people_fixture.h"
#include "ui/main_window/desk.h"

#include <sys/stat.h>
#include <unistd.h>

#include <QAction>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTest>

namespace {
enum class Way { Named, Link, DanglingLink, LinkToFolder, DotDot, DoubledSeparators, HardLink };

struct OwnCase {
    const char* name;  // in the data folder (the program folder too, as on a first run)
    const char* what;  // how the user is told which file it is
    bool mayBeMissing; // the program may run without it (a dangling link can lead to it)
};

const OwnCase kOwn[] = {
    {"roster.mdb", "Zindo's data file", false},
    {"rostback.mdb", "Zindo's automatic backup of the data file", true},
    {"roster.mdb-journal", "the journal of Zindo's data file", true},
    {"roster.mdb-wal", "the write-ahead log of Zindo's data file", true},
    {"roster.ldb", "the lock file of Zindo's data file", true},
    {"rosttemp.mdb", "the copy the compaction of Zindo's data file makes", true},
    {"rostback-2026-12-01-090000.mdb", "one of Zindo's older automatic backups", true},
    {"roster.before-restore-20261221-101500.mdb", "Zindo's data file as it was before a backup was restored", true},
    {"roster.moved-here", "the note Zindo keeps while it ends a move of the data file here", true},
    {"zindo.ini", "Zindo's settings file", true},
    {"zindo.set", "Zindo's window placement file", true},
};

struct Entry {
    const char* label;
    const char* action; // the main window's menu entry
    const char* prompt; // a part of its question for the name
};

const Entry kEntries[] = {
    {"PDF file", "mprefs", "PDF file"},
    {"export", "mexport", "export"},
    {"import", "mimport", "import"},
};

QByteArray readAll(const QString& path) {
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

ino_t inodeOf(const QString& path) {
    struct stat st {};
    return ::stat(QFile::encodeName(path).constData(), &st) == 0 ? st.st_ino : 0;
}
} // namespace

class TestOwnFilesGuard : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void init();
    void cleanup();
    void everyEntryRefusesEveryOwnFile_data();
    void everyEntryRefusesEveryOwnFile();
    void otherFilesPass();

private:
    std::unique_ptr<Desk> m_desk;
    QString m_folder; // the data folder and the program folder
    QString m_elsewhere;
};

void TestOwnFilesGuard::initTestCase() {
    m_desk = std::make_unique<Desk>();
    {
        DataConnection c = m_desk->conn();
        addPerson(c, {{Col::FIRST_NAME, "Ann"}, {Col::LAST_NAME, "Lee"}});
    }
    QVERIFY(m_desk->open());
    m_desk->app.printer = CurrentPrinter{}; // a PDF file
    m_folder = m_desk->home.programFolder();
    m_elsewhere = m_desk->home.path() + QStringLiteral("/elsewhere");
    QVERIFY(QDir().mkpath(m_elsewhere + QStringLiteral("/sub")));
}

// Every own file there, as in a run (the companions empty, as SQLite leaves them between writes).
void TestOwnFilesGuard::init() {
    for (const OwnCase& own : kOwn) {
        const QString path = m_folder + QLatin1Char('/') + QLatin1String(own.name);
        if (QFile::exists(path))
            continue;
        QFile f(path);
        QVERIFY(f.open(QIODevice::WriteOnly));
        if (QLatin1String(own.name).startsWith(QLatin1String("zindo.")))
            f.write("kept\r\n");
    }
    m_desk->dialogs = ScriptedDialogs();
}

void TestOwnFilesGuard::cleanup() {
    // The links and files a row made; the folder "sub" stays.
    QDir elsewhere(m_elsewhere);
    for (const QString& name :
         elsewhere.entryList(QDir::AllEntries | QDir::System | QDir::Hidden | QDir::NoDotAndDotDot))
        if (name != QLatin1String("sub"))
            QFile::remove(elsewhere.filePath(name));
}

void TestOwnFilesGuard::everyEntryRefusesEveryOwnFile_data() {
    QTest::addColumn<int>("entry");
    QTest::addColumn<int>("own");
    QTest::addColumn<int>("way");
    const std::pair<Way, const char*> ways[] = {
        {Way::Named, "named"},
        {Way::Link, "through a link"},
        {Way::DanglingLink, "through a dangling link"},
        {Way::LinkToFolder, "through a link to its folder"},
        {Way::DotDot, "with . and .."},
        {Way::DoubledSeparators, "with doubled separators"},
        {Way::HardLink, "through a hard link"},
    };
    for (int e = 0; e < int(std::size(kEntries)); ++e)
        for (int o = 0; o < int(std::size(kOwn)); ++o)
            for (const auto& [way, how] : ways) {
                if (way == Way::DanglingLink && !kOwn[o].mayBeMissing)
                    continue;
                QTest::addRow("%s: %s %s", kEntries[e].label, kOwn[o].name, how) << e << o << int(way);
            }
}

void TestOwnFilesGuard::everyEntryRefusesEveryOwnFile() {
    QFETCH(int, entry);
    QFETCH(int, own);
    QFETCH(int, way);
    const Entry& e = kEntries[entry];
    const QString name = QLatin1String(kOwn[own].name);
    const QString path = m_folder + QLatin1Char('/') + name;
    const QString link = m_elsewhere + QStringLiteral("/link.") + name;
    QString typed;
    switch (Way(way)) {
    case Way::Named:
        typed = path;
        break;
    case Way::Link:
        QVERIFY(QFile::link(path, link));
        typed = link;
        break;
    case Way::DanglingLink:
        QVERIFY(QFile::remove(path));
        // A relative link, as a user's own links often are.
        QVERIFY(::symlink(QFile::encodeName(QDir(m_elsewhere).relativeFilePath(path)).constData(),
                          QFile::encodeName(link).constData()) == 0);
        typed = link;
        break;
    case Way::LinkToFolder:
        QVERIFY(QFile::link(m_folder, m_elsewhere + QStringLiteral("/folder")));
        typed = m_elsewhere + QStringLiteral("/folder/") + name;
        break;
    case Way::DotDot:
        typed = m_elsewhere + QStringLiteral("/sub/./../") + QDir(m_elsewhere).relativeFilePath(path);
        break;
    case Way::DoubledSeparators:
        typed = QString(path).replace(QLatin1Char('/'), QStringLiteral("//"));
        break;
    case Way::HardLink:
        QVERIFY(::link(QFile::encodeName(path).constData(), QFile::encodeName(link).constData()) == 0);
        typed = link;
        break;
    }
    const bool existed = QFile::exists(path);
    const QByteArray before = readAll(path);
    const ino_t inode = inodeOf(path);

    ScriptedDialogs& dialogs = m_desk->dialogs;
    dialogs.expectInput(QLatin1String(e.prompt), typed);
    dialogs.expectInput(QLatin1String(e.prompt), QString()); // asked again; the user gives up
    m_desk->w->findChild<QAction*>(QLatin1String(e.action))->trigger();
    QVERIFY2(dialogs.allDone(), qPrintable(dialogs.report()));
    QCOMPARE(dialogs.messages.size(), 1);
    const QString told = dialogs.messages.first();
    QVERIFY2(told.contains(QLatin1String(kOwn[own].what)) && told.contains(path), qPrintable(told));

    QCOMPARE(QFile::exists(path), existed);
    QCOMPARE(readAll(path), before);
    QCOMPARE(inodeOf(path), inode);
    if (Way(way) == Way::Link || Way(way) == Way::DanglingLink)
        QVERIFY(QFileInfo(link).isSymLink());
    // Nothing was written beside it either.
    const QStringList beside = QDir(m_folder).entryList(QDir::Files | QDir::Hidden | QDir::NoDotAndDotDot);
    for (const QString& file : beside)
        QVERIFY2(!file.contains(QLatin1String(".pdf")) && !file.startsWith(name + QLatin1Char('.')) &&
                     !file.contains(QLatin1String(".XXXXXX")),
                 qPrintable(file));
    QCOMPARE(m_desk->stored("SELECT count(*) FROM Data"), 1);
}

// A file of the user's own beside the program's files, and one named like them in another folder, are no own
// files: each entry goes on to its own work with them (here: the first name cancelled at the next question).
void TestOwnFilesGuard::otherFilesPass() {
    const OwnFiles own(m_folder, m_folder);
    QVERIFY(own.whichIs(m_folder + QStringLiteral("/people.csv")).isEmpty());
    QVERIFY(own.whichIs(m_elsewhere + QStringLiteral("/roster.mdb")).isEmpty());
    QVERIFY(own.whichIs(m_folder + QStringLiteral("/roster.mdb.csv")).isEmpty());
    QVERIFY(own.whichIs(m_folder).isEmpty());
    QVERIFY(own.whichIs(QString()).isEmpty());
    // A loop of links ends the search; it reaches no own file.
    QVERIFY(QFile::link(m_elsewhere + QStringLiteral("/b"), m_elsewhere + QStringLiteral("/a")));
    QVERIFY(QFile::link(m_elsewhere + QStringLiteral("/a"), m_elsewhere + QStringLiteral("/b")));
    QVERIFY(own.whichIs(m_elsewhere + QStringLiteral("/a")).isEmpty());
    // A chain of relative links is followed to its end.
    QVERIFY(::symlink("sub/c", QFile::encodeName(m_elsewhere + QStringLiteral("/chain")).constData()) == 0);
    QVERIFY(::symlink(QFile::encodeName(QDir(m_elsewhere + QStringLiteral("/sub")).relativeFilePath(m_folder) +
                                        QStringLiteral("/rostback.mdb"))
                          .constData(),
                      QFile::encodeName(m_elsewhere + QStringLiteral("/sub/c")).constData()) == 0);
    QCOMPARE(own.whichIs(m_elsewhere + QStringLiteral("/chain")),
             QStringLiteral("Zindo's automatic backup of the data file"));
    QFile::remove(m_elsewhere + QStringLiteral("/sub/c"));

    // The export of a file of the user's own is written.
    const QString mine = m_elsewhere + QStringLiteral("/people.csv");
    m_desk->dialogs.expectInput(QStringLiteral("export"), mine);
    m_desk->w->findChild<QAction*>(QStringLiteral("mexport"))->trigger();
    QVERIFY2(m_desk->dialogs.allDone(), qPrintable(m_desk->dialogs.report()));
    QVERIFY(m_desk->dialogs.messages.isEmpty());
    QVERIFY(readAll(mine).contains("Lee"));
}

QTEST_MAIN(TestOwnFilesGuard)
#include "tst_own_files_guard.moc"
