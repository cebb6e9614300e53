// SPDX-License-Identifier: GPL-3.0-or-later
// The import: both layouts, the header, data packs, empty fields, the error question and its answers, the one
// transaction, the two encodings, bad input of every kind, and the project's own generated people files.
#include "core/app/own_files.h"
#include "core/db/data_connection.h"
#include "core/db/data_error.h"
#include "core/db/person_statements.h"
#include "core/db/schema.h"
#include "core/exchange/file_names.h"
#include "core/exchange/people_import.h"
#include "core/exchange/person_file_layout.h"
#include "exchange_fixture.h"
#include "people_file/people_file.h"
#include "support/file_fixture.h"
#include "support/people_fixture.h"
#include "support/scripted_dialogs.h"
#include "support/temp_data_file.h"

#include <SQLiteCpp/Database.h>

#include <csignal>

#include <sys/resource.h>
#include <sys/stat.h>

#include <QBuffer>
#include <QElapsedTimer>
#include <QRandomGenerator>
#include <QRegularExpression>
#include <QStringEncoder>
#include <QTest>

namespace {
// A person as "PREFIX|FIRST_NAME|...|TITLE|REFERRED|NOTES", a null as "~".
QString shown(const PersonRecord& p) {
    QStringList out;
    for (int c = int(Col::PREFIX); c <= int(Col::NOTES); ++c)
        out << (p.values[c].isNull() ? QStringLiteral("~") : p.values[c].toString());
    return out.join(QLatin1Char('|'));
}

QStringList shownPeople(DataConnection& conn) {
    QStringList out;
    for (const PersonRecord& p : storedPeople(conn))
        out << shown(p);
    return out;
}

PeopleImport::Result importBytes(DataConnection& conn, Dialogs& dialogs, const QByteArray& bytes) {
    QBuffer in;
    in.setData(bytes);
    in.open(QIODevice::ReadOnly);
    return PeopleImport(conn, dialogs).importFrom(in);
}

const QString kAbort = QStringLiteral("\rAbort the import?");
} // namespace

class TestPeopleImport : public DataFileTest {
    Q_OBJECT
private slots:
    void layouts_data();
    void layouts();
    void spreadsheetFiles_data();
    void spreadsheetFiles();
    void errorQuestion_data();
    void errorQuestion();
    void stopWhenAsked_data();
    void stopWhenAsked();
    void packOwnerAbove32767();
    void oneTransaction();
    void indexesAfterwards();
    void aFailingDiskStopsTheImport();
    void progressAtMostThirtyTimesASecond();
    void encodings_data();
    void encodings();
    void unicodeTextRefused_data();
    void unicodeTextRefused();
    void badInput_data();
    void badInput();
    void fileNames();
    void generatedFiles_data();
    void generatedFiles();
};

