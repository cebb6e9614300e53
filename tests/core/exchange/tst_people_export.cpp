// SPDX-License-Identifier: GPL-3.0-or-later
// The export: the exact layout, the pattern, the file-name rules, an existing file kept through a failure, the
// encoding rule, and files that read back through the import as they were written.
#include "core/app/own_files.h"
#include "core/db/data_connection.h"
#include "core/db/data_error.h"
#include "core/db/person_statements.h"
#include "core/exchange/code_page.h"
#include "core/exchange/file_names.h"
#include "core/exchange/people_export.h"
#include "core/exchange/people_import.h"
#include "core/exchange/person_file_layout.h"
#include "exchange_fixture.h"
#include "support/file_fixture.h"
#include "support/people_fixture.h"
#include "support/scripted_dialogs.h"
#include "support/temp_data_file.h"
#include "support/test_home.h"

#include <SQLiteCpp/Database.h>
#include <SQLiteCpp/Statement.h>

#include <csignal>

#include <sys/resource.h>
#include <sys/stat.h>

#include <QDir>
#include <QFile>
#include <QTest>

namespace {
const QByteArray kHeader =
    "\"PRE\",\"FNAME\",\"LNAME\",\"SUF\",\"ORG\",\"ADR\",\"CTY\",\"ST\",\"ZIP\",\"PH\",\"FAX\",\"HM\","
    "\"EMAIL\",\"TITLE\",\"NOTE\"\r\n";
const QString kBadName = QStringLiteral("Bad file name\rEnter a valid filename for export file");

// The 15 exported columns of a person as text, joined by "|".
QString exported(const PersonRecord& p) {
    QStringList out;
    for (int c = int(Col::PREFIX); c <= int(Col::NOTES); ++c)
        if (c != int(Col::REFERRED))
            out << p.values[c].toString();
    return out.join(QLatin1Char('|'));
}
} // namespace

class TestPeopleExport : public DataFileTest {
    Q_OBJECT
private slots:
    void layout();
    void patternNarrows();
    void roundTrip_data();
    void roundTrip();
    void hostileValues_data();
    void hostileValues();
    void fileNames_data();
    void fileNames();
    void badNamesAskAgain();
    void existingFileSurvivesAFailure_data();
    void existingFileSurvivesAFailure();
};

void TestPeopleExport::layout() {
    addPerson(*m_conn, {{Col::PREFIX, "Dr"},
                        {Col::FIRST_NAME, "Ann"},
                        {Col::LAST_NAME, "Lee"},
                        {Col::CITY, "Boston, MA"},
                        {Col::REFERRED, 7},
                        {Col::NOTES, "Goes by \"Chip\" at the office, ext. 719.\r\nSecond line"}});
    PersonRecord empty;
    ColumnMask all = 0;
    for (int c = int(Col::PREFIX); c <= int(Col::NOTES); ++c)
        if (c != int(Col::REFERRED)) {
            empty.values[c] = QString("");
            all |= columnBit(Col(c));
        }
    PersonStatements(*m_conn).insert(all, empty);
    // Everybody is everybody: also a person none of whose searched columns holds anything.
    addPerson(*m_conn, {{Col::E_MAIL, "only@example.com"}});
    const QString out = m_file->folder() + "/out.csv";
    PeopleExport::writeFile(m_path, "*", out);
    // Person order: the null last name, the empty one, then "Lee"; null columns are empty fields.
    QCOMPARE(readFile(out),
             kHeader + "\"\",\"\",\"\",\"\",\"\",\"\",\"\",\"\",\"\",\"\",\"\",\"\",\"only@example.com\",\"\",\"\"\r\n"
                       "\"\",\"\",\"\",\"\",\"\",\"\",\"\",\"\",\"\",\"\",\"\",\"\",\"\",\"\",\"\"\r\n"
                       "\"Dr\",\"Ann\",\"Lee\",\"\",\"\",\"\",\"Boston, MA\",\"\",\"\",\"\",\"\",\"\",\"\","
                       "\"\",\"Goes by \"Chip\" at the office, ext. 719.\r\nSecond line\"\r\n");
}

