// SPDX-License-Identifier: GPL-3.0-or-later
// The field reader: where fields begin and end, quotes inside quoted fields in both modes, line ends, the end
// of the file, and the bounds on what a field may hold.
#include "core/exchange/field_reader.h"

#include <QBuffer>
#include <QTest>

namespace {
// Every field until the reader runs past the end, as text; a field too long for the reader reads "<too long>".
// With perRecord, every perRecord-th field is read as the last of its record.
QStringList readAll(const QByteArray& bytes, FieldReader::Quotes quotes, bool* endedCleanly = nullptr,
                    int perRecord = 0) {
    // The bytes go in before the buffer is opened, since QBuffer does not take new data while
    // open.
    QBuffer in;
    in.setData(bytes);
    in.open(QIODevice::ReadOnly);
    FieldReader reader(in);
    reader.setQuotes(quotes);
    QStringList fields;
    QByteArray field;
    // Stops a reader that does not come to PastEnd. After 1000 reads the list gets "<no end>",
    // which makes the comparison fail instead of letting the test hang.
    for (int guard = 0; guard < 1000; ++guard) {
        // guard + 1 is the number of the field about to be read, so with perRecord 2 fields 2, 4
        // and 6 are read as last ones. Testing perRecord > 0 first avoids a division by zero.
        const FieldReader::Status s = reader.read(field, perRecord > 0 && (guard + 1) % perRecord == 0);
        if (s == FieldReader::Status::PastEnd) {
            // Checks that no bytes were left over. The flag is written only here, so a caller
            // should start it at false.
            if (endedCleanly)
                *endedCleanly = reader.consumed() == bytes.size();
            return fields;
        }
        // Latin-1 turns one byte into one character, so NUL and bytes that are not valid UTF-8 can
        // be compared as they were read.
        fields << (s == FieldReader::Status::TooLong ? QStringLiteral("<too long>") : QString::fromLatin1(field));
    }
    fields << QStringLiteral("<no end>");
    return fields;
}
} // namespace

class TestFieldReader : public QObject {
    Q_OBJECT
private slots:
    void fields_data();
    void fields();
    void lastFieldOfARecord_data();
    void lastFieldOfARecord();
    void longFieldsStayBounded();
    void blankLinesAtTheEnd();
    void lineNumbers();
    void separatorsAndBlanks_data();
    void separatorsAndBlanks();
};