void TestPeopleImport::layouts_data() {
    QTest::addColumn<QByteArray>("file");
    QTest::addColumn<QStringList>("people"); // "#ID" stands for the first person's ID
    const QByteArray full = fullLayoutFile({});
    const QByteArray shortHeader = "\"First Name\",\"LAST NAME\",\"COMPANY\",\"ADDRESS\",\"CITY\",\"STATE\",\"ZIP\","
                                   "\"PHONE\",\"FAX\",\"HOME PHONE\",\"E-MAIL\",\"TITLE\",\"NOTES\"\r\n";
    QTest::newRow("full layout, empty fields first and later")
        << fullLayoutFile({{"Dr", "Ann", "Lee", "", "Acme", "1 Main St", "Boston", "MA", "02134", "555-1234", "",
                            "555-9999", "ann@example.com", "Owner", "Met at the fair"},
                           {"", "Bob", "Ray", "", "", "", "", "", "", "", "", "", "", "", ""}})
        << QStringList{"Dr|Ann|Lee|~|Acme|1 Main St|Boston|MA|02134|555-1234|~|555-9999|ann@example.com|Owner|~|"
                       "Met at the fair",
                       "|Bob|Ray||||||||||||0|"};
    QTest::newRow("header only") << full << QStringList{};
    QTest::newRow("blank lines after the last person")
        << fullLayoutFile({{"", "Ann", "Lee", "", "", "", "", "", "", "", "", "", "", "", "x"}}) + "\r\n\r\n  \r\n"
        << QStringList{"~|Ann|Lee|~|~|~|~|~|~|~|~|~|~|~|~|x"};
    QTest::newRow("short layout, any case of First")
        << shortHeader +
               "\"Ann\",\"Lee\",\"Acme\",\"1 Main St\",\"Boston\",\"MA\",\"02134\",\"1\",\"2\",\"3\",\"a@b.c\","
               "\"Owner\",\"Note\"\r\n\"Bob\",\"Ray\",\"\",\"\",\"\",\"\",\"\",\"\",\"\",\"\",\"\",\"\",\"\"\r\n"
        << QStringList{"~|Ann|Lee|~|Acme|1 Main St|Boston|MA|02134|1|2|3|a@b.c|Owner|~|Note", "|Bob|Ray||||||||||||0|"};
    QTest::newRow("data pack in mixed case")
        << fullLayoutFile({{"", "Club", "List", "", "", "", "", "", "", "", "", "", "", "Data Pack", ""},
                           {"", "Ann", "Lee", "", "", "", "", "", "", "", "", "", "", "", ""},
                           {"", "Bob", "Ray", "", "", "", "", "", "", "", "", "", "", "", ""}})
        << QStringList{"~|Club|List|~|~|~|~|~|~|~|~|~|~|Data Pack|~|~", "|Ann|Lee||||||||||||#ID|",
                       "|Bob|Ray||||||||||||#ID|"};
    QTest::newRow("no data pack")
        << fullLayoutFile({{"", "Club", "List", "", "", "", "", "", "", "", "", "", "", "Data Packs", ""},
                           {"", "Ann", "Lee", "", "", "", "", "", "", "", "", "", "", "", ""}})
        << QStringList{"~|Club|List|~|~|~|~|~|~|~|~|~|~|Data Packs|~|~", "|Ann|Lee||||||||||||0|"};
    QTest::newRow("quoted comma kept") << fullLayoutFile({{"", "Ann", "Lee", "", "Smith, Jones & Co", "", "", "", "",
                                                           "", "", "", "", "", ""}})
                                       << QStringList{"~|Ann|Lee|~|Smith, Jones & Co|~|~|~|~|~|~|~|~|~|~|~"};
    QTest::newRow("unquoted comma splits")
        << QByteArray("FIRST,LAST,ORG,ADR,CTY,ST,ZIP,PH,FAX,HM,EMAIL,TITLE,NOTES\r\n"
                      "Ann,Lee,Smith, Jones,Boston,MA,02134,1,2,3,a@b.c,Owner,Note\r\n")
        << QStringList{"~|Ann|Lee|~|Smith|Jones|Boston|MA|02134|1|2|3|a@b.c|Owner|~|Note"};
    QTest::newRow("a line with too few fields takes the rest from the next")
        << QByteArray("FIRST,LAST,ORG,ADR,CTY,ST,ZIP,PH,FAX,HM,EMAIL,TITLE,NOTES\r\n"
                      "Ann,Lee,Acme\r\n1 Main St,Boston,MA,02134,1,2,3,a@b.c,Owner,Note\r\n")
        << QStringList{"~|Ann|Lee|~|Acme|1 Main St|Boston|MA|02134|1|2|3|a@b.c|Owner|~|Note"};
    // A NUL is no character anybody typed: left out wherever it stands, also in the NULs a crash leaves at the end.
    QByteArray nuls = fullLayoutFile({{"@", "Ann", "Lee", "", "", "", "", "", "", "", "", "", "", "", "x"}});
    nuls.replace("\"@\"", QByteArray("\"\0\"", 3))
        .replace("Ann", QByteArray("A\0nn", 4))
        .replace("\"PRE", QByteArray("\"P\0RE", 6));
    QTest::newRow("NUL bytes left out") << nuls + QByteArray(4096, '\0')
                                        << QStringList{"~|Ann|Lee|~|~|~|~|~|~|~|~|~|~|~|~|x"};
    QTest::newRow("notes with quotes and line breaks")
        << fullLayoutFile({{"", "Ann", "Lee", "", "", "", "", "", "", "", "", "", "", "",
                            "Goes by \"Chip\" at the office, ext. 719.\r\nHe said \"no\", then left."},
                           {"", "Bob", "Ray", "", "", "", "", "", "", "", "", "", "", "", "said \"ok\"\r\nthen"}})
        << QStringList{"~|Ann|Lee|~|~|~|~|~|~|~|~|~|~|~|~|Goes by \"Chip\" at the office, ext. 719.\r\nHe said "
                       "\"no\", then left.",
                       "|Bob|Ray||||||||||||0|said \"ok\"\r\nthen"};
}

