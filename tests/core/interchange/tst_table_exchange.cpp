// SPDX-License-Identifier: GPL-3.0-or-later
// The spreadsheet exchange: the column guess from the header rows of common exports, RFC 4180 records with any of
// the three separators, the encodings, the export byte for byte, a round trip of 32,767 generated people with
// their referral links and a second import that updates, values a spreadsheet program would take for formulas, the
// duplicate question, and referrers by name.
#include "core/db/data_connection.h"
#include "core/db/person_statements.h"
#include "core/interchange/exchange_store.h"
#include "core/interchange/table/column_mapping.h"
#include "core/interchange/table/table_file.h"
#include "core/interchange/vcard/vcard_file.h"
#include "interchange_fixture.h"
#include "support/people_fixture.h"
#include "support/temp_data_file.h"

#include <SQLiteCpp/Database.h>
#include <SQLiteCpp/Statement.h>

#include <QFile>
#include <QStringEncoder>
#include <QTemporaryDir>
#include <QTest>

namespace {
// The table name is pasted into the SQL text because a bound parameter cannot stand for a table,
// so callers pass a literal name such as "Data".
int count(DataConnection& conn, const char* table) {
    return conn.db().execAndGet(std::string("SELECT count(*) FROM ") + table).getInt();
}

// The caption of each column's guess, for the columns the test names ("header=caption").
QStringList guessed(const QStringList& header) {
    // The choices run parallel to the header, one for each column, so one index serves both lists.
    // Columns guessed as LeaveOut are dropped from the result, so a test expects such a column by
    // not listing it.
    const QList<ColumnChoice> choices = ColumnMapping::guess(header);
    QStringList out;
    for (int i = 0; i < header.size(); ++i)
        if (choices[i].kind != ColumnChoice::Kind::LeaveOut)
            out << header[i] + QLatin1Char('=') + choices[i].caption();
    return out;
}

// The import as the tests run it: the header row alone decides the mapping, with no choice by a
// user, and a value too long for its field is refused instead of cut silently. A test that passes
// no ask leaves the store's duplicate question an empty function, so only tests whose files hold a
// possible duplicate need one.
ExchangeStore::Result
importCsv(DataConnection& conn, const QString& file,
          std::function<ExchangeStore::Answer(const ExchangePerson&, const PersonRecord&)> ask = {}) {
    const TableFile::Source s = TableFile::Source::open(file);
    std::vector<ExchangePerson> people =
        ColumnMapping::people(s.records(), s.header(), ColumnMapping::guess(s.header()));
    ExchangeStore store(conn);
    store.askDuplicate = std::move(ask);
    return store.store(people, ExchangeStore::LongValues::Refuse);
}

// False when the file cannot be opened or takes fewer bytes than given. Truncate drops any earlier
// content, and f is closed, and so flushed, when it goes out of scope, so the caller can open the
// path at once and find all of it.
bool writeBytes(const QString& path, const QByteArray& bytes) {
    QFile f(path);
    return f.open(QIODevice::WriteOnly | QIODevice::Truncate) && f.write(bytes) == bytes.size();
}
} // namespace

// Qt Test runs each private slot as a test and feeds it the rows of the slot with the same name
// and _data, once a row. Tests that store people each make their own TempDataFile and
// QTemporaryDir, so none depends on what another left or on the order they run in. The early tests
// stay with bytes, records and guesses; the later ones go through importCsv or
// TableFile::writeFile and look at the data file afterwards.
class TestTableExchange : public QObject {
    Q_OBJECT
private slots:
    void guessesCommonHeaders_data();
    void guessesCommonHeaders();
    void readsRecords_data();
    void readsRecords();
    void guessesEncodingAndSeparator();
    void readsSheets_data();
    void readsSheets();
    void peopleOfTheRecords_data();
    void peopleOfTheRecords();
    void exportIsRfc4180();
    void roundTripKeepsEveryFieldAndLink();
    void formulasStayText();
    void duplicatesAreAsked_data();
    void duplicatesAreAsked();
    void referrersByName();
    void identitiesFromTheFileStayOneLine_data();
    void identitiesFromTheFileStayOneLine();
};