void TestFieldReader::fields_data() {
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<bool>("strict");
    QTest::addColumn<QStringList>("expected");
    struct Row {
        const char* tag;
        QByteArray bytes;
        int modes; // 1 RFC 4180, 2 strict, 3 both
        QStringList expected;
    };
    const QString bud = QStringLiteral("Goes by \"Chip\" at the office, ext. 719.");
    // The modes differ in when a quote closes a field. In "He said "no", then left.","x" RFC 4180
    // closes at the quote and comma after no and gives three fields; strict reads on, because a
    // bare word follows the comma, and gives two. A comma promises one more field even at the end
    // of the input, a line end does not: a comma after a gives two fields, a line end after "a"
    // just one.
    const Row rows[] = {
        {"quoted comma stays", "\"a,b\",\"c\"", 3, {"a,b", "c"}},
        {"unquoted comma splits", "Acme, Inc,x", 3, {"Acme", "Inc", "x"}},
        {"blanks before skipped, trailing dropped", "  a  ,\tb \t", 3, {"a", "b"}},
        {"blanks inside quotes kept", "\" a \",\"\tb\"", 3, {" a ", "\tb"}},
        {"blanks after the closing quote skipped", "\"a\"  ,\"b\"  \r\n", 3, {"a", "b"}},
        {"line break inside quotes", "\"x\r\ny\",\"z\"\r\n\"w\"", 3, {"x\r\ny", "z", "w"}},
        {"line end ends a field", "a\r\nb\nc\rd", 3, {"a", "b", "c", "d"}},
        {"empty fields", "\"\",,\"\"\r\n,", 3, {"", "", "", "", ""}},
        {"comma before the end promises a field", "a,", 3, {"a", ""}},
        {"comma before a line end", "a,\r\nb", 3, {"a", "", "b"}},
        {"nothing at all", "", 3, {}},
        {"lone quote at the end", "a,\"", 3, {"a", ""}},
        {"quote never closed", "\"abc,def", 3, {"abc,def"}},
        {"NUL bytes are bytes", QByteArray("a\0b,c", 5), 3, {QString::fromLatin1("a\0b", 3), "c"}},
        {"inner quotes before a word stay", "\"" + bud.toLatin1() + "\",\"x\"", 3, {bud, "x"}},
        {"value that is one quote", "\"\"\",\"a\"", 2, {"\"", "a"}},
        {"value ending in a quote", "\"12\" Pipe\"\",\"a\"", 2, {"12\" Pipe\"", "a"}},
        {"doubled quotes kept as written", "\"Say \"\"Cheese\"\" Photo\"", 2, {"Say \"\"Cheese\"\" Photo"}},
        {"RFC 4180: doubled quotes are one", "\"Say \"\"Cheese\"\" Photo\"", 1, {"Say \"Cheese\" Photo"}},
        {"RFC 4180: doubled quotes and a comma inside",
         "\"\"\"Best\"\", Inc.\",\"Robert \"\"Bob\"\"\"\r\nx",
         1,
         {"\"Best\", Inc.", "Robert \"Bob\"", "x"}},
        {"RFC 4180: a value that is one quote", "\"\"\"\",\"\"\r\n\"\"\"\"", 1, {"\"", "", "\""}},
        {"RFC 4180: a lone quote before a word stays", "\"12\" Pipe\",a", 1, {"12\" Pipe", "a"}},
        {"RFC 4180: doubled quote at the end of the file", "\"a\"\"", 1, {"a\""}},
        {"RFC 4180: blanks after the closing quote", "\"a\"\"\"  ,b", 1, {"a\"", "b"}},
        {"RFC 4180: quotes in an unquoted field stay", "a\"\"b,c\"", 1, {"a\"\"b", "c\""}},
        {"quote and comma in prose: RFC 4180 splits",
         "\"He said \"no\", then left.\",\"x\"",
         1,
         {"He said \"no", "then left.\"", "x"}},
        {"quote and comma in prose: strict keeps",
         "\"He said \"no\", then left.\",\"x\"",
         2,
         {"He said \"no\", then left.", "x"}},
        {"quote at a line break in prose: RFC 4180 splits",
         "\"said \"ok\"\r\nthen\",\"x\"",
         1,
         {"said \"ok", "then\"", "x"}},
        {"quote at a line break in prose: strict keeps",
         "\"said \"ok\"\r\nthen\",\"x\"\r\n\"y\"",
         2,
         {"said \"ok\"\r\nthen", "x", "y"}},
        {"strict: quote before an empty field closes", "\"a\",,\"b\"", 2, {"a", "", "b"}},
        {"strict: a quote and a comma before a word are the value's",
         "\"\"a\",b@example.com\",\"12 \"A\",Main St\",\"x\"",
         2,
         {"\"a\",b@example.com", "12 \"A\",Main St", "x"}},
        {"RFC 4180: a quote before a comma closes", "\"a\",b,\"c\"", 1, {"a", "b", "c"}},
        {"strict: quote, comma and blanks before a quote closes", "\"a\",  \"b\"", 2, {"a", "b"}},
        {"strict: quote before a line end and an empty field", "\"a\"\r\n,\"b\"", 2, {"a", "", "b"}},
        {"strict: quote before blank lines and the end", "\"a\"\r\n\r\n  \r\n", 2, {"a", "", ""}},
    };
    // modes is a set of bits, so a row with 3 is added twice, once for each mode. Such rows get
    // the mode added to their tag to tell them apart in the results.
    for (const Row& r : rows)
        for (int mode : {1, 2})
            if (r.modes & mode)
                QTest::addRow("%s%s", r.tag, r.modes == 3 ? (mode == 1 ? ", RFC 4180" : ", strict") : "")
                    << r.bytes << (mode == 2) << r.expected;
}