void TestPeopleImport::layouts() {
    QFETCH(QByteArray, file);
    QFETCH(QStringList, people);
    ScriptedDialogs dialogs;
    const PeopleImport::Result r = importBytes(*m_conn, dialogs, file);
    QVERIFY2(dialogs.allDone(), qPrintable(dialogs.report()));
    const QStringList stored = shownPeople(*m_conn);
    if (!stored.isEmpty())
        people.replaceInStrings(QStringLiteral("#ID"), QString::number(storedPeople(*m_conn).front().id()));
    QCOMPARE(stored, people);
    QCOMPARE(r.stored, int(people.size()));
    QVERIFY(!r.aborted);
}

void TestPeopleImport::spreadsheetFiles_data() {
    QTest::addColumn<QByteArray>("file");
    QTest::addColumn<QStringList>("people");
    // A spreadsheet's file: UTF-8 with a byte-order mark, the short layout's header unquoted, quotes only where a
    // value needs them and quotes inside values doubled.
    QByteArray sheet = "\xEF\xBB\xBF"
                       "First Name,Last Name,Company,Address,City,State,ZIP,Phone,Fax,Home Phone,"
                       "E-mail,Title,Notes\r\n";
    QStringList people;
    for (int i = 1; i <= 10; ++i) {
        QByteArray company = "Firm " + QByteArray::number(i);
        QString stored = QString::fromLatin1(company);
        if (i == 4) {
            company = "\"\"\"Best\"\", Inc.\"";
            stored = QStringLiteral("\"Best\", Inc.");
        }
        QByteArray first = "Ann" + QByteArray::number(i);
        QString storedFirst = QString::fromLatin1(first);
        if (i == 6) {
            first = "\"Robert \"\"Bob\"\"\"";
            storedFirst = QStringLiteral("Robert \"Bob\"");
        }
        const QByteArray notes = i == 8 ? "\"Line one\r\n\"\"two\"\", three\"" : "";
        const QString storedNotes = i == 8 ? QStringLiteral("Line one\r\n\"two\", three") : QString();
        sheet += first + ",Lee," + company + ",\"1 Main St, Apt 2\",Boston,MA,02134,555-1234,,,a" +
                 QByteArray::number(i) + "@example.com,Owner," + notes + "\r\n";
        people << QStringLiteral(
                      "%1|%2|Lee|%1|%3|1 Main St, Apt 2|Boston|MA|02134|555-1234|||a%4@example.com|Owner|%5|%6")
                      .arg(i == 1 ? "~" : "", storedFirst, stored)
                      .arg(i)
                      .arg(i == 1 ? "~" : "0", i == 1 ? "~" : storedNotes);
    }
    // The first person's empty fields keep their defaults (null).
    people[0].replace(QStringLiteral("555-1234|||"), QStringLiteral("555-1234|~|~|"));
    QTest::newRow("spreadsheet: short layout, doubled quotes") << sheet << people;
    QTest::newRow("full layout with an unquoted header")
        << QByteArray("PRE,FNAME,LNAME,SUF,ORG,ADR,CTY,ST,ZIP,PH,FAX,HM,EMAIL,TITLE,NOTE\n"
                      "Mr,\"Robert \"\"Bob\"\"\",Ray,Jr,\"\"\"Best\"\", Inc.\",,,,,,,,\"\"\"a\"\"@b.c\",\"12\"\" "
                      "Pipe\",\"\"\n")
        << QStringList{"Mr|Robert \"Bob\"|Ray|Jr|\"Best\", Inc.|~|~|~|~|~|~|~|\"a\"@b.c|12\" Pipe|~|~"};
}

// Files of other programs, not quoted throughout, are read by the common convention (RFC 4180): a doubled quote
// inside quotes is one quote, and a quote closes its field only before a comma or a line end.
void TestPeopleImport::spreadsheetFiles() {
    QFETCH(QByteArray, file);
    QFETCH(QStringList, people);
    ScriptedDialogs dialogs;
    const PeopleImport::Result r = importBytes(*m_conn, dialogs, file);
    QVERIFY2(dialogs.allDone(), qPrintable(dialogs.report()));
    const QStringList stored = shownPeople(*m_conn);
    QCOMPARE(stored.size(), people.size());
    for (int i = 0; i < people.size(); ++i)
        QCOMPARE(stored[i], people[i]);
    QCOMPARE(r.stored, int(people.size()));
}