// Each row is one header line and the columns expected to be used, in header order. A column
// missing from the expected list is one the guess must leave out; "add to the notes" is a guess
// too and has to be listed.
void TestTableExchange::guessesCommonHeaders_data() {
    QTest::addColumn<QString>("header");
    QTest::addColumn<QStringList>("expected");
    // A mail program's export: Title is the prefix where Job Title is there too.
    QTest::newRow("mail program") << "Title,First Name,Middle Name,Last Name,Suffix,Company,Department,Job Title,"
                                     "Business Street,Business City,Business State,Business Postal Code,"
                                     "Business Country/Region,Business Fax,Business Phone,Home Phone,Mobile Phone,"
                                     "E-mail Address,E-mail 2 Address,Notes"
                                  << QStringList{"Title=Prefix",
                                                 "First Name=First name",
                                                 "Middle Name=add to the notes",
                                                 "Last Name=Last name",
                                                 "Suffix=Suffix",
                                                 "Company=Organization",
                                                 "Department=add to the notes",
                                                 "Job Title=Title",
                                                 "Business Street=Address",
                                                 "Business City=City",
                                                 "Business State=State",
                                                 "Business Postal Code=ZIP code",
                                                 "Business Country/Region=add to the notes",
                                                 "Business Fax=Fax",
                                                 "Business Phone=Telephone",
                                                 "Home Phone=Home telephone",
                                                 "Mobile Phone=add to the notes",
                                                 "E-mail Address=E-mail",
                                                 "E-mail 2 Address=add to the notes",
                                                 "Notes=Notes"};
    // Three of the 17 columns are expected to be left out: Name, whose parts have columns of their
    // own, and the two Type columns, which only label the value beside them.
    QTest::newRow("web address book")
        << "Name,Given Name,Additional Name,Family Name,Name Prefix,Name Suffix,Notes,E-mail 1 - Type,"
           "E-mail 1 - Value,Phone 1 - Type,Phone 1 - Value,Organization 1 - Name,Organization 1 - Title,"
           "Address 1 - Street,Address 1 - City,Address 1 - Region,Address 1 - Postal Code"
        << QStringList{"Given Name=First name",
                       "Additional Name=add to the notes",
                       "Family Name=Last name",
                       "Name Prefix=Prefix",
                       "Name Suffix=Suffix",
                       "Notes=Notes",
                       "E-mail 1 - Value=E-mail",
                       "Phone 1 - Value=Telephone",
                       "Organization 1 - Name=Organization",
                       "Organization 1 - Title=Title",
                       "Address 1 - Street=Address",
                       "Address 1 - City=City",
                       "Address 1 - Region=State",
                       "Address 1 - Postal Code=ZIP code"};
    // Display Name is the one column left out here. The second e-mail, the mobile number and the
    // country have no field of their own, so they go to the notes and are not lost.
    QTest::newRow("mail client")
        << "First Name,Last Name,Display Name,Nickname,Primary Email,Secondary Email,Work Phone,Home Phone,"
           "Fax Number,Mobile Number,Work Address,Work City,Work State,Work ZipCode,Work Country,Job Title,"
           "Organization,Notes"
        << QStringList{"First Name=First name",
                       "Last Name=Last name",
                       "Nickname=add to the notes",
                       "Primary Email=E-mail",
                       "Secondary Email=add to the notes",
                       "Work Phone=Telephone",
                       "Home Phone=Home telephone",
                       "Fax Number=Fax",
                       "Mobile Number=add to the notes",
                       "Work Address=Address",
                       "Work City=City",
                       "Work State=State",
                       "Work ZipCode=ZIP code",
                       "Work Country=add to the notes",
                       "Job Title=Title",
                       "Organization=Organization",
                       "Notes=Notes"};
    // The header comes from exportHeader() itself, not from a copy, so a column renamed in the
    // export without the guess following it fails here. No column may be left out or sent to the
    // notes, or an exported file would lose something on its way back. Joining with plain commas
    // works because none of the names holds one.
    QTest::newRow("our own export") << TableFile::exportHeader().join(',')
                                    << QStringList{"Prefix=Prefix",
                                                   "First Name=First name",
                                                   "Last Name=Last name",
                                                   "Suffix=Suffix",
                                                   "Organization=Organization",
                                                   "Address=Address",
                                                   "City=City",
                                                   "State=State",
                                                   "ZIP=ZIP code",
                                                   "Business Phone=Telephone",
                                                   "Business Fax=Fax",
                                                   "Home Phone=Home telephone",
                                                   "E-mail Address=E-mail",
                                                   "Job Title=Title",
                                                   "Notes=Notes",
                                                   "Referred by=Referred by (name)",
                                                   "UID=UID",
                                                   "Referred by UID=Referred by (UID)"};
    // A plain sheet whose only Title is the job.
    QTest::newRow("plain sheet") << "FIRST NAME;Surname;Title;Phone;Email;Referrer"
                                 << QStringList{"FIRST NAME=First name", "Surname=Last name",
                                                "Title=Title",           "Phone=Telephone",
                                                "Email=E-mail",          "Referrer=Referred by (name)"};
}

// The header is cut with a plain split that knows no quotes, so the rows above must not have a
// separator inside a name. A header with any semicolon is split at semicolons, as the plain sheet
// is; the others are split at commas.
void TestTableExchange::guessesCommonHeaders() {
    QFETCH(QString, header);
    QFETCH(QStringList, expected);
    const QString sep = header.contains(';') ? ";" : ",";
    QCOMPARE(guessed(header.split(sep)), expected);
}

