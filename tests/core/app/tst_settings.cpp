// SPDX-License-Identifier: GPL-3.0-or-later
// The two settings files: what each line layout reads as, what is written back, and what happens when the
// files are damaged or cannot be written.
#include "core/app/app_settings.h"
#include "core/app/paths.h"
#include "core/app/settings_files.h"
#include "support/file_fixture.h"
#include "support/scripted_dialogs.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

#include <unistd.h>

// Runs SettingsFiles against real files in a temporary folder that plays the program folder. A
// test typically writes zindo.ini or zindo.set as raw bytes, loads it into an AppSettings, and
// then compares the fields, the bytes written back and the messages that ScriptedDialogs collected
// in place of showing them. Saving is mostly tested after a load, since what was read decides how
// lines are written again. The folder is new for each row, so no row sees the files of another.
class TestSettings : public QObject {
    Q_OBJECT
private slots:
    void loadsIniLayouts_data();
    void loadsIniLayouts();
    void firstRunWritesDefaults();
    void printOptionWrittenBack_data();
    void printOptionWrittenBack();
    void emptyIniEndsProgram();
    void codePageKeptOnWriting_data();
    void codePageKeptOnWriting();
    void windowPlace_data();
    void windowPlace();
    void missingSetKeepsValues();
    void numbersWrittenWithSignSpace();
    void writeErrorsAreReportedAndSurvived_data();
    void writeErrorsAreReportedAndSurvived();
    void fileExists_data();
    void fileExists();
    void moreSettingsRoundTrip_data();
    void moreSettingsRoundTrip();
    void unreadLinesKept();
    void changeSinceLoadSeen_data();
    void changeSinceLoadSeen();
};

// The lines of zindo.ini count by position: name, print option, data folder, then three address
// lines. The rows vary line ends, spaces and how many of the lines are there.
void TestSettings::loadsIniLayouts_data() {
    QTest::addColumn<QByteArray>("content");
    QTest::addColumn<QString>("name");
    QTest::addColumn<long long>("printOption");
    QTest::addColumn<QString>("dataFolder"); // "<prog>" is the program folder
    QTest::addColumn<QStringList>("lines");

    QTest::newRow("six lines") << QByteArray(
                                      "Ann Lee\r\n 1 \r\n/data/people\r\n1 Main St\r\nSuite 2\r\nTown, ST 12345\r\n")
                               << "Ann Lee" << 1LL << "/data/people"
                               << QStringList{"1 Main St", "Suite 2", "Town, ST 12345"};
    // Lines that are missing read as option 0, the program folder and empty address lines.
    QTest::newRow("name only") << QByteArray("Ann Lee\r\n") << "Ann Lee" << 0LL << "<prog>" << QStringList{"", "", ""};
    QTest::newRow("name without line end")
        << QByteArray("Ann Lee") << "Ann Lee" << 0LL << "<prog>" << QStringList{"", "", ""};
    // One empty line is a file with an empty name and loads; a file of no bytes at all does not,
    // see emptyIniEndsProgram.
    QTest::newRow("empty name line") << QByteArray("\r\n") << "" << 0LL << "<prog>" << QStringList{"", "", ""};
    QTest::newRow("three lines") << QByteArray("A\r\n 0 \r\n/x\r\n") << "A" << 0LL << "/x" << QStringList{"", "", ""};
    QTest::newRow("bare line feeds") << QByteArray("Ann\n 1 \n/d\nL1\nL2\nL3\n") << "Ann" << 1LL << "/d"
                                     << QStringList{"L1", "L2", "L3"};
    // CR LF, a bare LF and a bare CR each end one line. The text splits into Ann, 1, /d, L1, an
    // empty line and L3, so CR LF must not count twice and the empty line must keep its place as
    // the second address line.
    QTest::newRow("mixed line ends") << QByteArray("Ann\r\n1\n/d\rL1\r\n\r\nL3") << "Ann" << 1LL << "/d"
                                     << QStringList{"L1", "", "L3"};
    // Only the number is read without its blanks; name, folder and address keep theirs, at the end
    // of the folder too.
    QTest::newRow("spaces kept in text") << QByteArray("  Ann  \r\n 1 \r\n/d \r\n L1 \r\n") << "  Ann  " << 1LL << "/d "
                                         << QStringList{" L1 ", "", ""};
    // The empty line still takes the folder's place, so L1 after it is the first address line and
    // not the folder.
    QTest::newRow("empty folder line") << QByteArray("A\r\n 0 \r\n\r\nL1\r\n") << "A" << 0LL << "<prog>"
                                       << QStringList{"L1", "", ""};
    // A folder that is not an absolute path is replaced by the program folder, as a missing one
    // is.
    QTest::newRow("relative folder") << QByteArray("A\r\n 0 \r\ndata\r\n") << "A" << 0LL << "<prog>"
                                     << QStringList{"", "", ""};
    QTest::newRow("option not a number") << QByteArray("A\r\nyes\r\n") << "A" << 0LL << "<prog>"
                                         << QStringList{"", "", ""};
}