void TestPeopleImport::errorQuestion_data() {
    QTest::addColumn<bool>("abort");
    QTest::addColumn<QString>("notes"); // the second person's
    QTest::addColumn<int>("line");      // the third's in the file
    QTest::addColumn<QStringList>("names");
    QTest::addColumn<QString>("summary");
    QTest::newRow("Yes ends the import")
        << true << QString() << 4 << QStringList{"Ann First", "Ann Second"}
        << "The import was stopped at line 4 of the file: 2 people stored, 1 skipped.\rThe people from that line on "
           "were not imported.";
    QTest::newRow("No goes on") << false << QString() << 4 << QStringList{"Ann First", "Ann Second", "Ann Fourth"}
                                << "The import is done: 3 people stored, 1 skipped.";
    QTest::newRow("lines inside quotes count")
        << false << "one\r\ntwo\nthree\rfour" << 7 << QStringList{"Ann First", "Ann Second", "Ann Fourth"}
        << "The import is done: 3 people stored, 1 skipped.";
}

// The third person has a state too long for its column: the question names the second, the person stored last,
// and then the line of the file and the value refused. The end tells how many were stored and skipped.
void TestPeopleImport::errorQuestion() {
    QFETCH(bool, abort);
    QFETCH(QString, notes);
    QFETCH(int, line);
    QFETCH(QStringList, names);
    QFETCH(QString, summary);
    auto person = [](const char* last, const char* state, const QString& note = {}) {
        return QStringList{"", "Ann", last, "", "", "", "", state, "", "", "", "", "", "", note};
    };
    const QString question = QStringLiteral("Error loading at Ann Second") + kAbort +
                             QStringLiteral("\rLine %1 of the file, ST: \"NYC\" is longer than the 2 characters it "
                                            "can hold.")
                                 .arg(line);
    ScriptedDialogs dialogs;
    dialogs.expectYesNo(question, abort);
    const PeopleImport::Result r = importBytes(*m_conn, dialogs,
                                               fullLayoutFile({person("First", "MA"), person("Second", "NY", notes),
                                                               person("Third", "NYC"), person("Fourth", "")}));
    QVERIFY2(dialogs.allDone(), qPrintable(dialogs.report()));
    QCOMPARE(dialogs.shown, QStringList{QStringLiteral("yesno|IMPORT ERROR|") + question});
    QStringList stored;
    for (const PersonRecord& p : storedPeople(*m_conn))
        stored << p.text(Col::FIRST_NAME) + ' ' + p.text(Col::LAST_NAME);
    QCOMPARE(stored, names);
    QCOMPARE(r.aborted, abort);
    QCOMPARE(r.stored, int(names.size()));
    QCOMPARE(r.skipped, 1);
    QCOMPARE(PeopleImport::summary(r), summary);
}

void TestPeopleImport::stopWhenAsked_data() {
    QTest::addColumn<bool>("stop");
    QTest::addColumn<int>("stored");
    QTest::addColumn<QString>("summary");
    QTest::newRow("Yes stops") << true << 2
                               << "The import was stopped at line 4 of the file: 2 people stored, 0 skipped.\rThe "
                                  "people from that line on were not imported.";
    QTest::newRow("No goes on") << false << 4 << "The import is done: 4 people stored, 0 skipped.";
}

// The user asks to stop after the second person: the import asks whether to, and Yes ends it there with the
// people stored so far kept; the end says where in the file it stopped.
void TestPeopleImport::stopWhenAsked() {
    QFETCH(bool, stop);
    QFETCH(int, stored);
    QFETCH(QString, summary);
    std::vector<QStringList> records;
    for (const char* first : {"A", "B", "C", "D"})
        records.push_back({"", first, "Lee", "", "", "", "", "", "", "", "", "", "", "", ""});
    QBuffer in;
    in.setData(fullLayoutFile(records));
    in.open(QIODevice::ReadOnly);
    ScriptedDialogs dialogs;
    dialogs.expectYesNo(QStringLiteral("Stop the import?\rWhat is stored so far (2 people) stays stored."), stop);
    PeopleImport importer(*m_conn, dialogs);
    int asked = 0;
    importer.stopRequested = [&] { return ++asked == 2; };
    const PeopleImport::Result r = importer.importFrom(in);
    QVERIFY2(dialogs.allDone(), qPrintable(dialogs.report()));
    QCOMPARE(m_file->people(), stored);
    QCOMPARE(r.stored, stored);
    QCOMPARE(r.aborted, stop);
    QCOMPARE(PeopleImport::summary(r), summary);
}