void TestPeopleExport::patternNarrows() {
    addPerson(*m_conn, {{Col::LAST_NAME, "Lee"}, {Col::COMPANY, "Acme Tools"}});
    addPerson(*m_conn, {{Col::LAST_NAME, "Ray"}, {Col::COMPANY, "Other"}});
    const QString out = m_file->folder() + "/out.csv";
    PeopleExport::writeFile(m_path, "*acme*", out);
    QCOMPARE(readFile(out),
             kHeader + "\"\",\"\",\"Lee\",\"\",\"Acme Tools\",\"\",\"\",\"\",\"\",\"\",\"\",\"\",\"\",\"\",\"\"\r\n");
    PeopleExport::writeFile(m_path, "*nobody*", out);
    QCOMPARE(readFile(out), kHeader);
}

void TestPeopleExport::roundTrip_data() {
    QTest::addColumn<QString>("name");
    QTest::addColumn<bool>("utf8");
    QTest::newRow("code page 1252 letters stay one byte") << QString::fromUtf8("René Müller €") << false;
    QTest::newRow("a control character stays one byte") << QString::fromUtf8("a\u0081b") << false;
    QTest::newRow("a letter outside the code page makes it UTF-8") << QString::fromUtf8("Łucja") << true;
}

// Exported people read back through the import exactly, in either encoding; notes with quotes, commas and line
// breaks included.
void TestPeopleExport::roundTrip() {
    QFETCH(QString, name);
    QFETCH(bool, utf8);
    addPerson(*m_conn, {{Col::PREFIX, "Mr"},
                        {Col::FIRST_NAME, name},
                        {Col::LAST_NAME, "O'Brien"},
                        {Col::SUFFIX, "Jr"},
                        {Col::COMPANY, "Smith, Jones & \"Co\""},
                        {Col::ADDR, "1 Main St"},
                        {Col::CITY, "Boston"},
                        {Col::STATE, "MA"},
                        {Col::ZIP, "02134"},
                        {Col::PHONE, "555-1234"},
                        {Col::FAX_PHONE, "555-1235"},
                        {Col::HOME_PHONE, "555-1236"},
                        {Col::E_MAIL, "a@example.com"},
                        {Col::TITLE, "12\" Pipe Fitter\""},
                        {Col::NOTES, "He said \"no\", then left.\r\nsaid \"ok\"\r\nthen\r\n,,\r\n"}});
    addPerson(*m_conn, {{Col::LAST_NAME, "Zed"}, {Col::NOTES, "\"quoted\""}});
    addPerson(*m_conn, {{Col::LAST_NAME, "Able"}, {Col::TITLE, "\""}, {Col::NOTES, "x"}});
    addPerson(*m_conn,
              {{Col::LAST_NAME, "Bell"},
               {Col::NOTES, "Prefers \"Bill\",not William. Nicknames \"Bo\", \"Bobby\"\r\n\"Fine\" she said"}});
    addPerson(*m_conn, {{Col::LAST_NAME, "Cole"}, {Col::NOTES, "a \"b\",\"c\" d"}});
    const QString out = m_file->folder() + "/out.csv";
    PeopleExport::writeFile(m_path, "*", out);
    const QByteArray bytes = readFile(out);
    QCOMPARE(bytes.startsWith("\xEF\xBB\xBF"), utf8);
    QByteArray nameBytes;
    if (utf8)
        nameBytes = name.toUtf8();
    else
        QVERIFY(CodePage::appendUtf8AsCp1252(nameBytes, name.toUtf8()));
    QCOMPARE(nameBytes.size(), utf8 ? name.toUtf8().size() : name.size());
    QVERIFY(bytes.contains(nameBytes));

    TempDataFile second;
    QVERIFY2(second.ok(), second.error());
    ScriptedDialogs dialogs;
    PeopleImport(second.conn(), dialogs).importFile(out);
    QVERIFY2(dialogs.allDone(), qPrintable(dialogs.report()));
    QStringList before, after;
    for (const PersonRecord& p : storedPeople(*m_conn))
        before << exported(p);
    for (const PersonRecord& p : storedPeople(second.conn()))
        after << exported(p);
    before.sort();
    after.sort();
    QCOMPARE(after, before);
}