void TestFieldReader::fields() {
    QFETCH(QByteArray, bytes);
    QFETCH(bool, strict);
    QFETCH(QStringList, expected);
    // Set by readAll inside the comparison below, so the check of clean has to come after it.
    bool clean = false;
    QCOMPARE(readAll(bytes, strict ? FieldReader::Quotes::Strict : FieldReader::Quotes::Rfc4180, &clean), expected);
    QVERIFY2(clean, "the reader did not take the whole input");
}

// The expected fields are listed in one run, two to a record, because the test reads with
// perRecord 2 and marks each second field as the last.
void TestFieldReader::lastFieldOfARecord_data() {
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QStringList>("expected");
    // Records of two fields, the second one notes, as the export writes them.
    QTest::newRow("quote and comma without a blank")
        << QByteArray("\"a\",\"Prefers \"Bill\",not William\"\r\n\"b\",\"\"")
        << QStringList{"a", "Prefers \"Bill\",not William", "b", ""};
    // In an ordinary strict field a quote, a comma, a blank and a quote would close it after Bo.
    // In the last field of a record the comma belongs to the text, so the note goes on to Bobby.
    QTest::newRow("quote, comma and quote") << QByteArray("\"a\",\"Nicknames \"Bo\", \"Bobby\"\"\r\n\"b\",\"x\"\r\n")
                                            << QStringList{"a", "Nicknames \"Bo\", \"Bobby\"", "b", "x"};
    // The line that starts with "Fine" looks like the start of a record, but has no quote followed
    // by a comma to end a first field, so it still belongs to the note.
    QTest::newRow("a note line that begins with a quote")
        << QByteArray("\"a\",\"He said \"ok\"\r\n\"Fine\" she said\"\r\n\"b\",\"x\"")
        << QStringList{"a", "He said \"ok\"\r\n\"Fine\" she said", "b", "x"};
    // The counterpart of the row above: the next line also has quotes around a word near its
    // start, but its first field does end in a quote and a comma, so the note closes before it.
    QTest::newRow("the next record's first field holds quotes")
        << QByteArray("\"a\",\"say \"hi\"\"\r\n\"Ann \"Nan\" Marie\",\"x\"")
        << QStringList{"a", "say \"hi\"", "Ann \"Nan\" Marie", "x"};
    // A record can begin with a pair of quotes or directly with its comma; the note before it must
    // close in both cases.
    QTest::newRow("the next record begins with an empty field")
        << QByteArray("\"a\",\"n\"\r\n\"\",\"x\"\r\n,\"y\"") << QStringList{"a", "n", "", "x", "", "y"};
    QTest::newRow("the file ends after blank lines")
        << QByteArray("\"a\",\"say \"hi\"\"\r\n\r\n  \r\n") << QStringList{"a", "say \"hi\""};
}

// The notes of a record close only at a line end before the next record: a comma after an inner quote is prose.
void TestFieldReader::lastFieldOfARecord() {
    QFETCH(QByteArray, bytes);
    QFETCH(QStringList, expected);
    // Asks for no clean flag, since the fields after the expected ones are cut off before the
    // comparison. If too few were read, mid returns the shorter list and the comparison fails.
    QStringList fields = readAll(bytes, FieldReader::Quotes::Strict, nullptr, 2);
    // The blank lines at the end read as empty fields until past the end; what matters is the records.
    fields = fields.mid(0, expected.size());
    QCOMPARE(fields, expected);
}