void TestSettings::loadsIniLayouts() {
    QFETCH(QByteArray, content);
    QFETCH(QString, name);
    QFETCH(long long, printOption);
    QFETCH(QString, dataFolder);
    QFETCH(QStringList, lines);
    QTemporaryDir dir;
    QVERIFY(writeFile(dir.filePath("zindo.ini"), content));
    ScriptedDialogs dialogs;
    SettingsFiles files(dir.path(), dialogs);
    AppSettings s;
    QVERIFY(files.LoadSettings(s));
    QCOMPARE(s.ReturnName, name);
    // The option is held as text or as a number, so it is compared by its numeric value here;
    // printOptionWrittenBack checks the text itself.
    QCOMPARE(s.PrintReturnAddress.toNumber(), printOption);
    // The rows are built before the temporary folder exists, so they name it by a mark that is
    // resolved here.
    QCOMPARE(s.DataFolder, dataFolder == "<prog>" ? dir.path() : dataFolder);
    QCOMPARE((QStringList{s.ReturnLine1, s.ReturnLine2, s.ReturnLine3}), lines);
    QVERIFY2(dialogs.shown.isEmpty(), qPrintable(dialogs.shown.join('\n')));
    QCOMPARE(readFile(dir.filePath("zindo.ini")), content); // reading never rewrites the file
}

void TestSettings::firstRunWritesDefaults() {
    QTemporaryDir dir;
    ScriptedDialogs dialogs;
    SettingsFiles files(dir.path(), dialogs);
    AppSettings s;
    // A first run must set every default and not keep what the object held, so a stale name is put
    // in to be cleared.
    s.ReturnName = "left over";
    QVERIFY(files.LoadSettings(s));
    QCOMPARE(s.DataFolder, dir.path());
    QCOMPARE(s.ReturnName, QString());
    // The defaults as written: an empty name, the number 0 with a blank on each side, the program
    // folder and three empty address lines.
    QCOMPARE(readFile(dir.filePath("zindo.ini")), QByteArray("\r\n 0 \r\n") + dir.path().toUtf8() + "\r\n\r\n\r\n\r\n");
    QVERIFY(dialogs.shown.isEmpty());
}

// An option read from the file goes back exactly as it stood, blanks included, while one set by
// the program is written as a number with a blank on each side: 1 becomes " 1 ".
void TestSettings::printOptionWrittenBack_data() {
    QTest::addColumn<QByteArray>("line2"); // as found in the file ("" = file has one line)
    QTest::addColumn<int>("setTo");        // -1 = only read, else set by the program
    QTest::addColumn<QByteArray>("written");
    QTest::newRow("read as text, kept") << QByteArray("1") << -1 << QByteArray("1");
    QTest::newRow("odd text kept") << QByteArray("  1   ") << -1 << QByteArray("  1   ");
    QTest::newRow("missing is number 0") << QByteArray() << -1 << QByteArray(" 0 ");
    QTest::newRow("set to 1") << QByteArray("0") << 1 << QByteArray(" 1 ");
    QTest::newRow("set to 0") << QByteArray(" 1 ") << 0 << QByteArray(" 0 ");
}