// The number before each record is the line its first character stands on, counted from 1 over the
// lines of the text, not over the records. That number is what later messages show to the user.
void TestTableExchange::readsRecords_data() {
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("separator");
    QTest::addColumn<QStringList>("records"); // fields joined by |, with the line: "1:a|b"
    QTest::addColumn<QStringList>("problems");
    // Quotes around a field go, a comma between them is part of the value, and a doubled quote
    // gives one: "say ""hi""" reads as say "hi".
    QTest::newRow("RFC 4180 quotes") << "a,\"b,c\",\"say \"\"hi\"\"\"\r\nd,e,f\r\n"
                                     << "," << QStringList{"1:a|b,c|say \"hi\"", "2:d|e|f"} << QStringList{};
    QTest::newRow("line break inside quotes") << "\"one\r\ntwo\",x\r\nnext,y"
                                              << "," << QStringList{"1:one\r\ntwo|x", "3:next|y"} << QStringList{};
    QTest::newRow("semicolon, blank line, LF") << "a;b\n\n c ;\"d;e\"\n"
                                               << ";" << QStringList{"1:a|b", "3: c |d;e"} << QStringList{};
    // A line of separators only is a record of empty fields here, unlike a blank line. That it
    // stands for nobody is decided later, by ColumnMapping::people.
    QTest::newRow("tab, empty fields") << "a\t\tc\n\t\t\n"
                                       << "\t" << QStringList{"1:a||c", "2:||"} << QStringList{};
    // A quote opens a quoted value only as the first character of a field; further in, it is a
    // character like any other.
    QTest::newRow("a lone quote inside a field") << "O\"Neil,x\n"
                                                 << "," << QStringList{"1:O\"Neil|x"} << QStringList{};
    // What follows the closing quote is joined to the value up to the next separator, so "ab"cd
    // reads as abcd and nothing is dropped or reported.
    QTest::newRow("text after the closing quote") << "\"ab\"cd,e\n"
                                                  << "," << QStringList{"1:abcd|e"} << QStringList{};
    // A quote that is never closed is a character of its value, which ends as an unquoted one does.
    QTest::newRow("unclosed quote") << "\"ab,c\nd"
                                    << "," << QStringList{"1:\"ab|c", "2:d"}
                                    << QStringList{"line 1: the value \"ab begins with a quote that is never closed, "
                                                   "which was read as a character of it"};
    QTest::newRow("unclosed quote, later lines") << "a,b\r\nx,\"y\r\n\r\nc,d\"\"\r\n"
                                                 << "," << QStringList{"1:a|b", "2:x|\"y", "4:c|d\"\""}
                                                 << QStringList{"line 2: the value \"y begins with a quote that is "
                                                                "never closed, which was read as a character of it"};
    // The length is given because a conversion without it would stop at the first NUL. The 10
    // takes in the literal's own terminator after the nine characters written out. The line
    // holding only a NUL counts as blank, and the NULs after the last line break start no record.
    QTest::newRow("NUL bytes are nothing")
        << QString::fromUtf8("a\0b,c\n\0\n\0", 10) << "," << QStringList{"1:ab|c"} << QStringList{};
    // The mark that keeps a value text in a spreadsheet program: only before what it keeps.
    QTest::newRow("marked as text") << "'=1+2,'+1 555,'-,'@x,'\t1,''=,'Tis,',''\n"
                                    << "," << QStringList{"1:=1+2|+1 555|-|@x|\t1|'=|'Tis|'|'"} << QStringList{};
}

// The problems are compared in the rows that expect none as well, so a false warning about a
// well-formed file fails just as a missing one does.
void TestTableExchange::readsRecords() {
    QFETCH(QString, text);
    QFETCH(QString, separator);
    QFETCH(QStringList, records);
    QFETCH(QStringList, problems);
    QStringList got, told;
    for (const SeparatedText::Record& r :
         SeparatedText::records(text.toUtf8(), SeparatedText::Encoding::Utf8, separator[0], 0, &told))
        got << QStringLiteral("%1:").arg(r.line) + r.fields.join('|');
    QCOMPARE(got, records);
    QCOMPARE(told, problems);
}

void TestTableExchange::guessesEncodingAndSeparator() {
    // The byte FC followed by an ASCII letter is not valid UTF-8, which is what rules that
    // encoding out and leaves code page 1252.
    const TableFile::Source cp1252 = TableFile::Source::of("First Name;Last Name\r\nJ\xFCrgen;M\xFCller\r\n");
    QCOMPARE(cp1252.encoding, SeparatedText::Encoding::Cp1252);
    QCOMPARE(cp1252.separator, QChar(';'));
    QCOMPARE(cp1252.records()[0].fields, (QStringList{QString::fromUtf8("Jürgen"), QString::fromUtf8("Müller")}));
    // The only comma in the first line is inside quotes, so it must not count towards the
    // separator; the tab is the one that divides the columns.
    const TableFile::Source bom = TableFile::Source::of("\xEF\xBB\xBF\"a,b\"\tc\r\n1\t2\r\n");
    QCOMPARE(bom.encoding, SeparatedText::Encoding::Utf8);
    QCOMPARE(bom.separator, QChar('\t'));
    QCOMPARE(bom.header(), (QStringList{"a,b", "c"})); // the mark is no part of the first name
    // No mark here: the bytes C3 A9 are a valid UTF-8 sequence, and that alone has to be enough.
    // Read as code page 1252 they would give two characters in place of the é.
    const TableFile::Source utf8 = TableFile::Source::of("x,y\nJos\xC3\xA9,1\n");
    QCOMPARE(utf8.encoding, SeparatedText::Encoding::Utf8);
    QCOMPARE(utf8.records()[0].fields[0], QString::fromUtf8("José"));
}