// A field longer than the reader keeps, quoted or not and with or without a line break, is read past whole, so
// the next field is found where it is.
void TestFieldReader::longFieldsStayBounded() {
    const QByteArray huge(FieldReader::kMaxField + 10, 'x');
    for (FieldReader::Quotes quotes : {FieldReader::Quotes::Rfc4180, FieldReader::Quotes::Strict}) {
        // The closing quote must still be recognised after the limit is passed, or b would be
        // swallowed by the long field.
        QCOMPARE(readAll("\"" + huge + "\",\"b\"", quotes), QStringList({"<too long>", "b"}));
        QCOMPARE(readAll(huge + ",b", quotes), QStringList({"<too long>", "b"}));
        // At the end of the input the long field is reported first and PastEnd comes with the next
        // read.
        QCOMPARE(readAll("a," + huge, quotes), QStringList({"a", "<too long>"}));
    }
    // The limit is inclusive: exactly kMaxField bytes are still returned as text, and the field
    // after them is read as usual.
    const QByteArray justFits(FieldReader::kMaxField, 'y');
    QCOMPARE(readAll(justFits + ",b", FieldReader::Quotes::Rfc4180), QStringList({QString::fromLatin1(justFits), "b"}));
}

void TestFieldReader::blankLinesAtTheEnd() {
    QBuffer in;
    in.setData("\"a\"\r\n \r\n\t\r\n\r\n");
    in.open(QIODevice::ReadOnly);
    FieldReader reader(in);
    QVERIFY(!reader.atEnd());
    QByteArray field;
    QCOMPARE(reader.read(field), FieldReader::Status::Ok);
    QCOMPARE(field, QByteArray("a"));
    // atEnd does more than look: it takes the blank lines, so consumed() reaches the full size
    // without another read. Calling read directly, as readAll does, gives an empty field for a
    // blank line instead.
    QVERIFY(reader.atEnd());
    QCOMPARE(reader.consumed(), in.size());
    QCOMPARE(reader.read(field), FieldReader::Status::PastEnd);
}

// The line each field begins on: line ends inside quotes count, CR LF is one, a lone CR or LF is one each; in both
// modes, and with the device read in pieces that may cut a CR LF in two.
void TestFieldReader::lineNumbers() {
    const QByteArray bytes = "\"a\",\"x\r\ny\nz\"\r\n\"b\"\n\r\"c\",\"q\"\r\n\r\n  \r\n\"d\"";
    const QList<std::pair<QByteArray, qint64>> expected = {{"a", 1}, {"x\r\ny\nz", 1}, {"b", 4},
                                                           {"c", 6}, {"q", 6},         {"d", 9}};
    for (FieldReader::Quotes quotes : {FieldReader::Quotes::Rfc4180, FieldReader::Quotes::Strict}) {
        QBuffer in;
        in.setData(bytes);
        in.open(QIODevice::ReadOnly);
        FieldReader reader(in);
        reader.setQuotes(quotes);
        QByteArray field;
        for (const auto& [value, line] : expected) {
            QVERIFY(!reader.atEnd());
            QCOMPARE(reader.line(), line);
            QCOMPARE(reader.read(field), FieldReader::Status::Ok);
            QCOMPARE(field, value);
        }
        QVERIFY(reader.atEnd());
    }
    // A CR LF across the end of one piece the reader takes and the start of the next.
    QByteArray longLines = "\"" + QByteArray(64 * 1024 - 2, 'n') + "\r\nm\",x\r\ny";
    QBuffer in;
    in.setData(longLines);
    in.open(QIODevice::ReadOnly);
    FieldReader reader(in);
    QByteArray field;
    QCOMPARE(reader.read(field), FieldReader::Status::Ok);
    QCOMPARE(reader.line(), 2);
    QCOMPARE(reader.read(field), FieldReader::Status::Ok);
    // Reading x also takes the line end after it, so the line is already that of y.
    QCOMPARE(reader.line(), 3);
}