void TestSettings::printOptionWrittenBack() {
    QFETCH(QByteArray, line2);
    QFETCH(int, setTo);
    QFETCH(QByteArray, written);
    QTemporaryDir dir;
    // A null line2 leaves the second line out altogether, so the file ends after the name and the
    // option takes its default, the number 0.
    QVERIFY(writeFile(dir.filePath("zindo.ini"), "Me\r\n" + (line2.isNull() ? QByteArray() : line2 + "\r\n")));
    ScriptedDialogs dialogs;
    SettingsFiles files(dir.path(), dialogs);
    AppSettings s;
    QVERIFY(files.LoadSettings(s));
    // With -1 the value stays the text that was read; fromNumber replaces that text, and with it
    // the way the line is written.
    if (setTo >= 0)
        s.PrintReturnAddress = TextOrNumber::fromNumber(setTo);
    QVERIFY(files.SaveSettings(s));
    const QList<QByteArray> lines = readFile(dir.filePath("zindo.ini")).split('\n');
    QCOMPARE(lines.size(), 7); // six CR LF lines and nothing after the last
    // The split is at LF only, so the CR of the line end is still on the line.
    QCOMPARE(lines[1], written + "\r");
}

void TestSettings::codePageKeptOnWriting_data() {
    QTest::addColumn<QByteArray>("content"); // "" = no file: a first run
    QTest::addColumn<QString>("name");       // as read
    QTest::addColumn<QString>("typed");      // the name set before writing ("" = as read)
    QTest::addColumn<QByteArray>("written"); // the name line as written, without its line end
    // The literal is broken after \xDF because a hex escape takes every hex digit that follows,
    // and the e of Straße is one. The byte DF followed by e is not valid UTF-8, so this line alone
    // marks the file as code page 1252.
    const QByteArray rest = " 0 \r\n/data\r\n12 Stra\xDF"
                            "e\r\n\r\n\r\n";
    QTest::newRow("code page 1252, read and written back") << "Zo\xEB M\xFCller\r\n" + rest << "Zoë Müller"
                                                           << "" << QByteArray("Zo\xEB M\xFCller");
    QTest::newRow("code page 1252, a name typed in it") << "Zo\xEB\r\n" + rest << "Zoë"
                                                        << "René" << QByteArray("Ren\xE9");
    // A character the code page has no place for: the whole file becomes UTF-8 rather than lose it.
    QTest::newRow("code page 1252, a name it cannot hold") << "Zo\xEB\r\n" + rest << "Zoë"
                                                           << "Łukasz" << QString("Łukasz").toUtf8();
    // With no name typed, the result is compared with the whole content, so this row holds all six
    // lines in the form in which the program writes them.
    QTest::newRow("UTF-8 stays UTF-8") << QString("Zoë Müller\r\n").toUtf8() + " 0 \r\n/data\r\n\r\n\r\n\r\n"
                                       << "Zoë Müller"
                                       << "" << QString("Zoë Müller").toUtf8();
    QTest::newRow("a new file is UTF-8") << QByteArray() << ""
                                         << "Zoë" << QString("Zoë").toUtf8();
}

// A zindo.ini that is not UTF-8 was written in code page 1252: it is read as such and written back in it, so
// closing the configuration window never turns its letters into replacement characters.
void TestSettings::codePageKeptOnWriting() {
    QFETCH(QByteArray, content);
    QFETCH(QString, name);
    QFETCH(QString, typed);
    QFETCH(QByteArray, written);
    QTemporaryDir dir;
    // Empty content means no file is made. A file of no bytes would take the damaged-file path and
    // LoadSettings would return false.
    if (!content.isEmpty())
        QVERIFY(writeFile(dir.filePath("zindo.ini"), content));
    ScriptedDialogs dialogs;
    SettingsFiles files(dir.path(), dialogs);
    AppSettings s;
    QVERIFY(files.LoadSettings(s));
    if (!content.isEmpty()) {
        QCOMPARE(s.ReturnName, name);
        // The address line shows that the whole file is decoded in the code page, not just the
        // name.
        if (content.contains("Stra"))
            QCOMPARE(s.ReturnLine1, QString("12 Straße"));
    }
    if (!typed.isEmpty())
        s.ReturnName = typed;
    // The save follows the load on the same objects, so the encoding found on reading can decide
    // the one used for writing.
    QVERIFY(files.SaveSettings(s));
    const QByteArray after = readFile(dir.filePath("zindo.ini"));
    QCOMPARE(after.split('\n').value(0), written + "\r");
    if (typed.isEmpty())
        QCOMPARE(after, content); // byte for byte as it was
    QCOMPARE(dialogs.shown, QStringList{});
}