namespace {
// The text as a program that saves "Unicode text" writes it.
QByteArray utf16(const QString& text, bool little, bool mark) {
    // The byte order is always named outright, so the result does not depend on the machine the
    // test runs on. Without WriteBom the bytes start with the first character, and the reader has
    // to find the byte order by itself.
    QStringEncoder encoder(little ? QStringConverter::Utf16LE : QStringConverter::Utf16BE,
                           mark ? QStringConverter::Flag::WriteBom : QStringConverter::Flag::Default);
    return encoder(text);
}
} // namespace

// Rows give raw bytes instead of text, since the encoding is part of what is tested. The expected
// records start with the header row, so a mark left on the first name would show.
void TestTableExchange::readsSheets_data() {
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<int>("encoding");
    QTest::addColumn<QString>("separator");
    QTest::addColumn<QStringList>("records"); // the header first, fields joined by |
    using E = SeparatedText::Encoding;
    // What spreadsheet and mail programs save as "Unicode text": tabs, CR LF, a cell with a tab between quotes.
    const QString sheet = QString::fromUtf8("First Name\tLast Name\tNotes\r\nJürgen\tMüller\t\"a\tb\"\r\n"
                                            "Zoë\tŁucja 😀\t\r\n");
    // The tab inside quotes stays in its cell, and the empty last cell of the third line shows as
    // a trailing bar. The emoji takes two UTF-16 units, so it also checks that a surrogate pair
    // comes through in both byte orders.
    const QStringList read{"First Name|Last Name|Notes", QString::fromUtf8("Jürgen|Müller|a\tb"),
                           QString::fromUtf8("Zoë|Łucja 😀|")};
    // The four rows from here on are one sheet in both byte orders, with and without the mark, and
    // must read exactly alike. Without the mark the NUL half of each ASCII character tells the
    // order: F is 46 00 in little endian and 00 46 in big endian.
    QTest::newRow("UTF-16 LE with its mark") << utf16(sheet, true, true) << int(E::Utf16Le) << "\t" << read;
    QTest::newRow("UTF-16 BE with its mark") << utf16(sheet, false, true) << int(E::Utf16Be) << "\t" << read;
    QTest::newRow("UTF-16 LE without a mark") << utf16(sheet, true, false) << int(E::Utf16Le) << "\t" << read;
    QTest::newRow("UTF-16 BE without a mark") << utf16(sheet, false, false) << int(E::Utf16Be) << "\t" << read;
    // Names in another script: the separators, line ends and digits still show the byte order.
    const QString cyrillic = QString::fromUtf8("Имя;Фамилия;Телефон\r\nАнна;Ли;555\r\n");
    QTest::newRow("UTF-16 LE, another script")
        << utf16(cyrillic, true, false) << int(E::Utf16Le) << ";"
        << QStringList{QString::fromUtf8("Имя|Фамилия|Телефон"), QString::fromUtf8("Анна|Ли|555")};
    const QString japanese = QString::fromUtf8("名前\t電話\r\n山田\t太郎\r\n");
    // The first character, 名, is U+540D, so the file begins with the bytes 0D 54. A search for
    // line ends byte by byte would take that 0D for a CR and cut the header before its first
    // letter.
    QTest::newRow("UTF-16 LE, a letter with a CR for its low byte")
        << utf16(japanese, true, false) << int(E::Utf16Le) << "\t"
        << QStringList{QString::fromUtf8("名前|電話"), QString::fromUtf8("山田|太郎")};
    // A NUL here and there in a file of one byte a character is no UTF-16: it is left out.
    QTest::newRow("stray NULs, code page 1252") << [] {
        static const char bytes[] = "First\0 Name,Last Name\r\nJ\xFCrgen\0,M\0\xFCller\0\r\n\0";
        // The size comes from the array, since a length found by searching for a NUL would end
        // after "First". One is taken off for the terminator the compiler adds; the NUL written at
        // the end of the literal stays in.
        return QByteArray(bytes, sizeof bytes - 1);
    }() << int(E::Cp1252) << "," << QStringList{"First Name|Last Name", QString::fromUtf8("Jürgen|Müller")};
    // 13 bytes of text against 4096 NULs: a file made up almost wholly of NULs must still not pass
    // for UTF-16, and the tail must not become a record.
    QTest::newRow("NULs at the end, UTF-8") << QByteArray("a,b\r\nZo\xC3\xAB,x\r\n") + QByteArray(4096, '\0')
                                            << int(E::Utf8) << "," << QStringList{"a|b", QString::fromUtf8("Zoë|x")};
    // Rows of blanks only above the header are no header, and an empty line tells no separator.
    QTest::newRow("empty rows above the header")
        << QByteArray("\r\n\t\t\r\n \t\t\r\nFirst Name\tLast Name\r\n\t\r\nAnn\tLee\r\n") << int(E::Utf8) << "\t"
        << QStringList{"First Name|Last Name", "|", "Ann|Lee"};
}