// The quote mode travels as an int and is cast back in the test. In the expected records a | at
// the end stands for an empty last field, so "f|" is f and an empty one.
void TestFieldReader::separatorsAndBlanks_data() {
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QString>("separator");
    QTest::addColumn<int>("quotes");
    QTest::addColumn<bool>("kept");           // blanks kept
    QTest::addColumn<QStringList>("records"); // the fields of each line, joined by |
    const int rfc = int(FieldReader::Quotes::Rfc4180), sheet = int(FieldReader::Quotes::Spreadsheet);
    QTest::newRow("semicolon, a comma is text")
        << QByteArray("a,b;\"c;d\";e\r\nf;\"\"") << ";" << rfc << false << QStringList{"a,b|c;d|e", "f|"};
    // Two tabs in a row enclose an empty field, giving "a||b". The second line holds just a tab
    // and is a record of two empty fields, not a blank line.
    QTest::newRow("tab is no blank where it separates")
        << QByteArray(" a \t\t b\n\t\n") << "\t" << rfc << false << QStringList{"a||b", "|"};
    QTest::newRow("comma, blanks trimmed: a line of blanks is blank")
        << QByteArray("a , b\n   \nc") << "," << rfc << false << QStringList{"a|b", "c"};
    // With blanks kept, the line of three blanks is a record with one field, where the row above
    // passes over it. The line with nothing on it is passed over in both.
    QTest::newRow("comma, blanks kept") << QByteArray(" a , b\n   \n\nc ") << "," << rfc << true
                                        << QStringList{" a | b", "   ", "c "};
    // Text after the closing quote is added to the value: "ab"cd reads as abcd, and "x""y" z as
    // x"y z, the doubled quote giving one.
    QTest::newRow("spreadsheet quotes: text after the closing quote")
        << QByteArray("\"ab\"cd;\"x\"\"y\" z;\"\"\r\n") << ";" << sheet << true << QStringList{"abcd|x\"y z|"};
    QTest::newRow("spreadsheet quotes: a separator right after the quote")
        << QByteArray("\"a\tb\"\t\"say \"\"hi\"\"\"\n") << "\t" << sheet << true << QStringList{"a\tb|say \"hi\""};
    // Without a closing quote the field runs to the end of the input and takes the comma and the
    // line end with it.
    QTest::newRow("spreadsheet quotes: never closed")
        << QByteArray("\"ab,c\nd") << "," << sheet << true << QStringList{"ab,c\nd"};
    QTest::newRow("separator before the end promises a field")
        << QByteArray("a;") << ";" << sheet << true << QStringList{"a|"};
}

// The separator, the blanks and the quotes as spreadsheet programs have them, read line by line.
void TestFieldReader::separatorsAndBlanks() {
    QFETCH(QByteArray, bytes);
    QFETCH(QString, separator);
    QFETCH(int, quotes);
    QFETCH(bool, kept);
    QFETCH(QStringList, records);
    QBuffer in;
    in.setData(bytes);
    in.open(QIODevice::ReadOnly);
    FieldReader reader(in);
    // The separator is a single byte, so the column must hold one Latin-1 character; an empty
    // string would have no first byte to take.
    reader.setSeparator(separator.toLatin1()[0]);
    reader.setQuotes(FieldReader::Quotes(quotes));
    // Set before the first atEnd(), which already passes over blank lines and so depends on
    // whether blanks count as text.
    reader.setBlanks(kept ? FieldReader::Blanks::Kept : FieldReader::Blanks::Trimmed);
    QStringList got;
    QByteArray field;
    // Each round reads one record, and the guard limits the rounds to 100. The inner loop needs no
    // limit for input that runs out, because a status other than Ok fails the comparison and
    // leaves the test.
    for (int guard = 0; guard < 100 && !reader.atEnd(); ++guard) {
        QStringList fields;
        do {
            QCOMPARE(reader.read(field), FieldReader::Status::Ok);
            fields << QString::fromLatin1(field);
        } while (!reader.endedRecord());
        got << fields.join('|');
    }
    QCOMPARE(got, records);
    QCOMPARE(reader.consumed(), in.size());
}

QTEST_GUILESS_MAIN(TestFieldReader)
#include "tst_field_reader.moc"