// A zindo.ini without a single byte counts as damaged: LoadSettings tells the user, removes the
// file and returns false. The removal matters, because with the file left in place every later
// start would end the same way.
void TestSettings::emptyIniEndsProgram() {
    QTemporaryDir dir;
    QVERIFY(writeFile(dir.filePath("zindo.ini"), QByteArray()));
    ScriptedDialogs dialogs;
    SettingsFiles files(dir.path(), dialogs);
    AppSettings s;
    QVERIFY(!files.LoadSettings(s));
    QCOMPARE(dialogs.messages, QStringList{QStringLiteral("ini file is corrupted.\rPlease restart")});
    QCOMPARE(dialogs.messageTitles, QStringList{"Zindo"});
    QVERIFY(!QFile::exists(dir.filePath("zindo.ini")));
    // The next start takes the first-run path.
    QVERIFY(files.LoadSettings(s));
    QVERIFY(QFile::exists(dir.filePath("zindo.ini")));
}

// zindo.set holds top, left and height, one number a line in this order. Missing lines and text
// that is no number read as 0.
void TestSettings::windowPlace_data() {
    QTest::addColumn<QByteArray>("content");
    QTest::addColumn<long long>("top");
    QTest::addColumn<long long>("left");
    QTest::addColumn<int>("height");
    QTest::newRow("three lines") << QByteArray(" 1200 \r\n 900 \r\n 6060 \r\n") << 1200LL << 900LL << 6060;
    QTest::newRow("without spaces") << QByteArray("1200\r\n900\r\n6060\r\n") << 1200LL << 900LL << 6060;
    QTest::newRow("many spaces, bare LF") << QByteArray("   1200\n900   \n  6060  ") << 1200LL << 900LL << 6060;
    QTest::newRow("one line") << QByteArray(" 1200 \r\n") << 1200LL << 0LL << 0;
    QTest::newRow("two lines") << QByteArray(" 1200 \r\n 900 \r\n") << 1200LL << 900LL << 0;
    QTest::newRow("empty file") << QByteArray() << 0LL << 0LL << 0;
    QTest::newRow("negative") << QByteArray("-15 \r\n-30 \r\n 5220 \r\n") << -15LL << -30LL << 5220;
    // 40000 is more than a signed 16-bit number can hold (32767), so the place must not pass
    // through one.
    QTest::newRow("beyond 16 bits") << QByteArray(" 40000 \r\n 70000 \r\n 100000 \r\n") << 40000LL << 70000LL << 100000;
    // These words are valid input to common floating-point parsers, yet a value that is not finite
    // has no integer to convert to; each reads as 0.
    QTest::newRow("not finite") << QByteArray("nan\r\ninf\r\n-inf\r\n") << 0LL << 0LL << 0;
    // Values far outside any screen read as 0 and are not cut to the nearest limit. That holds for
    // left as well, although 99999999999 would fit into its 64 bits.
    QTest::newRow("absurdly large") << QByteArray("1e300\r\n 99999999999 \r\n 150000000000 \r\n") << 0LL << 0LL << 0;
    // The empty second line reads as 0 and keeps its place, so 6060 is still the height.
    QTest::newRow("garbage reads as 0") << QByteArray("top\r\n\r\n 6060 \r\n") << 0LL << 0LL << 6060;
}

void TestSettings::windowPlace() {
    QFETCH(QByteArray, content);
    QTemporaryDir dir;
    QVERIFY(writeFile(dir.filePath("zindo.set"), content));
    ScriptedDialogs dialogs;
    SettingsFiles files(dir.path(), dialogs);
    AppSettings s;
    // No row expects 77, so a field that the load left alone shows up. A short file must set the
    // missing fields to 0.
    s.MainTop = s.MainLeft = 77;
    s.MainHeight = 77;
    files.LoadWindowPlace(s);
    QTEST(s.MainTop, "top");
    QTEST(s.MainLeft, "left");
    // QTEST compares with the column of that name and needs the same type on both sides, hence the
    // cast to the column's int.
    QTEST(static_cast<int>(s.MainHeight), "height");
}