// A file in UTF-16 is known by its mark or its NUL bytes, and reads as the program that wrote it meant it; so does
// a sheet whose table begins further down.
void TestTableExchange::readsSheets() {
    QFETCH(QByteArray, bytes);
    QFETCH(int, encoding);
    QFETCH(QString, separator);
    QFETCH(QStringList, records);
    // Nothing but the bytes is handed over. Encoding, separator and header row are all guessed
    // from them, and a wrong guess in one would usually spoil the records too, so the first two
    // are compared first to show where it went wrong.
    const TableFile::Source s = TableFile::Source::of(bytes);
    QCOMPARE(int(s.encoding), encoding);
    QCOMPARE(s.separator, separator[0]);
    QStringList got{s.header().join('|')};
    for (const SeparatedText::Record& r : s.records())
        got << r.fields.join('|');
    QCOMPARE(got, records);
}

void TestTableExchange::peopleOfTheRecords_data() {
    QTest::addColumn<QString>("text");
    QTest::addColumn<QStringList>("people"); // "line:first last|notes"
    QTest::addColumn<int>("valuesToNotes");
    // What spreadsheet programs write for an empty row: separators only, or blanks; nobody.
    QTest::newRow("rows of separators only")
        << "First Name,Last Name,Notes\r\nAnn,Lee,\r\n,,\r\n , ,\t\r\n\r\nBob,Ames,x\r\n,\r\n"
        << QStringList{"2:Ann Lee|", "6:Bob Ames|x"} << 0;
    // The last row has three tabs and so four fields under a header of two. Empty surplus fields
    // must neither make a person nor be counted as values moved to the notes.
    QTest::newRow("tabs only") << "First Name\tLast Name\n\t\nAnn\tLee\n\t\t\t\n" << QStringList{"3:Ann Lee|"} << 0;
    // A value beyond the columns of the header (an unquoted comma in a value shifts the rest) is kept in the notes.
    QTest::newRow("values beyond the header") << "First Name,Last Name,Company\r\nAnn,Lee,Smith, Jones\r\n"
                                              << QStringList{"2:Ann Lee|Column 4: Jones"} << 1;
}

void TestTableExchange::peopleOfTheRecords() {
    QFETCH(QString, text);
    QFETCH(QStringList, people);
    QFETCH(int, valuesToNotes);
    const TableFile::Source s = TableFile::Source::of(text.toUtf8());
    int toNotes = 0;
    QStringList got;
    for (const ExchangePerson& p : ColumnMapping::people(s.records(), s.header(), ColumnMapping::guess(s.header()))) {
        // The three texts go into a single arg() call, which replaces their places in one pass.
        // Chained calls would look for place markers again inside a value already put in, so a
        // note holding a percent sign and a digit could be altered.
        got << QStringLiteral("%1:%2 %3|%4")
                   .arg(p.line)
                   .arg(p.text(Col::FIRST_NAME), p.text(Col::LAST_NAME), p.text(Col::NOTES));
        toNotes += p.valuesToNotes;
    }
    QCOMPARE(got, people);
    QCOMPARE(toNotes, valuesToNotes);
}

// Two people are enough to reach each quoting case: a comma, a quote, a line break and a leading
// blank. Ann is added first because José needs her ID for his referral link.
void TestTableExchange::exportIsRfc4180() {
    TempDataFile file;
    QVERIFY2(file.ok(), file.error());
    const qint64 ann = addPerson(file.conn(), {{Col::FIRST_NAME, "Ann"},
                                               {Col::LAST_NAME, "Lee"},
                                               {Col::COMPANY, "Smith, Jones"},
                                               {Col::NOTES, "Says \"hi\"\r\nTwice"}});
    addPerson(file.conn(), {{Col::FIRST_NAME, QString::fromUtf8("José")},
                            {Col::LAST_NAME, "Ames"},
                            {Col::REFERRED, ann},
                            {Col::CITY, " Austin"}});
    QTemporaryDir dir;
    const QString csv = dir.filePath("out.csv");
    QCOMPARE(TableFile::writeFile(file.path(), "*", csv), 2);
    QFile f(csv);
    QVERIFY(f.open(QIODevice::ReadOnly));
    const QByteArray bytes = f.readAll();
    QVERIFY(bytes.startsWith("\xEF\xBB\xBF"));
    // The three bytes of the mark are skipped. Splitting at LF leaves the CR at the end of each
    // piece, which is why the expected lines end in \r: that proves the CR LF line ends.
    QList<QByteArray> lines = bytes.mid(3).split('\n');
    QCOMPARE(lines[0], QByteArray("Prefix,First Name,Last Name,Suffix,Organization,Address,City,State,ZIP,Business "
                                  "Phone,Business Fax,Home Phone,E-mail Address,Job Title,Notes,Referred by,UID,"
                                  "Referred by UID\r"));
    // Person order: Ames before Lee. The UIDs are the ones the file now keeps.
    const QMap<QString, QString> byUid = peopleByUid(file.conn());
    // The map has to be read after the export, when the people have the UIDs that were written. Of
    // the two entries, the one whose text holds Ames is José's and the other is Ann's.
    QString amesUid, leeUid;
    for (auto it = byUid.begin(); it != byUid.end(); ++it)
        (it.value().contains("Ames") ? amesUid : leeUid) = it.key();
    // Austin is quoted for the blank before it, which some readers would drop from an unquoted
    // field. The referrer is written twice, by name and by UID, so that a reader who knows no UIDs
    // can still use the column.
    QCOMPARE(QString::fromUtf8(lines[1]),
             QString::fromUtf8(",José,Ames,,,,\" Austin\",,,,,,,,,Ann Lee,") + amesUid + "," + leeUid + "\r");
    // The line break inside Ann's notes cut her record in two at the split, so both pieces are put
    // together again with the LF they lost.
    QCOMPARE(QString::fromUtf8(lines[2] + '\n' + lines[3]),
             ",Ann,Lee,,\"Smith, Jones\",,,,,,,,,,\"Says \"\"hi\"\"\r\nTwice\",," + leeUid + ",\r");
    // Five pieces: the header, José, Ann's two, and the empty one after the final line break. One
    // more would mean an extra line, and a non-empty last piece a missing line end.
    QCOMPARE(lines.size(), 5);
    QVERIFY(lines[4].isEmpty());
}