void TestPeopleImport::packOwnerAbove32767() {
    PersonRecord high;
    high[Col::ID] = 40000;
    PersonStatements(*m_conn).insert(columnBit(Col::ID), high);
    PersonStatements(*m_conn).remove(40000);
    ScriptedDialogs dialogs;
    importBytes(*m_conn, dialogs,
                fullLayoutFile({{"", "Club", "", "", "", "", "", "", "", "", "", "", "", "DATA PACK", ""},
                                {"", "Ann", "", "", "", "", "", "", "", "", "", "", "", "", ""}}));
    QVERIFY2(dialogs.allDone(), qPrintable(dialogs.report()));
    const std::vector<PersonRecord> people = storedPeople(*m_conn);
    QCOMPARE(int(people.size()), 2);
    QVERIFY(people[0].id() > 32767);
    QCOMPARE(people[1][Col::REFERRED].toLongLong(), people[0].id());
}

// Until the import ends nobody else sees its people, and what it stored before an error stays after it.
void TestPeopleImport::oneTransaction() {
    AnsweringDialogs dialogs;
    int seenDuring = -1;
    dialogs.whileAsked = [&] {
        DataConnection other(m_path, DataConnection::Mode::ReadOnly);
        seenDuring = other.db().execAndGet("SELECT count(*) FROM Data").getInt();
    };
    QStringList tooLong{"", "Bob", "", "", "", "", "", "NYC", "", "", "", "", "", "", ""};
    QStringList fine{"", "Ann", "", "", "", "", "", "", "", "", "", "", "", "", ""};
    importBytes(*m_conn, dialogs, fullLayoutFile({fine, fine, tooLong, fine}));
    QCOMPARE(dialogs.questions.size(), 1);
    QCOMPARE(seenDuring, 0);
    QCOMPARE(m_file->people(), 3);
}

// An import into an empty file builds the indexes once at its end: afterwards, also after an abort, the file has
// every index of its own, the user's own index as well, and they agree with the table.
void TestPeopleImport::indexesAfterwards() {
    m_conn->db().exec("CREATE INDEX MyOwn ON Data (E_MAIL)");
    ScriptedDialogs dialogs;
    dialogs.expectYesNo(QStringLiteral("Error loading at Ann Lee"), true);
    QStringList fine{"", "Ann", "Lee", "", "", "", "", "", "", "", "", "", "", "", ""};
    QStringList tooLong{"", "Bob", "", "", "", "", "", "NYC", "", "", "", "", "", "", ""};
    importBytes(*m_conn, dialogs, fullLayoutFile({fine, fine, tooLong, fine}));
    QVERIFY2(dialogs.allDone(), qPrintable(dialogs.report()));
    QCOMPARE(m_file->people(), 2);
    const SchemaShape shape = readSchemaShape(m_conn->db());
    QVERIFY(shape.complete());
    QVERIFY(shape.indexes.count("myown"));
    QCOMPARE(m_conn->db().execAndGet("PRAGMA integrity_check").getString(), std::string("ok"));
}

// A disk that fails while people are being stored (a limit on the file's size, with a small cache so SQLite
// writes on the way) can make SQLite take the whole transaction back: the import stops there in plain words,
// with nobody of it stored, instead of asking about each later person and storing them outside the transaction.
void TestPeopleImport::aFailingDiskStopsTheImport() {
    m_conn->db().exec("PRAGMA cache_size=20");
    std::vector<QStringList> records;
    for (int i = 0; i < 5000; ++i)
        records.push_back({"", QStringLiteral("First%1").arg(i), QStringLiteral("Last%1").arg(i), "", "Acme", "", "",
                           "", "", "", "", "", "", "", QString(200, QLatin1Char('n'))});
    const QByteArray file = fullLayoutFile(records);
    AnsweringDialogs dialogs;
    QString caught;
    {
        signal(SIGXFSZ, SIG_IGN);
        rlimit before{};
        QCOMPARE(getrlimit(RLIMIT_FSIZE, &before), 0);
        rlimit small = before;
        small.rlim_cur = QFileInfo(m_path).size() + 256 * 1024;
        QCOMPARE(setrlimit(RLIMIT_FSIZE, &small), 0);
        try {
            importBytes(*m_conn, dialogs, file);
        } catch (const DataError& e) {
            caught = e.message();
        }
        setrlimit(RLIMIT_FSIZE, &before);
    }
    QVERIFY2(caught.endsWith(QStringLiteral("The import has stopped: none of its people are stored.")),
             qPrintable(caught));
    QVERIFY2(dialogs.questions.size() <= 1, qPrintable(dialogs.questions.join('\n').left(500)));
    QCOMPARE(m_file->people(), 0);
    QVERIFY(readSchemaShape(m_conn->db()).complete());
    QCOMPARE(m_conn->db().execAndGet("PRAGMA quick_check").getString(), std::string("ok"));
}