// Without a zindo.set the values in the object stay as they are, unlike an empty one, which sets
// them all to 0.
void TestSettings::missingSetKeepsValues() {
    QTemporaryDir dir;
    ScriptedDialogs dialogs;
    SettingsFiles files(dir.path(), dialogs);
    AppSettings s;
    s.MainTop = 5;
    s.MainHeight = 6;
    files.LoadWindowPlace(s);
    QCOMPARE(s.MainTop, 5LL);
    QCOMPARE(s.MainHeight, 6);
}

// A number that is not negative gets a blank where the minus would stand, and each number is
// followed by a blank: 1200 is written as " 1200 " and -45 as "-45 ". The second load shows that
// this form reads back unchanged.
void TestSettings::numbersWrittenWithSignSpace() {
    QTemporaryDir dir;
    ScriptedDialogs dialogs;
    SettingsFiles files(dir.path(), dialogs);
    AppSettings s;
    s.MainTop = 1200;
    s.MainLeft = -45;
    s.MainHeight = 6060;
    QVERIFY(files.SaveWindowPlace(s));
    QCOMPARE(readFile(dir.filePath("zindo.set")), QByteArray(" 1200 \r\n-45 \r\n 6060 \r\n"));
    AppSettings back;
    files.LoadWindowPlace(back);
    QCOMPARE(back.MainTop, 1200LL);
    QCOMPARE(back.MainLeft, -45LL);
    QCOMPARE(back.MainHeight, 6060);
}

// The told column counts messages over the whole run of failed writes, not for one call. Two files
// that fail for the same reason share one message.
void TestSettings::writeErrorsAreReportedAndSurvived_data() {
    QTest::addColumn<QString>("setFault");
    QTest::addColumn<int>("told");
    // zindo.ini's name is taken by a folder in every row, which fails for every user (root included).
    QTest::newRow("both names taken by folders: one reason, told once") << "folder" << 1;
    // Writing through this link would have to create a file in a folder that does not exist. That
    // is another reason than the folder standing in place of zindo.ini, so a second message
    // follows.
    QTest::newRow("zindo.set leads into a folder that is gone: told as well") << "dangling link" << 2;
}