void TestTableExchange::roundTripKeepsEveryFieldAndLink() {
    constexpr int kCount = 32767;
    TempDataFile source;
    QVERIFY2(source.ok(), source.error());
    storeGeneratedPeople(source.conn(), kCount);
    // The expected number of links is counted in the generated data, so the generator can change
    // without this test having to follow.
    const int links = source.conn().db().execAndGet("SELECT count(*) FROM Data WHERE REFERRED > 0").getInt();
    QTemporaryDir dir;
    const QString csv = dir.filePath("people.csv");
    QCOMPARE(TableFile::writeFile(source.path(), "*", csv), kCount);
    // Taken once the export has run, so the keys are the UIDs the CSV file carries; they are how
    // each person is matched between the two data files.
    const QMap<QString, QString> before = peopleByUid(source.conn());

    TempDataFile target;
    QVERIFY2(target.ok(), target.error());
    const ExchangeStore::Result first = importCsv(target.conn(), csv);
    QCOMPARE(first.added, kCount);
    QCOMPARE(first.linked, links);
    QCOMPARE(first.valuesToNotes, 0);
    const QMap<QString, QString> after = peopleByUid(target.conn());
    QCOMPARE(after.size(), before.size());
    // With the sizes equal, going through one map is enough: a person missing from the other shows
    // as an empty text that differs. Comparing one by one lets the failure print the person
    // concerned, not two maps of 32,767 entries.
    for (auto it = before.begin(); it != before.end(); ++it)
        QVERIFY2(after.value(it.key()) == it.value(),
                 qPrintable(it.key() + "\n" + it.value() + "\n" + after.value(it.key())));

    // The same file again, the duplicate question at hand: every person known by UID, updated, never asked about.
    int asked = 0;
    // KeepBoth is the answer that would do the most visible harm: a person wrongly asked about
    // would be stored a second time and show in the count of added people as well as in asked.
    const ExchangeStore::Result second = importCsv(target.conn(), csv, [&](const ExchangePerson&, const PersonRecord&) {
        ++asked;
        return ExchangeStore::Answer::KeepBoth;
    });
    QCOMPARE(second.updated, kCount);
    QCOMPARE(second.added, 0);
    QCOMPARE(asked, 0);
    QCOMPARE(count(target.conn(), "Data"), kCount);
    // The second import must change nothing: the whole map equals the source again, referral links
    // included in what was stored the first time.
    QCOMPARE(peopleByUid(target.conn()), before);
}

// A value a spreadsheet program would run as a formula is written after the apostrophe that keeps it text, and
// the import gives back every value as it was, one that begins with an apostrophe too.
void TestTableExchange::formulasStayText() {
    // The values with an apostrophe are the delicate ones. '=1 gets another in front, or the
    // import would take its own for the mark and return =1. 'Tis and a lone apostrophe are written
    // unchanged, because the reader takes no mark off them. a=1 shows that only the beginning of a
    // value matters.
    const QStringList values{
        "=HYPERLINK(\"http://x\")", "+1 555 0100", "-5", "@SUM(1)", "\tTab", "\rCR", "'Tis", "'=1", "''", "'", "a=1"};
    TempDataFile source;
    QVERIFY2(source.ok(), source.error());
    for (const QString& v : values)
        addPerson(source.conn(), {{Col::LAST_NAME, "Lee"}, {Col::NOTES, v}});
    QTemporaryDir dir;
    const QString csv = dir.filePath("out.csv");
    QCOMPARE(TableFile::writeFile(source.path(), "*", csv), int(values.size()));
    QFile f(csv);
    QVERIFY(f.open(QIODevice::ReadOnly));
    const QByteArray bytes = f.readAll();
    // The commas on both sides make each pattern match a whole field, so an apostrophe too many
    // fails as well. The mark goes inside the quotes where the value needs quoting: the CR value
    // does, while the tab value does not, as the separator is a comma.
    for (const char* written : {",\"'=HYPERLINK(\"\"http://x\"\")\",", ",'+1 555 0100,", ",'-5,", ",'@SUM(1),",
                                ",'\tTab,", ",\"'\rCR\",", ",'Tis,", ",''=1,", ",''',", ",',", ",a=1,"})
        QVERIFY2(bytes.contains(written), written);

    TempDataFile target;
    QVERIFY2(target.ok(), target.error());
    QCOMPARE(importCsv(target.conn(), csv).added, int(values.size()));
    QStringList back;
    SQLite::Statement q(target.conn().db(), "SELECT NOTES FROM Data");
    while (q.executeStep())
        back << QString::fromUtf8(q.getColumn(0).getText());
    // The query sets no order, so both lists are sorted before they are compared. What counts is
    // that each value comes back unchanged and as often as it went in.
    QStringList sorted = values;
    sorted.sort();
    back.sort();
    QCOMPARE(back, sorted);
}