// The window is told where the import stands at once for the first person, then at most about 30 times a
// second, with the share of the file read growing to the whole.
void TestPeopleImport::progressAtMostThirtyTimesASecond() {
    std::vector<QStringList> records;
    for (int i = 0; i < 20000; ++i)
        records.push_back(
            {"", QStringLiteral("First%1").arg(i), "Last", "", "", "", "", "", "", "", "", "", "", "", ""});
    QBuffer in;
    in.setData(fullLayoutFile(records));
    in.open(QIODevice::ReadOnly);
    ScriptedDialogs dialogs;
    PeopleImport importer(*m_conn, dialogs);
    QStringList names;
    QList<double> shares;
    importer.progress = [&](const QString& name, double share) {
        names << name;
        shares << share;
    };
    QElapsedTimer clock;
    clock.start();
    importer.importFrom(in);
    const qint64 ms = clock.elapsed();
    QVERIFY(!names.isEmpty());
    QCOMPARE(names.front(), QStringLiteral("First0 Last"));
    QVERIFY2(names.size() <= ms / 33 + 1, qPrintable(QStringLiteral("%1 times in %2 ms").arg(names.size()).arg(ms)));
    QVERIFY(std::is_sorted(shares.begin(), shares.end()));
    QVERIFY(shares.front() > 0 && shares.back() <= 1.0);
}

void TestPeopleImport::encodings_data() {
    QTest::addColumn<QByteArray>("name"); // the first name as the file has it
    QTest::addColumn<QString>("expected");
    QTest::newRow("code page 1252") << QByteArray("Ren\xE9 \x80\x96") << QString::fromUtf8("René €–");
    QTest::newRow("undefined byte reads as its control character")
        << QByteArray("a\x81z") << QString::fromUtf8("a\u0081z");
    QTest::newRow("UTF-8") << QByteArray("\xC5\x81ucja Ren\xC3\xA9") << QString::fromUtf8("Łucja René");
    QTest::newRow("UTF-8 with a byte-order mark") << QByteArray("\xEF\xBB\xBF") << QString();
}

void TestPeopleImport::encodings() {
    QFETCH(QByteArray, name);
    QFETCH(QString, expected);
    QByteArray file = fullLayoutFile({{"", "@", "Lee", "", "", "", "", "", "", "", "", "", "", "", ""}});
    if (expected.isEmpty()) {
        // The mark before the header, and a UTF-8 name after it.
        file = name + file.replace('@', "Zo\xC3\xAB");
        expected = QString::fromUtf8("Zoë");
    } else {
        file.replace('@', name);
    }
    ScriptedDialogs dialogs;
    importBytes(*m_conn, dialogs, file);
    QVERIFY2(dialogs.allDone(), qPrintable(dialogs.report()));
    const std::vector<PersonRecord> people = storedPeople(*m_conn);
    QCOMPARE(int(people.size()), 1);
    QCOMPARE(people[0].text(Col::FIRST_NAME), expected);
}

void TestPeopleImport::unicodeTextRefused_data() {
    QTest::addColumn<QByteArray>("file");
    QTest::addColumn<bool>("abort");
    // The file the export writes, as a program that saves "Unicode text" would write it.
    const QString text = QString::fromLatin1(
        fullLayoutFile({{"", "J\xFCrgen", "M\xFCller", "", "", "", "", "", "", "", "", "", "", "", ""}}));
    auto utf16 = [&](bool little, bool mark) {
        QStringEncoder encoder(little ? QStringConverter::Utf16LE : QStringConverter::Utf16BE,
                               mark ? QStringConverter::Flag::WriteBom : QStringConverter::Flag::Default);
        return QByteArray(encoder(text));
    };
    QTest::newRow("little-endian with its mark, Yes") << utf16(true, true) << true;
    QTest::newRow("big-endian with its mark, No") << utf16(false, true) << false;
    QTest::newRow("little-endian without a mark, No") << utf16(true, false) << false;
}

// A file in UTF-16 is no file of this import: read a byte at a time it would give people of garbage. It is refused
// in the error question, and whatever the answer nobody is stored.
void TestPeopleImport::unicodeTextRefused() {
    QFETCH(QByteArray, file);
    QFETCH(bool, abort);
    ScriptedDialogs dialogs;
    dialogs.expectYesNo("Error loading at Import file header" + kAbort +
                            "\rThe file is Unicode text (UTF-16), which this import does not read.",
                        abort);
    const PeopleImport::Result r = importBytes(*m_conn, dialogs, file);
    QVERIFY2(dialogs.allDone(), qPrintable(dialogs.report()));
    QCOMPARE(int(dialogs.shown.size()), 1);
    QCOMPARE(r.stored, 0);
    QCOMPARE(r.aborted, abort);
    QCOMPARE(shownPeople(*m_conn), QStringList{});
}