// A settings path that cannot be written: the user is told in plain words, once a run for each reason, and
// nothing ends.
void TestSettings::writeErrorsAreReportedAndSurvived() {
    QFETCH(QString, setFault);
    QFETCH(int, told);
    QTemporaryDir dir;
    QVERIFY(QDir(dir.path()).mkdir("zindo.ini"));
    if (setFault == "folder")
        QVERIFY(QDir(dir.path()).mkdir("zindo.set"));
    else
        QVERIFY(QFile::link(dir.filePath("gone/zindo.set"), dir.filePath("zindo.set")));
    ScriptedDialogs dialogs;
    SettingsFiles files(dir.path(), dialogs);
    AppSettings s;
    // The write that fails here gives the first message, which is why messages[0] below names
    // zindo.ini. The load still returns true, as the program can run on its defaults.
    QVERIFY(files.LoadSettings(s)); // no readable file: first run, whose write fails
    QCOMPARE(s.DataFolder, dir.path());
    QVERIFY(!files.SaveWindowPlace(s));
    QVERIFY(!files.SaveSettings(s));
    // The second try fails for a reason already told, so it returns false without adding a
    // message.
    QVERIFY(!files.SaveWindowPlace(s));
    QCOMPARE(dialogs.messages.size(), told);
    QVERIFY2(dialogs.messages[0].contains("could not save its settings to " + dir.filePath("zindo.ini")),
             qPrintable(dialogs.messages[0]));
    if (told > 1)
        QVERIFY2(dialogs.messages[1].contains("could not save its settings to " + dir.filePath("zindo.set")),
                 qPrintable(dialogs.messages[1]));

    // Root may write whatever the permission bits say, so as root this part would see no failure
    // at all.
    if (::geteuid() != 0) {
        // A read-only program folder, for users whom permissions bind.
        QTemporaryDir ro;
        // The execute bit stays so that files below the folder can still be looked up; without the
        // write bit none can be created in it.
        QFile::setPermissions(ro.path(), QFile::ReadOwner | QFile::ExeOwner);
        ScriptedDialogs d2;
        SettingsFiles f2(ro.path(), d2);
        AppSettings s2;
        QVERIFY(f2.LoadSettings(s2));
        QVERIFY(!f2.SaveWindowPlace(s2));
        // The first-run write and the window place fail for the same reason, so one message covers
        // both.
        QCOMPARE(d2.messages.size(), 1);
        QFile::setPermissions(ro.path(), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    }
}

using More = QMap<QString, QString>;

void TestSettings::moreSettingsRoundTrip_data() {
    QTest::addColumn<More>("kept");
    QTest::addColumn<More>("readBack");
    const More plain{{"LabelSheet", "Avery 5160"}, {"PrintPreview", "1"}};
    QTest::newRow("plain") << plain << plain;
    // The key holds an equals sign of its own. A split at the first one would give the key
    // LabelOffset[HP and push the rest into the value.
    const More marks{{"LabelOffset[HP=Laser]]", "1.0 -0.5"}};
    QTest::newRow("key with = and ]") << marks << marks;
    // CR and LF each become one blank, so the pair leaves two. Written as they are, they would
    // start a new line, PrintPreview=1]=1.0 2.0, that could be read as another setting.
    QTest::newRow("key with a line break")
        << More{{"LabelOffset[a\r\nPrintPreview=1]", "1.0 2.0"}} << More{{"LabelOffset[a  PrintPreview=1]", "1.0 2.0"}};
    QTest::newRow("value with a line break") << More{{"k", "a\rb\nc"}} << More{{"k", "a b c"}};
}

void TestSettings::moreSettingsRoundTrip() {
    QFETCH(More, kept);
    QFETCH(More, readBack);
    QTemporaryDir dir;
    QVERIFY(writeFile(dir.filePath("zindo.ini"), "Me\r\n1\r\n\r\nL1\r\nL2\r\nL3\r\n"));
    ScriptedDialogs dialogs;
    SettingsFiles files(dir.path(), dialogs);
    AppSettings s;
    QVERIFY(files.LoadSettings(s));
    s.More = kept;
    QVERIFY(files.SaveSettings(s));
    const QList<QByteArray> lines = readFile(dir.filePath("zindo.ini")).split('\n');
    // Six fixed lines and the empty piece after the last LF make 7, and each setting adds one
    // line: the plain row has two settings and so gives 9.
    QCOMPARE(lines.size(), 7 + readBack.size()); // no setting spills onto a line of its own
    QCOMPARE(lines[0], QByteArray("Me\r"));
    QCOMPARE(lines[5], QByteArray("L3\r"));
    AppSettings again;
    // A fresh object is loaded, so what it holds can only have come from the file.
    QVERIFY(files.LoadSettings(again));
    QCOMPARE(again.More, readBack);
    QCOMPARE(again.ReturnLine3, QStringLiteral("L3"));
}

// A line after the six that is no setting (a note the user added) survives the program writing the file.
void TestSettings::unreadLinesKept() {
    QTemporaryDir dir;
    // The first extra line has no equals sign and the last has no key before it, so neither can be
    // a setting; the real one between them must still be found.
    QVERIFY(writeFile(dir.filePath("zindo.ini"),
                      "Me\r\n1\r\n\r\nL1\r\nL2\r\nL3\r\n; my note\r\nLabelSheet=Avery 5161\r\n=odd\r\n"));
    ScriptedDialogs dialogs;
    SettingsFiles files(dir.path(), dialogs);
    AppSettings s;
    QVERIFY(files.LoadSettings(s));
    QCOMPARE(s.More.value("LabelSheet"), QStringLiteral("Avery 5161"));
    QVERIFY(files.SaveSettings(s));
    const QList<QByteArray> lines = readFile(dir.filePath("zindo.ini")).split('\n');
    QVERIFY(lines.contains("; my note\r"));
    QVERIFY(lines.contains("=odd\r"));
    QVERIFY(lines.contains("LabelSheet=Avery 5161\r"));
    QCOMPARE(lines[5], QByteArray("L3\r"));
}

// Only a regular file counts, reached directly or through a link; a folder does not, and neither
// does a link whose target is gone.
void TestSettings::fileExists_data() {
    QTest::addColumn<QString>("name");
    QTest::addColumn<bool>("exists");
    QTest::newRow("file") << "file" << true;
    QTest::newRow("empty file") << "empty" << true;
    QTest::newRow("folder") << "folder" << false;
    QTest::newRow("missing") << "missing" << false;
    QTest::newRow("link to file") << "link-file" << true;
    QTest::newRow("link to folder") << "link-folder" << false;
    QTest::newRow("dangling link") << "link-none" << false;
    QTest::newRow("no path") << "" << false;
    // A path that goes on below a regular file must give a plain no, as a missing file does.
    QTest::newRow("below a file") << "file/inside" << false;
}

void TestSettings::fileExists() {
    QFETCH(QString, name);
    QTemporaryDir dir;
    QVERIFY(writeFile(dir.filePath("file"), "x"));
    QVERIFY(writeFile(dir.filePath("empty"), QByteArray()));
    QVERIFY(QDir(dir.path()).mkdir("folder"));
    QVERIFY(QFile::link(dir.filePath("file"), dir.filePath("link-file")));
    QVERIFY(QFile::link(dir.filePath("folder"), dir.filePath("link-folder")));
    QVERIFY(QFile::link(dir.filePath("gone"), dir.filePath("link-none")));
    // An empty name is passed as a null path; joined to the folder it would name the folder itself
    // and test something else.
    QTEST(FileExists(name.isEmpty() ? QString() : dir.filePath(name)), "exists");
}

// Whether zindo.ini may have changed since it was read (a start reads it once unless another copy wrote it
// meanwhile): another copy's save, a write into it and a file put in its place are each seen; reading alone is not.
void TestSettings::changeSinceLoadSeen_data() {
    QTest::addColumn<QString>("change");
    QTest::addColumn<bool>("seen");
    QTest::newRow("nothing") << "" << false;
    QTest::newRow("read again") << "read" << false;
    QTest::newRow("another copy saves") << "save" << true;
    QTest::newRow("written into, same size") << "write" << true;
    QTest::newRow("another file in its place") << "replace" << true;
    QTest::newRow("removed") << "remove" << true;
}

void TestSettings::changeSinceLoadSeen() {
    QFETCH(QString, change);
    QFETCH(bool, seen);
    QTemporaryDir dir;
    ScriptedDialogs dialogs;
    const QString ini = dir.filePath("zindo.ini");
    // These are the six lines in the form the program writes, with the folder given, so the load
    // has no default to fill in.
    const QByteArray content = "Ann Lee\r\n 0 \r\n" + dir.path().toUtf8() + "\r\n\r\n\r\n\r\n";
    QVERIFY(writeFile(ini, content));
    SettingsFiles files(dir.path(), dialogs);
    // Before any load the answer is yes, so a caller who asks too early reads the file and does
    // not rely on values it never had.
    QVERIFY(files.iniChangedSinceLoad()); // not read yet
    AppSettings s;
    QVERIFY(files.LoadSettings(s));
    QVERIFY(!files.iniChangedSinceLoad());
    if (change == "read") {
        AppSettings t;
        // A second SettingsFiles plays the other copy of the program; files must notice from the
        // file itself, as the two share no state.
        QVERIFY(SettingsFiles(dir.path(), dialogs).LoadSettings(t));
    } else if (change == "save") {
        AppSettings moved = s;
        // The data folder is changed so that the save really puts other content into the file.
        moved.DataFolder = dir.filePath("elsewhere");
        QVERIFY(SettingsFiles(dir.path(), dialogs).SaveSettings(moved));
    } else if (change == "write") {
        // ReadWrite keeps the content, where WriteOnly would cut the file to nothing. Bob over Ann
        // leaves the size as it was, so size alone cannot show this change. The file is closed at
        // the end of this block, so the bytes are on disk before the check.
        QFile f(ini);
        QVERIFY(f.open(QIODevice::ReadWrite));
        QVERIFY(f.write("Bob") == 3);
    } else if (change == "replace") {
        // The new file has the same bytes, so comparing content would not show the exchange. It is
        // made while the old one still exists, so the two cannot share an inode number.
        QVERIFY(writeFile(dir.filePath("other.ini"), content));
        QVERIFY(QFile::remove(ini));
        QVERIFY(QFile::rename(dir.filePath("other.ini"), ini));
    } else if (change == "remove") {
        QVERIFY(QFile::remove(ini));
    }
    QCOMPARE(files.iniChangedSinceLoad(), seen);
    QVERIFY(dialogs.shown.isEmpty());
}

QTEST_GUILESS_MAIN(TestSettings)
#include "tst_settings.moc"