void TestPeopleExport::hostileValues_data() {
    QTest::addColumn<int>("column");
    QTest::addColumn<QString>("value");
    QTest::addColumn<bool>("readsBack");
    const struct {
        const char* tag;
        Col column;
        const char* value;
        bool readsBack;
    } rows[] = {
        {"a quote and a comma in the e-mail", Col::E_MAIL, "\"a\",b@example.com", true},
        {"a quote and a comma in the street", Col::ADDR, "12 \"A\",Main St", true},
        {"a quote, a comma and a blank", Col::COMPANY, "\"Best\", Inc.", true},
        {"a value that is one quote", Col::PREFIX, "\"", true},
        {"quotes at both ends", Col::LAST_NAME, "\"Lee\"", true},
        {"quote, comma, quote in notes", Col::NOTES, "a \"b\",\"c\" d", true},
        {"a quote and a line break in notes", Col::NOTES, "said \"ok\"\r\nthen, \"fine\"", true},
        {"quote, comma, quote in the title", Col::TITLE, "Owner\",\"first", false},
        {"a title ending in a quote and a comma", Col::TITLE, "Owner\",", false},
        {"quote, comma, comma", Col::CITY, "x\",,y", false},
        {"quote, comma, blank, quote", Col::CITY, "x\", \"y", false},
        {"notes with a line that begins as a record", Col::NOTES, "He said \"no\"\r\n\"Ann\",x", false},
    };
    for (const auto& r : rows)
        QTest::newRow(r.tag) << int(r.column) << QString::fromLatin1(r.value) << r.readsBack;
}

// The program's own export of values with quotes and commas, read back through the import field by field: a
// quote before a comma is the value's own. What the layout cannot write so that it reads back (a value holding
// ",") is still written, and the export names the person; every other person reads back as written.
void TestPeopleExport::hostileValues() {
    QFETCH(int, column);
    QFETCH(QString, value);
    QFETCH(bool, readsBack);
    auto add = [this](const char* first) {
        return addPerson(*m_conn, {{Col::PREFIX, "Ms"},
                                   {Col::FIRST_NAME, first},
                                   {Col::LAST_NAME, "Lee"},
                                   {Col::SUFFIX, "Jr"},
                                   {Col::COMPANY, "Acme"},
                                   {Col::ADDR, "1 Main St"},
                                   {Col::CITY, "Boston"},
                                   {Col::STATE, "MA"},
                                   {Col::ZIP, "02134"},
                                   {Col::PHONE, "555-1234"},
                                   {Col::FAX_PHONE, "555-1235"},
                                   {Col::HOME_PHONE, "555-1236"},
                                   {Col::E_MAIL, "a@b.c"},
                                   {Col::TITLE, "Owner"},
                                   {Col::NOTES, "first"}});
    };
    const qint64 ann = add("Ann");
    add("Bob");
    SQLite::Statement set(m_conn->db(),
                          "UPDATE Data SET " + std::string(columnInfo(Col(column)).name) + " = ? WHERE ID = ?");
    set.bind(1, value.toStdString());
    set.bind(2, static_cast<int64_t>(ann));
    QCOMPARE(set.exec(), 1);
    const QString out = m_file->folder() + "/out.csv";
    const PeopleExport::Written written = PeopleExport::writeFile(m_path, "*", out);
    QCOMPARE(written.people, 2);
    QCOMPARE(written.notReadBack, readsBack ? QStringList{} : QStringList{"Ann Lee"});
    QCOMPARE(PeopleExport::notReadBackMessage(out, written).isEmpty(), readsBack);
    if (!readsBack)
        QVERIFY(PeopleExport::notReadBackMessage(out, written).endsWith(QStringLiteral("\rAnn Lee")));

    TempDataFile second;
    QVERIFY2(second.ok(), second.error());
    AnsweringDialogs dialogs;
    PeopleImport(second.conn(), dialogs).importFile(out);
    QStringList before, back;
    for (const PersonRecord& p : storedPeople(*m_conn))
        before << exported(p);
    for (const PersonRecord& p : storedPeople(second.conn()))
        back << exported(p);
    if (readsBack) {
        QVERIFY2(dialogs.questions.isEmpty(), qPrintable(dialogs.questions.join('\n')));
        QCOMPARE(back.size(), before.size());
        for (int i = 0; i < before.size(); ++i)
            QCOMPARE(back[i], before[i]);
    } else {
        // The export did not warn for nothing.
        QVERIFY(back != before);
    }
}