void TestPeopleImport::badInput_data() {
    QTest::addColumn<QByteArray>("file");
    QTest::addColumn<int>("questions"); // -1: at least one
    QRandomGenerator rng(7);
    QByteArray binary(200000, '\0');
    for (char& c : binary)
        c = char(rng.bounded(256));
    QTest::newRow("empty file") << QByteArray() << 1;
    QTest::newRow("header cut short") << QByteArray("\"PRE\",\"FNAME\",\"LNAME\"") << 1;
    QTest::newRow("binary") << binary << -1;
    QTest::newRow("NUL bytes") << QByteArray(5000, '\0') << 1;
    QTest::newRow("a long line without a line break")
        << fullLayoutFile({}) + "\"" + QByteArray(3 << 20, 'x') + "\"" << 1;
    QTest::newRow("a person cut short") << fullLayoutFile({}) + "\"Mr\",\"Ann\"" << 1;
    QTest::newRow("a lone quote at the end") << fullLayoutFile({}) + "\"" << 1;
}

// Whatever the file holds, the import ends, asks only its own question, and leaves a sound data file.
void TestPeopleImport::badInput() {
    QFETCH(QByteArray, file);
    QFETCH(int, questions);
    AnsweringDialogs dialogs;
    importBytes(*m_conn, dialogs, file);
    if (questions >= 0)
        QCOMPARE(dialogs.questions.size(), questions);
    QVERIFY(!dialogs.questions.isEmpty());
    for (const QString& q : dialogs.questions)
        QVERIFY2(q.startsWith(QStringLiteral("IMPORT ERROR|Error loading at ")) &&
                     (q.contains(kAbort + QStringLiteral("\rLine ")) ||
                      q.endsWith(kAbort + QStringLiteral("\rThe file could not be opened."))),
                 qPrintable(q));
    QCOMPARE(m_conn->db().execAndGet("PRAGMA quick_check").getString(), std::string("ok"));
}

// The name rules: ".CSV" added without a dot, a name that is no file asked again; a folder, a pipe and a device
// are no files (reading them would wait for a writer or never end), and a name that does not open as a file gets
// the error question.
void TestPeopleImport::fileNames() {
    const QString folder = m_file->folder();
    QVERIFY(writeFile(folder + "/OUT.CSV", fullLayoutFile({})));
    QVERIFY(QDir(folder).mkdir("sub.dir"));
    QCOMPARE(::mkfifo(QFile::encodeName(folder + "/pipe.csv").constData(), 0600), 0);
    const QString again = QStringLiteral("Bad file name\rEnter a valid filename for import file");
    ScriptedDialogs dialogs;
    dialogs.expectInput(QStringLiteral("file to import"), folder + "/missing");
    dialogs.expectInput(again, folder + "/sub.dir");
    dialogs.expectInput(again, folder + "/pipe.csv");
    dialogs.expectInput(again, QStringLiteral("/dev/zero"));
    dialogs.expectInput(again, folder + "/OUT");
    QCOMPARE(FileNames::askImportName(dialogs, OwnFiles(QString(), folder)), folder + "/OUT.CSV");
    dialogs.expectInput(QStringLiteral("file to import"), QString());
    QCOMPARE(FileNames::askImportName(dialogs, OwnFiles(QString(), folder)), QString());
    QVERIFY2(dialogs.allDone(), qPrintable(dialogs.report()));

    for (const QString& notAFile : {folder + "/sub.dir", folder + "/pipe.csv", QStringLiteral("/dev/zero")}) {
        dialogs.expectYesNo(QStringLiteral("Error loading at Import file header") + kAbort, false);
        PeopleImport(*m_conn, dialogs).importFile(notAFile);
    }
    QVERIFY2(dialogs.allDone(), qPrintable(dialogs.report()));
    QCOMPARE(m_file->people(), 0);
}