// The number of people leaves out the second Bob Ames, who is added whatever the answer; the test
// adds one for him.
void TestTableExchange::duplicatesAreAsked_data() {
    QTest::addColumn<int>("answer");
    QTest::addColumn<int>("people");
    QTest::addColumn<QString>("city"); // Ann Lee's, in the one there first
    QTest::newRow("skip") << int(ExchangeStore::Answer::Skip) << 2 << "Austin";
    QTest::newRow("update") << int(ExchangeStore::Answer::Update) << 2 << "Boston";
    QTest::newRow("keep both") << int(ExchangeStore::Answer::KeepBoth) << 3 << "Austin";
}

void TestTableExchange::duplicatesAreAsked() {
    QFETCH(int, answer);
    QFETCH(int, people);
    QFETCH(QString, city);
    TempDataFile file;
    QVERIFY2(file.ok(), file.error());
    // Ann's number is stored as her business telephone, while the file gives it under Home Phone.
    // Both come down to the digits 5551234567, so the match must look across the telephone fields
    // and not only at the layout of the number.
    const qint64 ann = addPerson(
        file.conn(),
        {{Col::FIRST_NAME, "Ann"}, {Col::LAST_NAME, "Lee"}, {Col::CITY, "Austin"}, {Col::PHONE, "(555) 123-4567"}});
    addPerson(file.conn(), {{Col::FIRST_NAME, "Bob"}, {Col::LAST_NAME, "Ames"}, {Col::E_MAIL, "bob@example.com"}});
    QTemporaryDir dir;
    // Ann by the digits of her telephone in another layout; Bob has another e-mail: he is another Bob Ames.
    QVERIFY(writeBytes(dir.filePath("in.csv"), "First Name,Last Name,City,Home Phone,E-mail\r\n"
                                               " ann ,LEE,Boston,555.123.4567,\r\n"
                                               "Bob,Ames,,,robert@example.com\r\n"));
    QStringList asked;
    const ExchangeStore::Result r =
        importCsv(file.conn(), dir.filePath("in.csv"), [&](const ExchangePerson& in, const PersonRecord& there) {
            // Both sides of the question are recorded: the person coming in, with the line and the
            // name trimmed but in its own letters, and the city of the one stored. Austin proves
            // that the question comes before anything is changed.
            asked << ExchangeStore::where(in) + " / " + there.text(Col::CITY);
            return ExchangeStore::Answer(answer);
        });
    QCOMPARE(asked, QStringList{"line 2 (ann LEE) / Austin"});
    // Two were there before. With Skip or Update only the new Bob joins them, which makes 3; with
    // KeepBoth the second Ann does too, which makes 4.
    QCOMPARE(count(file.conn(), "Data"), people + 1);
    PersonStatements statements(file.conn());
    QCOMPARE(statements.read(ann)->text(Col::CITY), city);
    QCOMPARE(r.skipped, answer == int(ExchangeStore::Answer::Skip) ? 1 : 0);
}