void TestPeopleExport::fileNames_data() {
    QTest::addColumn<QString>("answer");
    QTest::addColumn<QString>("written");
    QTest::newRow("no dot: .CSV added") << "OUT"
                                        << "OUT.CSV";
    QTest::newRow("as typed") << "OUT.TXT"
                              << "OUT.TXT";
    QTest::newRow("a dot in the folder's name") << "MY.DIR/OUT"
                                                << "MY.DIR/OUT";
    QTest::newRow("under ~/") << "~/MY.DIR/OUT"
                              << "MY.DIR/OUT";
}

// A name without a folder is written in the home folder, whatever the working folder (a menu starts the program in
// "/"), and the question says so.
void TestPeopleExport::fileNames() {
    QFETCH(QString, answer);
    QFETCH(QString, written);
    TestHome home;
    QVERIFY(QDir(home.path()).mkdir("MY.DIR"));
    const QString folder = m_file->folder();
    QVERIFY(QDir(folder).mkdir("MY.DIR"));
    const QString before = QDir::currentPath();
    QVERIFY(QDir::setCurrent(folder));
    ScriptedDialogs dialogs;
    dialogs.expectInput(QStringLiteral("Enter filename for export file"), answer);
    const QString name = FileNames::askExportName(dialogs, OwnFiles(QString(), folder));
    QDir::setCurrent(before);
    QCOMPARE(name, home.path() + '/' + written);
    PeopleExport::writeFile(m_path, "*", name);
    QVERIFY2(dialogs.allDone(), qPrintable(dialogs.report()));
    QVERIFY2(dialogs.shown.value(0).contains("(a name without a folder is in " + home.path() + ')'),
             qPrintable(dialogs.shown.value(0)));
    QCOMPARE(readFile(home.path() + '/' + written), kHeader);
    QVERIFY(!QFile::exists(folder + '/' + written));
}