void TestPeopleImport::generatedFiles_data() {
    QTest::addColumn<int>("count");
    QTest::addColumn<bool>("shortLayout");
    QTest::addColumn<bool>("utf8");
    QTest::addColumn<bool>("edgeCases");
    QTest::addColumn<bool>("dataPack");
    QTest::newRow("default") << 32767 << false << false << false << false;
    QTest::newRow("short") << 3000 << true << false << false << false;
    QTest::newRow("UTF-8") << 3000 << false << true << false << false;
    QTest::newRow("edge cases") << 3000 << false << false << true << false;
    QTest::newRow("edge cases, short, UTF-8") << 3000 << true << true << true << false;
    QTest::newRow("data pack") << 3000 << false << false << false << true;
    QTest::newRow("data pack, edge cases, UTF-8") << 3000 << false << true << true << true;
}

// Every person of the generated files arrives with every field as the generator meant it, referred by the pack's
// owner in a data pack. Of its edge cases, each value longer than its column gets the error question, naming the
// person before, and is not stored.
void TestPeopleImport::generatedFiles() {
    QFETCH(int, count);
    QFETCH(bool, shortLayout);
    QFETCH(bool, utf8);
    QFETCH(bool, edgeCases);
    QFETCH(bool, dataPack);
    PeopleFile::Options options;
    options.count = count;
    options.layout = shortLayout ? PeopleFile::Layout::Short : PeopleFile::Layout::Full;
    options.encoding = utf8 ? PeopleFile::Encoding::Utf8 : PeopleFile::Encoding::Cp1252;
    options.edgeCases = edgeCases;
    options.dataPack = dataPack;
    const QString csv = m_file->folder() + "/people.csv";
    QVERIFY(PeopleFile::writeFile(csv, options));
    const std::vector<PeopleFile::Person> expected = PeopleFile::people(options);
    QCOMPARE(int(expected.size()), count);

    AnsweringDialogs dialogs;
    const PeopleImport::Result r = PeopleImport(*m_conn, dialogs).importFile(csv);
    QVERIFY(!r.aborted);

    // Which people should be refused: a value over its column's limit (the notes have none).
    QStringList wanted;
    QString lastStored = QStringLiteral("Import file header");
    std::vector<const PeopleFile::Person*> kept;
    for (const PeopleFile::Person& g : expected) {
        bool tooLong = false;
        for (int f = 0; f < 14; ++f) {
            const bool inFile = !shortLayout || (f != 0 && f != 3);
            tooLong = tooLong || (inFile && g.values[f].size() > columnInfo(PersonFileLayout::kFull[f]).size);
        }
        if (tooLong) {
            wanted << QStringLiteral("IMPORT ERROR|Error loading at ") + lastStored + kAbort + QStringLiteral("\r");
        } else {
            kept.push_back(&g);
            lastStored = g.values[1] + ' ' + g.values[2];
        }
    }
    // Every column with a limit has its case one over it (prefix and suffix are not in the short layout).
    if (edgeCases)
        QVERIFY(wanted.size() >= (shortLayout ? 12 : 14));
    // Each question then names the line and the value refused.
    static const QRegularExpression refused(
        QStringLiteral("^Line \\d+ of the file, [^:]+: \".*\" is longer than the \\d+ characters it can hold\\.$"),
        QRegularExpression::DotMatchesEverythingOption);
    QStringList asked;
    for (const QString& q : dialogs.questions) {
        const qsizetype detail = q.indexOf(kAbort) + kAbort.size() + 1;
        QVERIFY2(refused.match(q.mid(detail)).hasMatch(), qPrintable(q));
        asked << q.left(detail);
    }
    QCOMPARE(asked, wanted);

    const std::vector<PersonRecord> people = storedPeople(*m_conn);
    QCOMPARE(int(people.size()), int(kept.size()));
    QCOMPARE(r.stored, int(kept.size()));
    for (size_t i = 0; i < people.size(); ++i) {
        for (int f = 0; f < 15; ++f) {
            const QString want = shortLayout && (f == 0 || f == 3) ? QString() : kept[i]->values[f];
            if (people[i].text(PersonFileLayout::kFull[f]) != want)
                QFAIL(qPrintable(QStringLiteral("person %1 (%2), field %3: \"%4\", not \"%5\"")
                                     .arg(i + 1)
                                     .arg(kept[i]->edgeCase)
                                     .arg(QLatin1String(PersonFileLayout::kFullHeader[f]),
                                          people[i].text(PersonFileLayout::kFull[f]), want)));
        }
        const qint64 referredBy = dataPack && i > 0 ? people[0].id() : 0;
        if (i > 0 || !dataPack)
            QCOMPARE(people[i][Col::REFERRED].toLongLong(), referredBy);
    }
}

QTEST_GUILESS_MAIN(TestPeopleImport)
#include "tst_people_import.moc"