// Two people named Sam Ito are stored on purpose, so that his name cannot be settled. The other
// referrers are each found once or not at all.
void TestTableExchange::referrersByName() {
    TempDataFile file;
    QVERIFY2(file.ok(), file.error());
    addPerson(file.conn(), {{Col::FIRST_NAME, "Ann"}, {Col::LAST_NAME, "Lee"}});
    addPerson(file.conn(), {{Col::FIRST_NAME, "Sam"}, {Col::LAST_NAME, "Ito"}});
    addPerson(file.conn(), {{Col::FIRST_NAME, "Sam"}, {Col::LAST_NAME, "Ito"}});
    QTemporaryDir dir;
    // By name in Zindo, in the file (a person further down), by "Last, First", nobody, and two of a name.
    QVERIFY(writeBytes(dir.filePath("in.csv"), "First Name,Last Name,Referred by\r\n"
                                               "Cy,Bell,ann lee\r\n"
                                               "Di,Cole,Eve Park\r\n"
                                               "Eve,Park,\"Lee, Ann\"\r\n"
                                               "Flo,Dunn,Nobody Known\r\n"
                                               "Gus,Hart,Sam Ito\r\n"));
    const ExchangeStore::Result r = importCsv(file.conn(), dir.filePath("in.csv"));
    // The three links are Bell to Lee, Cole to Park and Park to Lee. Cole's row comes before Eve
    // Park's, so names can be looked up only after everybody of the file is stored.
    QCOMPARE(r.linked, 3);
    QCOMPARE(r.unmatched, QStringList{"Nobody Known"});
    QCOMPARE(r.ambiguous, QStringList{"Sam Ito"});
    // Only the first row of the result is read, so the last name asked for has to be the only one
    // of its kind, as the five imported ones are. The left join keeps a person without a referrer
    // in the result, shown as "-"; an inner join would leave no row to read.
    auto referrerOf = [&](const char* last) {
        return file.conn()
            .db()
            .execAndGet(std::string("SELECT ifnull(r.LAST_NAME, '-') FROM Data p LEFT JOIN Data r ON r.ID = p.REFERRED "
                                    "WHERE p.LAST_NAME = '") +
                        last + "'")
            .getString();
    };
    QCOMPARE(referrerOf("Bell"), std::string("Lee"));
    QCOMPARE(referrerOf("Cole"), std::string("Park"));
    QCOMPARE(referrerOf("Park"), std::string("Lee"));
    // A name that fits nobody, or more than one person, costs only the link: Dunn and Hart are
    // stored all the same, and no Sam Ito is picked at random.
    QCOMPARE(referrerOf("Dunn"), std::string("-"));
    QCOMPARE(referrerOf("Hart"), std::string("-"));
}

// The cell is given as it stands in the CSV file, quotes included, so that its line breaks belong
// to the value. The uid is what must be kept of it: breaks and tabs taken out, blanks at the ends
// trimmed, the rest joined without a gap.
void TestTableExchange::identitiesFromTheFileStayOneLine_data() {
    QTest::addColumn<QByteArray>("uidCell");
    QTest::addColumn<QString>("uid");
    QTest::newRow("a card of its own") << QByteArray(
                                              "\"u1\r\nEND:VCARD\r\nBEGIN:VCARD\r\nVERSION:4.0\r\nFN:Injected\r\n"
                                              "N:Injected;;;;\r\nTEL:666\"")
                                       << QStringLiteral(
                                              "u1END:VCARDBEGIN:VCARDVERSION:4.0FN:InjectedN:Injected;;;;TEL:666");
    QTest::newRow("bare line feeds and a tab") << QByteArray("\" u2\n\tx \"") << QStringLiteral("u2x");
}

// A UID is an identity, one line: whatever breaks a spreadsheet cell holds never reaches a card the program
// writes, and the same file read again finds the same people.
void TestTableExchange::identitiesFromTheFileStayOneLine() {
    QFETCH(QByteArray, uidCell);
    QFETCH(QString, uid);
    TempDataFile file;
    QVERIFY2(file.ok(), file.error());
    QTemporaryDir dir;
    // The same cell is the UID of the first person and the referrer's UID in both rows, so both
    // columns have to be brought to one line in the same way, or Ann's reference would no longer
    // fit the UID kept.
    QVERIFY(writeBytes(dir.filePath("in.csv"), "First Name,Last Name,UID,Referred by UID\r\nCsv,Person," + uidCell +
                                                   "," + uidCell + "\r\nAnn,Lee,u9," + uidCell + "\r\n"));
    QCOMPARE(importCsv(file.conn(), dir.filePath("in.csv")).added, 2);
    const QMap<QString, QString> byUid = peopleByUid(file.conn());
    QVERIFY2(byUid.contains(uid), qPrintable(byUid.keys().join(QLatin1Char('|'))));

    QCOMPARE(VCardFile::writeFile(file.path(), "*", dir.filePath("out.vcf"), VCardMapping::Version::V4), 2);
    QFile out(dir.filePath("out.vcf"));
    QVERIFY(out.open(QIODevice::ReadOnly));
    // Reading the written file back is the real check. With its line breaks kept, the UID of the
    // first row would end its own card and begin another, and three people would come back, one of
    // them named Injected.
    const VCardFile::Read back = VCardFile::readBytes(out.readAll());
    QCOMPARE(back.people.size(), size_t(2));
    for (const ExchangePerson& p : back.people)
        QVERIFY2(p.text(Col::LAST_NAME) != QLatin1String("Injected"), "a card nobody typed");

    // The file still holds the cell with its breaks while the data file holds the cleaned UID.
    // Both people are updated only if an incoming UID is cleaned before it is looked up, not just
    // before it is stored.
    const ExchangeStore::Result again = importCsv(file.conn(), dir.filePath("in.csv"));
    QCOMPARE(again.added, 0);
    QCOMPARE(again.updated, 2);
    QCOMPARE(count(file.conn(), "Data"), 2);
}

// The guiless main makes a QCoreApplication, so the tests run without a display. The moc include
// after it is needed because a class with Q_OBJECT is defined in this source file and not in a
// header.
QTEST_GUILESS_MAIN(TestTableExchange)
#include "tst_table_exchange.moc"