// A name that cannot be written is asked again, and asking never empties a file that is there; one that is there
// is taken only when the user says to replace it.
void TestPeopleExport::badNamesAskAgain() {
    const QString folder = m_file->folder();
    QVERIFY(QDir(folder).mkdir("sub.dir"));
    QVERIFY(writeFile(folder + "/locked.csv", "keep"));
    QVERIFY(QFile::setPermissions(folder + "/locked.csv", QFile::ReadOwner));
    QVERIFY(writeFile(folder + "/there.csv", "mine"));
    QVERIFY(QFile::link(m_path, folder + "/link.mdb"));
    QVERIFY(QFile::link(QFileInfo(m_path).absolutePath(), folder + "/here"));
    QCOMPARE(::mkfifo(QFile::encodeName(folder + "/pipe.csv").constData(), 0600), 0);
    const QByteArray dataBefore = readFile(m_path);
    ScriptedDialogs dialogs;
    const QString first = QStringLiteral("Enter filename for export file");
    dialogs.expectInput(first, folder + "/missing/OUT");
    dialogs.expectInput(kBadName, folder + "/sub.dir");
    // The data file and its companions, also through a link, are never export files: the user is told which file
    // it is and asked again.
    dialogs.expectInput(kBadName, m_path);
    dialogs.expectInput(first, folder + "/link.mdb");
    dialogs.expectInput(first, folder + "/sub.dir/../" + QFileInfo(m_path).fileName());
    // Also one not there yet, through a link to the data folder.
    dialogs.expectInput(first, folder + "/here/" + QFileInfo(m_path).fileName() + "-journal");
    dialogs.expectInput(first, folder + "/here/" + QFileInfo(m_path).fileName() + "-wal");
    // A pipe or a device is never replaced by a file.
    dialogs.expectInput(first, folder + "/pipe.csv");
    dialogs.expectInput(kBadName, folder + "/rostback.mdb");
    // A read-only file is a bad name, except for a user who may write to it all the same (root).
    if (!QFileInfo(folder + "/locked.csv").isWritable())
        dialogs.expectInput(first, folder + "/locked.csv");
    // A file that is there is replaced only after a question; No asks for a name again.
    dialogs.expectInput(QFileInfo(folder + "/locked.csv").isWritable() ? first : kBadName, folder + "/there.csv");
    dialogs.expectYesNo(QStringLiteral("there.csv already exists.\rReplace it?"), false);
    dialogs.expectInput(first, folder + "/there.csv");
    dialogs.expectYesNo(QStringLiteral("there.csv already exists.\rReplace it?"), true);
    const OwnFiles own(QString(), folder);
    QCOMPARE(FileNames::askExportName(dialogs, own), folder + "/there.csv");
    QCOMPARE(dialogs.messages.size(), 6);
    for (const QString& told : dialogs.messages)
        QVERIFY2(told.contains(QStringLiteral("Zindo never writes over it")), qPrintable(told));
    dialogs.expectInput(first, QString());
    QCOMPARE(FileNames::askExportName(dialogs, own), QString());
    QCOMPARE(readFile(m_path), dataBefore);
    QVERIFY2(dialogs.allDone(), qPrintable(dialogs.report()));
    QCOMPARE(readFile(folder + "/there.csv"), QByteArray("mine"));
    QCOMPARE(readFile(folder + "/locked.csv"), QByteArray("keep"));
}

void TestPeopleExport::existingFileSurvivesAFailure_data() {
    QTest::addColumn<bool>("diskFull");
    QTest::addColumn<QString>("message");
    QTest::newRow("the people cannot be read") << false << "The people could not be read from";
    QTest::newRow("the disk fills up on the way") << true << "could not be written: the disk is full.";
}

// The export fails in plain words and the file of the chosen name is as it was, with nothing left beside it:
// when the people cannot be read (a data file without the keyword query), and when the disk fills up half way
// (a limit on the size of the files this process may write).
void TestPeopleExport::existingFileSurvivesAFailure() {
    QFETCH(bool, diskFull);
    QFETCH(QString, message);
    const QString folder = m_file->folder() + "/out";
    QVERIFY(QDir().mkpath(folder));
    QVERIFY(writeFile(folder + "/OUT.CSV", "the user's own file"));
    QString pattern = QStringLiteral("*");
    rlimit before{};
    if (diskFull) {
        addNumberedPeople(*m_conn, 20000);
        signal(SIGXFSZ, SIG_IGN);
        QCOMPARE(getrlimit(RLIMIT_FSIZE, &before), 0);
        rlimit small = before;
        small.rlim_cur = 64 * 1024;
        QCOMPARE(setrlimit(RLIMIT_FSIZE, &small), 0);
    } else {
        m_conn->db().exec("DROP VIEW ZindoIT");
        pattern = QStringLiteral("*lee*");
    }
    QString caught;
    try {
        PeopleExport::writeFile(m_path, pattern, folder + "/OUT.CSV");
    } catch (const DataError& e) {
        caught = e.message();
    }
    if (diskFull)
        setrlimit(RLIMIT_FSIZE, &before);
    QVERIFY2(caught.contains(message), qPrintable(caught));
    QCOMPARE(readFile(folder + "/OUT.CSV"), QByteArray("the user's own file"));
    QCOMPARE(QDir(folder).entryList(QDir::Files | QDir::Hidden), QStringList{"OUT.CSV"});
}

QTEST_GUILESS_MAIN(TestPeopleExport)
#include "tst_people_export.moc"
