// SPDX-License-Identifier: GPL-3.0-or-later
// The vCard reader and writer against the published formats: the examples of RFC 6350 and RFC 2426, a 2.1 card
// with quoted-printable values and character sets, the escapes, groups and parameters in any case, field by field;
// and the cards the writer makes, byte for byte.
#include "core/interchange/vcard/vcard_file.h"
#include "core/interchange/vcard/vcard_mapping.h"
#include "core/interchange/vcard/vcard_reader.h"
#include "core/interchange/vcard/vcard_writer.h"

#include <QStringEncoder>
#include <QTest>

// Makes Col known to Qt's metatype system, since the expected fields below travel through QTest as
// column data held by type. The macro specializes a Qt template, so it has to stand at global
// scope, outside the unnamed namespace, and before the type is used.
Q_DECLARE_METATYPE(Col)

namespace {
using Fields = QList<QPair<Col, QString>>;

// RFC 6350, section 8 (its example, folded as printed there).
const char kRfc6350[] = "BEGIN:VCARD\r\n"
                        "VERSION:4.0\r\n"
                        "FN:Simon Perreault\r\n"
                        "N:Perreault;Simon;;;ing. jr,M.Sc.\r\n"
                        "BDAY:--0203\r\n"
                        "ANNIVERSARY:20090808T1430-0500\r\n"
                        "GENDER:M\r\n"
                        "LANG;PREF=1:fr\r\n"
                        "LANG;PREF=2:en\r\n"
                        "ORG;TYPE=work:Viagenie\r\n"
                        "ADR;TYPE=work:;Suite D2-630;2875 Laurier;\r\n"
                        " Quebec;QC;G1V 2M2;Canada\r\n"
                        "TEL;VALUE=uri;TYPE=\"work,voice\";PREF=1:tel:+1-418-656-9254;ext=102\r\n"
                        "TEL;VALUE=uri;TYPE=\"work,cell,voice,video,text\":tel:+1-418-262-6501\r\n"
                        "EMAIL;TYPE=work:simon.perreault@viagenie.ca\r\n"
                        "GEO;TYPE=work:geo:46.772673,-71.282945\r\n"
                        "KEY;TYPE=work;VALUE=uri:\r\n"
                        " http://www.viagenie.ca/simon.perreault/simon.asc\r\n"
                        "TZ:-0500\r\n"
                        "URL;TYPE=home:http://nomis80.org\r\n"
                        "END:VCARD\r\n";

// RFC 2426, section 7: its two examples in one file, "vCard" in mixed case as printed.
const char kRfc2426[] = "BEGIN:vCard\r\n"
                        "VERSION:3.0\r\n"
                        "FN:Frank Dawson\r\n"
                        "ORG:Lotus Development Corporation\r\n"
                        "ADR;TYPE=WORK,POSTAL,PARCEL:;;6544 Battleford Drive\r\n"
                        " ;Raleigh;NC;27613-3502;U.S.A.\r\n"
                        "TEL;TYPE=VOICE,MSG,WORK:+1-919-676-9515\r\n"
                        "TEL;TYPE=FAX,WORK:+1-919-676-9564\r\n"
                        "EMAIL;TYPE=INTERNET,PREF:Frank_Dawson@Lotus.com\r\n"
                        "EMAIL;TYPE=INTERNET:fdawson@earthlink.net\r\n"
                        "URL:http://home.earthlink.net/~fdawson\r\n"
                        "END:vCard\r\n"
                        "\r\n"
                        "BEGIN:vCard\r\n"
                        "VERSION:3.0\r\n"
                        "FN:Tim Howes\r\n"
                        "ORG:Netscape Communications Corp.\r\n"
                        "ADR;TYPE=WORK:;;501 E. Middlefield Rd.;Mountain View;\r\n"
                        " CA; 94043;U.S.A.\r\n"
                        "TEL;TYPE=VOICE,MSG,WORK:+1-415-937-3419\r\n"
                        "TEL;TYPE=FAX,WORK:+1-415-528-4164\r\n"
                        "EMAIL;TYPE=INTERNET:howes@netscape.com\r\n"
                        "END:vCard\r\n";

// A 2.1 card as older phones write it: bare parameters, quoted-printable values in two character sets, a soft
// line break, a group, LF line ends.
const char kV21[] = "BEGIN:VCARD\n"
                    "VERSION:2.1\n"
                    "N;CHARSET=ISO-8859-1;ENCODING=QUOTED-PRINTABLE:M=FCller;J=FCrgen;;Dr.;\n"
                    "FN;CHARSET=ISO-8859-1;ENCODING=QUOTED-PRINTABLE:Dr. J=FCrgen M=FCller\n"
                    "ORG:Acme GmbH\n"
                    "TEL;WORK;VOICE:+49 30 1234567\n"
                    "TEL;HOME:030 7654321\n"
                    "TEL;WORK;FAX:+49 30 1234568\n"
                    "TEL;CELL:0171 555 1234\n"
                    "EMAIL;PREF;INTERNET:jm@example.com\n"
                    "EMAIL;INTERNET:juergen@example.org\n"
                    "ADR;WORK;ENCODING=QUOTED-PRINTABLE;CHARSET=UTF-8:;;Stra=C3=9Fe 1;Berlin;;10115;Germany\n"
                    "NOTE;ENCODING=QUOTED-PRINTABLE:First line=0D=0ASecond line with a long =\n"
                    "text that goes on\n"
                    "PHOTO;ENCODING=BASE64;TYPE=JPEG:/9j/4AAQSkZJRgABAQEASABIAAD/"
                    "2wBDAAMCAgMCAgMDAwMEAwMEBQgFBQQEBQoHBwYIDAoMDAsKCwsNDhIQDQ4RDgsLEBYQERMUFRUVDA8XGBYUGBIUFRT/\n"
                    " Z\n"
                    "\n"
                    "item1.TEL:+49 30 999\n"
                    "item1.X-ABLabel:Office\n"
                    "END:VCARD\n";

// Escapes, names and parameters in lower case, an identity and a referral of the program's own.
const char kEscapes[] = "begin:vcard\r\n"
                        "version:4.0\r\n"
                        "fn:Anne O'Brien\r\n"
                        "n:O'Brien;Anne\\, Marie;;;\r\n"
                        "org:Smith\\, Jones \\\\ Co.;Sales\r\n"
                        "note:Line one\\nLine two\\, with comma\\; and semicolon \\\\ backslash\r\n"
                        "tel;type=home:555-1234\r\n"
                        "Email;Type=Work:anne@example.com\r\n"
                        "uid:urn:uuid:4fbe8971-0bc3-424c-9c26-36c3e1eff6b1\r\n"
                        "related;type=X-ZINDO-REFERRED-BY:urn:uuid:00000000-0000-0000-0000-000000000001\r\n"
                        "related;type=friend:urn:uuid:00000000-0000-0000-0000-000000000002\r\n"
                        "end:vcard\r\n";

// The cards as read, every property with its place, one line each.
QStringList dump(const QList<VCard>& cards) {
    // Turns cards into plain text so that two readings can be compared as string lists, and a
    // difference shows as a line that can be read.
    QStringList out;
    for (const VCard& c : cards) {
        // The line number is part of the text, so a piece that counted its lines from its own
        // start, and not from the start of the file, would not match the whole.
        out << QStringLiteral("card %1 %2").arg(c.line).arg(c.version);
        for (const VCardProperty& p : c.properties) {
            QStringList params;
            for (const auto& [n, v] : p.params)
                params << n + '=' + v;
            // The four strings are filled in by one call of arg. Chained calls would take a "%3"
            // inside a group or parameter for a place to fill.
            out << QStringLiteral("%1 %2.%3;%4:%5").arg(p.line).arg(p.group, p.name, params.join(';'), p.value);
        }
    }
    return out;
}

// Lets expected texts be written with a bare \n, while notes and written cards have CR LF. Text
// that already has \r\n must not be passed in, as it would come out with two CRs.
QString crlf(const char* s) {
    return QString::fromUtf8(s).replace(QStringLiteral("\n"), QStringLiteral("\r\n"));
}
} // namespace

// These tests work on bytes in memory and need no data file: they go through reader, mapping and
// writer, and share no state but the constant cards above.
class TestVCardFormat : public QObject {
    Q_OBJECT
private slots:
    void readsPublishedCards_data();
    void readsPublishedCards();
    void identityAndReferral();
    void emptyStructuredNameTakesTheFormatted_data();
    void emptyStructuredNameTakesTheFormatted();
    void brokenCards_data();
    void brokenCards();
    void writesCards_data();
    void writesCards();
    void foldsLongLinesAndReadsThemBack();
    void valuesNeverEndTheirLine();
    void piecesReadAsTheWhole_data();
    void piecesReadAsTheWhole();
};

// Each row gives a file, the index of the person to look at, the expected columns and the number
// of values that had no column and went into Notes. A column listed with "" must stay empty, which
// catches a value that landed in the wrong place.
void TestVCardFormat::readsPublishedCards_data() {
    QTest::addColumn<QByteArray>("file");
    QTest::addColumn<int>("card");
    QTest::addColumn<Fields>("fields");
    QTest::addColumn<int>("toNotes");

    // The street comes before the extended address: ";Suite D2-630;2875 Laurier" becomes "2875
    // Laurier, Suite D2-630". The first telephone loses its "tel:" and keeps ";ext=102"; the
    // second, marked as a cell phone, goes to Notes. The count of 10 is the ten lines expected
    // there; KEY leaves no line and is not counted.
    QTest::newRow("RFC 6350 example")
        << QByteArray(kRfc6350) << 0
        << Fields{{Col::LAST_NAME, "Perreault"},
                  {Col::FIRST_NAME, "Simon"},
                  {Col::PREFIX, ""},
                  {Col::SUFFIX, "ing. jr,M.Sc."},
                  {Col::COMPANY, "Viagenie"},
                  {Col::ADDR, "2875 Laurier, Suite D2-630"},
                  {Col::CITY, "Quebec"},
                  {Col::STATE, "QC"},
                  {Col::ZIP, "G1V 2M2"},
                  {Col::PHONE, "+1-418-656-9254;ext=102"},
                  {Col::FAX_PHONE, ""},
                  {Col::HOME_PHONE, ""},
                  {Col::E_MAIL, "simon.perreault@viagenie.ca"},
                  {Col::TITLE, ""},
                  {Col::NOTES, crlf("Country: Canada\nTelephone (work, cell, voice, video, text): +1-418-262-6501\n"
                                    "Birthday: --0203\nAnniversary: 20090808T1430-0500\nGender: M\nLanguage: fr\n"
                                    "Language: en\nPosition (work): geo:46.772673,-71.282945\nTime zone: -0500\n"
                                    "Web (home): http://nomis80.org")}}
        << 10;
    // As a program that saves "Unicode text" writes it, with the mark of its byte order or without.
    for (bool little : {true, false}) {
        // Little endian gets the byte order mark and big endian none, so in the second case the
        // reader has to recognize the encoding from the bytes alone. The encoder is made anew for
        // each row because it keeps state, and the mark belongs at the start only.
        QStringEncoder encoder(little ? QStringConverter::Utf16LE : QStringConverter::Utf16BE,
                               little ? QStringConverter::Flag::WriteBom : QStringConverter::Flag::Default);
        QTest::addRow("RFC 2426 second example, UTF-16 %s", little ? "LE with its mark" : "BE without a mark")
            << QByteArray(encoder(QString::fromUtf8(kRfc2426))) << 1
            << Fields{{Col::FIRST_NAME, "Tim"}, {Col::LAST_NAME, "Howes"}, {Col::E_MAIL, "howes@netscape.com"}} << 1;
    }
    // Without an N line the name comes from FN, whose last word becomes the last name. The first
    // e-mail fills the column and the second goes to Notes; with the country and the web address
    // that makes 3.
    QTest::newRow("RFC 2426 first example, no N")
        << QByteArray(kRfc2426) << 0
        << Fields{{Col::FIRST_NAME, "Frank"},
                  {Col::LAST_NAME, "Dawson"},
                  {Col::COMPANY, "Lotus Development Corporation"},
                  {Col::ADDR, "6544 Battleford Drive"},
                  {Col::CITY, "Raleigh"},
                  {Col::STATE, "NC"},
                  {Col::ZIP, "27613-3502"},
                  {Col::PHONE, "+1-919-676-9515"},
                  {Col::FAX_PHONE, "+1-919-676-9564"},
                  {Col::HOME_PHONE, ""},
                  {Col::E_MAIL, "Frank_Dawson@Lotus.com"},
                  {Col::NOTES, crlf("Country: U.S.A.\nE-mail: fdawson@earthlink.net\n"
                                    "Web: http://home.earthlink.net/~fdawson")}}
        << 3;
    // Unfolding takes away the line break and the one space after it, which joins "Mountain View;"
    // to "CA; 94043". The space before the ZIP belongs to the value and is trimmed, so "94043" is
    // expected.
    QTest::newRow("RFC 2426 second example") << QByteArray(kRfc2426) << 1
                                             << Fields{{Col::FIRST_NAME, "Tim"},
                                                       {Col::LAST_NAME, "Howes"},
                                                       {Col::COMPANY, "Netscape Communications Corp."},
                                                       {Col::ADDR, "501 E. Middlefield Rd."},
                                                       {Col::CITY, "Mountain View"},
                                                       {Col::STATE, "CA"},
                                                       {Col::ZIP, "94043"},
                                                       {Col::PHONE, "+1-415-937-3419"},
                                                       {Col::FAX_PHONE, "+1-415-528-4164"},
                                                       {Col::E_MAIL, "howes@netscape.com"},
                                                       {Col::NOTES, "Country: U.S.A."}}
                                             << 1;
    // The character set is taken for each property by itself: =FC is "ü" in ISO-8859-1, and =C3=9F
    // is "ß" in UTF-8. The "=" at the end of a NOTE line joins the next line to it. The count of 4
    // is the country, two telephones and one e-mail; the card's own NOTE does not count, and
    // neither PHOTO nor X-ABLabel leaves a line.
    QTest::newRow("2.1 quoted-printable, charsets, bare types, group")
        << QByteArray(kV21) << 0
        << Fields{{Col::LAST_NAME, QString::fromUtf8("Müller")},
                  {Col::FIRST_NAME, QString::fromUtf8("Jürgen")},
                  {Col::PREFIX, "Dr."},
                  {Col::SUFFIX, ""},
                  {Col::COMPANY, "Acme GmbH"},
                  {Col::ADDR, QString::fromUtf8("Straße 1")},
                  {Col::CITY, "Berlin"},
                  {Col::STATE, ""},
                  {Col::ZIP, "10115"},
                  {Col::PHONE, "+49 30 1234567"},
                  {Col::FAX_PHONE, "+49 30 1234568"},
                  {Col::HOME_PHONE, "030 7654321"},
                  {Col::E_MAIL, "jm@example.com"},
                  {Col::NOTES, crlf("First line\nSecond line with a long text that goes on\nCountry: Germany\n"
                                    "Telephone (cell): 0171 555 1234\nTelephone: +49 30 999\n"
                                    "E-mail: juergen@example.org")}}
        << 4;
    // An escaped comma stays inside its value, while the bare semicolon in ORG separates the
    // company from the department. The count of 2 is the department and the friend; the program's
    // own RELATED is taken as the referral and so does not appear in Notes.
    QTest::newRow("escapes, lower case, groups of parts")
        << QByteArray(kEscapes) << 0
        << Fields{{Col::LAST_NAME, "O'Brien"},
                  {Col::FIRST_NAME, "Anne, Marie"},
                  {Col::COMPANY, "Smith, Jones \\ Co."},
                  {Col::HOME_PHONE, "555-1234"},
                  {Col::PHONE, ""},
                  {Col::E_MAIL, "anne@example.com"},
                  {Col::NOTES, crlf("Line one\nLine two, with comma; and semicolon \\ backslash\nDepartment: Sales\n"
                                    "Related (friend): urn:uuid:00000000-0000-0000-0000-000000000002")}}
        << 2;
}

void TestVCardFormat::readsPublishedCards() {
    QFETCH(QByteArray, file);
    QFETCH(int, card);
    QFETCH(Fields, fields);
    QFETCH(int, toNotes);
    const VCardFile::Read read = VCardFile::readBytes(file);
    // A card in good order must be read without a single complaint, even where some of its values
    // have no column.
    QVERIFY2(read.problems.isEmpty(), qPrintable(read.problems.join('\n')));
    // Has to come before the access below, since operator[] of a vector does not check its index.
    QVERIFY(card < int(read.people.size()));
    const ExchangePerson& p = read.people[card];
    // The message gives the column's name, the value read and the value expected, as one row
    // covers many columns.
    for (const auto& [column, value] : fields)
        QVERIFY2(p.text(column) == value,
                 qPrintable(QStringLiteral("%1: \"%2\", not \"%3\"")
                                .arg(QLatin1String(columnInfo(column).name), p.text(column), value)));
    QCOMPARE(p.valuesToNotes, toNotes);
    // Every text column is given: a second import of an edited card writes every field.
    for (int c = int(Col::PREFIX); c <= int(Col::NOTES); ++c)
        if (columnInfo(Col(c)).text)
            QVERIFY(p.given & columnBit(Col(c)));
}

void TestVCardFormat::identityAndReferral() {
    const VCardFile::Read read = VCardFile::readBytes(QByteArray(kEscapes));
    // The UID and the type of the referral are compared whatever their case in the card. The
    // RELATED of type friend comes after the referral and must not replace it.
    QCOMPARE(read.people.size(), size_t(1));
    QCOMPARE(read.people[0].uid, QStringLiteral("urn:uuid:4fbe8971-0bc3-424c-9c26-36c3e1eff6b1"));
    QCOMPARE(read.people[0].referrerUid, QStringLiteral("urn:uuid:00000000-0000-0000-0000-000000000001"));
    // 3.0 has no RELATED: the program's own property there.
    const VCardFile::Read v3 =
        VCardFile::readBytes("BEGIN:VCARD\r\nVERSION:3.0\r\nN:Lee;Ann;;;\r\nFN:Ann Lee\r\n"
                             "UID:urn:uuid:a\r\nX-ZINDO-REFERRED-BY:urn:uuid:b\r\nEND:VCARD\r\n");
    QCOMPARE(v3.people.size(), size_t(1));
    QCOMPARE(v3.people[0].uid, QStringLiteral("urn:uuid:a"));
    QCOMPARE(v3.people[0].referrerUid, QStringLiteral("urn:uuid:b"));
}

void TestVCardFormat::emptyStructuredNameTakesTheFormatted_data() {
    QTest::addColumn<QByteArray>("name"); // the N line, if any
    // An empty array adds nothing between VERSION and FN, so the card has no N at all; the other
    // row has one that holds only separators. Both must give the same name.
    QTest::newRow("no N") << QByteArray();
    QTest::newRow("an empty N") << QByteArray("N:;;;;\r\n");
}

// A card whose structured name is missing or empty (as phones write them) takes its name from FN.
void TestVCardFormat::emptyStructuredNameTakesTheFormatted() {
    QFETCH(QByteArray, name);
    // The N line goes in before FN, so in the second row the empty name is met first and must not
    // keep FN from being used.
    const VCardFile::Read read =
        VCardFile::readBytes("BEGIN:VCARD\r\nVERSION:3.0\r\n" + name + "FN:John Smith\r\nEND:VCARD\r\n");
    QCOMPARE(read.people.size(), size_t(1));
    QCOMPARE(read.people[0].text(Col::LAST_NAME), QStringLiteral("Smith"));
    QCOMPARE(read.people[0].text(Col::FIRST_NAME), QStringLiteral("John"));
}

// Each row gives the number of people and the number of problems expected. The two are
// independent: a card can be kept and still be complained about, and text that is no card gives
// neither.
void TestVCardFormat::brokenCards_data() {
    QTest::addColumn<QByteArray>("file");
    QTest::addColumn<int>("cards");
    QTest::addColumn<int>("problems");
    QTest::newRow("empty") << QByteArray() << 0 << 0;
    QTest::newRow("not a card") << QByteArray("hello\r\nworld\r\n") << 0 << 0;
    // The card is kept although the file stops before END:VCARD, and the missing end is told as a
    // problem.
    QTest::newRow("not ended") << QByteArray("BEGIN:VCARD\r\nVERSION:3.0\r\nFN:Ann Lee\r\n") << 1 << 1;
    // Only the line without a colon is lost; the rest of its card is still read.
    QTest::newRow("line without colon") << QByteArray(
                                               "BEGIN:VCARD\r\nVERSION:3.0\r\nFN:Ann\r\ngarbage\r\nEND:VCARD\r\n")
                                        << 1 << 1;
    // A 2.1 AGENT card inside another is a card of its own, after it, and told.
    QTest::newRow("nested card") << QByteArray("BEGIN:VCARD\r\nVERSION:2.1\r\nN:Lee;Ann\r\nAGENT:\r\nBEGIN:VCARD\r\n"
                                               "N:Agent;Bob\r\nEND:VCARD\r\nTEL:555\r\nEND:VCARD\r\n")
                                 << 2 << 1;
    // A quoted-printable value that ends in a soft line break ends before END:VCARD, which ends the card.
    QTest::newRow("soft line break before END") << QByteArray("BEGIN:VCARD\r\nVERSION:2.1\r\nN:Lee;Ann\r\n"
                                                              "NOTE;ENCODING=QUOTED-PRINTABLE:abc=\r\nEND:VCARD\r\n"
                                                              "BEGIN:VCARD\r\nVERSION:2.1\r\nN:Ames;Bob\r\n"
                                                              "END:VCARD\r\n")
                                                << 2 << 0;
    // A card a program left empty gives nobody.
    QTest::newRow("empty cards") << QByteArray(
                                        "BEGIN:VCARD\r\nVERSION:3.0\r\nEND:VCARD\r\nBEGIN:VCARD\r\nVERSION:4.0\r\n"
                                        "N:;;;;\r\nFN: \r\nREV:20240101T000000Z\r\nEND:VCARD\r\n")
                                 << 0 << 0;
    // \xFC followed by a letter is not valid UTF-8, so the bytes are read as code page 1252, where
    // it is "ü". In C++ a \x escape takes in every hex digit that follows it, so a name with a
    // letter from a to f right after the escape would need the literal split in two.
    QTest::newRow("cp1252 file, BOM-less") << QByteArray("BEGIN:VCARD\r\nVERSION:3.0\r\nN:M\xFCller;J\xFCrgen\r\n"
                                                         "END:VCARD\r\n")
                                           << 1 << 0;
}

// The counts are checked for every row first. QCOMPARE returns on failure, so the indexed access
// further down is reached only when the people are there.
void TestVCardFormat::brokenCards() {
    QFETCH(QByteArray, file);
    QFETCH(int, cards);
    QFETCH(int, problems);
    const VCardFile::Read read = VCardFile::readBytes(file);
    QCOMPARE(int(read.people.size()), cards);
    QCOMPARE(int(read.problems.size()), problems);
    // The tag is a const char*. With a QByteArray on the other side the text is compared, whereas
    // two plain pointers would be compared by address.
    if (QTest::currentDataTag() == QByteArrayLiteral("nested card")) {
        QCOMPARE(read.people[0].text(Col::LAST_NAME), QStringLiteral("Lee"));
        // The TEL stands after the inner card's END, so the reader must return to the outer card
        // and add the number there.
        QCOMPARE(read.people[0].text(Col::PHONE), QStringLiteral("555"));
        // The inner card is complete first, yet it comes second: people follow the order in which
        // their cards begin.
        QCOMPARE(read.people[1].text(Col::LAST_NAME), QStringLiteral("Agent"));
        QCOMPARE(read.problems,
                 QStringList{"line 5: a card begins inside the card of line 1; it is read as a card of its own"});
    }
    if (QTest::currentDataTag() == QByteArrayLiteral("soft line break before END")) {
        // The "=" of the soft line break is not part of the value, and END:VCARD was not joined to
        // it.
        QCOMPARE(read.people[0].text(Col::NOTES), QStringLiteral("abc"));
        QCOMPARE(read.people[1].text(Col::LAST_NAME), QStringLiteral("Ames"));
    }
    if (QTest::currentDataTag() == QByteArrayLiteral("cp1252 file, BOM-less"))
        QCOMPARE(read.people[0].text(Col::LAST_NAME), QString::fromUtf8("Müller"));
}

void TestVCardFormat::writesCards_data() {
    QTest::addColumn<int>("version");
    QTest::addColumn<QString>("expected");
    // The RELATED line shows the fold. "RELATED;TYPE=x-zindo-referred-by:" has 33 characters and
    // the identity 45, 78 together; 75 stay on the first line and the last three, "555", follow on
    // the next after a space.
    QTest::newRow("4.0") << int(VCardMapping::Version::V4)
                         << crlf(
                                "BEGIN:VCARD\nVERSION:4.0\nFN:Dr Ann Lee-Smith PhD\nN:Lee-Smith;Ann;;Dr;PhD\n"
                                "ORG:Smith\\, Jones & Co.\nTITLE:Owner\nADR;TYPE=work:;;1 Main St\\; Suite 5;Austin;TX;"
                                "78701;\nTEL;VALUE=text;TYPE=work,voice:(555) 123-4567\n"
                                "TEL;VALUE=text;TYPE=work,fax:(555) 123-4568\n"
                                "TEL;VALUE=text;TYPE=home,voice:555-9876\nEMAIL:ann@example.com\n"
                                "NOTE:Met at the fair\\nLikes golf \\\\ tennis\n"
                                "UID:urn:uuid:11111111-2222-3333-4444-555555555555\n"
                                "RELATED;TYPE=x-zindo-referred-by:urn:uuid:99999999-2222-3333-4444-555555555\n 555\n"
                                "REV:20261221T093000Z\nEND:VCARD\n");
    // Version 3.0 writes types in capitals, gives EMAIL a type, drops VALUE=text and writes REV
    // with its separators. The referral has a property of its own with 20 characters up to the
    // colon, so with the 45 of the identity it stays at 65 and is not folded.
    QTest::newRow("3.0") << int(VCardMapping::Version::V3)
                         << crlf(
                                "BEGIN:VCARD\nVERSION:3.0\nFN:Dr Ann Lee-Smith PhD\nN:Lee-Smith;Ann;;Dr;PhD\n"
                                "ORG:Smith\\, Jones & Co.\nTITLE:Owner\nADR;TYPE=WORK:;;1 Main St\\; Suite 5;Austin;TX;"
                                "78701;\nTEL;TYPE=WORK,VOICE:(555) 123-4567\nTEL;TYPE=WORK,FAX:(555) 123-4568\n"
                                "TEL;TYPE=HOME,VOICE:555-9876\nEMAIL;TYPE=INTERNET:ann@example.com\n"
                                "NOTE:Met at the fair\\nLikes golf \\\\ tennis\n"
                                "UID:urn:uuid:11111111-2222-3333-4444-555555555555\n"
                                "X-ZINDO-REFERRED-BY:urn:uuid:99999999-2222-3333-4444-555555555555\n"
                                "REV:2026-12-21T09:30:00Z\nEND:VCARD\n");
}

// One person is written in both versions, compared with the exact text and then read back. The
// values include a comma, a semicolon, a backslash and a line break, so that each of the escapes
// is needed.
void TestVCardFormat::writesCards() {
    QFETCH(int, version);
    QFETCH(QString, expected);
    PersonRecord p;
    p[Col::PREFIX] = "Dr";
    p[Col::FIRST_NAME] = "Ann";
    p[Col::LAST_NAME] = "Lee-Smith";
    p[Col::SUFFIX] = "PhD";
    p[Col::COMPANY] = "Smith, Jones & Co.";
    p[Col::TITLE] = "Owner";
    p[Col::ADDR] = "1 Main St; Suite 5";
    p[Col::CITY] = "Austin";
    p[Col::STATE] = "TX";
    p[Col::ZIP] = "78701";
    p[Col::PHONE] = "(555) 123-4567";
    p[Col::FAX_PHONE] = "(555) 123-4568";
    p[Col::HOME_PHONE] = "555-9876";
    p[Col::E_MAIL] = "ann@example.com";
    // The CR LF goes out as a single \n escape and has to come back as CR LF for the comparison of
    // fields below to hold.
    p[Col::NOTES] = "Met at the fair\r\nLikes golf \\ tennis";
    VCardWriter out;
    // The braces hold the person's identity, the referrer's identity and the time for REV. The
    // time is given in UTC, so the expected text does not depend on the time zone of the machine.
    VCardMapping::write(out, p,
                        {"urn:uuid:11111111-2222-3333-4444-555555555555",
                         "urn:uuid:99999999-2222-3333-4444-555555555555",
                         QDateTime(QDate(2026, 12, 21), QTime(9, 30), Qt::UTC)},
                        VCardMapping::Version(version));
    // Compares the whole output, so the order of the properties, the line ends and the folds are
    // all fixed by this one check. A change in the writer that moves a line needs the expected
    // texts changed with it.
    QCOMPARE(QString::fromUtf8(out.bytes()), expected);

    // And back, field by field.
    const VCardFile::Read read = VCardFile::readBytes(out.bytes());
    QCOMPARE(read.people.size(), size_t(1));
    // Walks the columns from PREFIX to NOTES by number and skips those that hold no text. A text
    // column added between the two is covered without a change here.
    for (int c = int(Col::PREFIX); c <= int(Col::NOTES); ++c)
        if (columnInfo(Col(c)).text)
            QCOMPARE(read.people[0].text(Col(c)), p.text(Col(c)));
    // Nothing the program writes itself may come back as a line in Notes, or the notes would grow
    // with each export and import.
    QCOMPARE(read.people[0].valuesToNotes, 0);
    QCOMPARE(read.people[0].referrerUid, QStringLiteral("urn:uuid:99999999-2222-3333-4444-555555555555"));
}

void TestVCardFormat::foldsLongLinesAndReadsThemBack() {
    PersonRecord p;
    p[Col::LAST_NAME] = "Lee";
    // Two-byte and four-byte characters where the fold falls: a line is never cut inside one.
    const QString note =
        QString::fromUtf8("é").repeated(70) + QString::fromUtf8("😀").repeated(30) + QStringLiteral(" end");
    // The note has 70 * 2 + 30 * 4 + 4 = 264 bytes, so it needs several lines. On a line of
    // four-byte characters only, the leading space and 18 of them make 73 bytes; a nineteenth
    // would make 77, so the line has to end short of the limit.
    p[Col::NOTES] = note;
    VCardWriter out;
    VCardMapping::write(out, p, {"urn:uuid:x", {}, {}}, VCardMapping::Version::V4);
    // Splitting at \n leaves the CR on each line, and an empty last element after the final line
    // end, which passes both checks.
    for (const QByteArray& line : out.bytes().split('\n')) {
        QVERIFY2(line.size() <= 76, line.constData());     // 75 and the CR
        // Decoding replaces a broken sequence with a replacement character, so a line that starts
        // or ends inside a character does not come back as the same bytes.
        QVERIFY(QString::fromUtf8(line).toUtf8() == line); // whole characters only
    }
    const VCardFile::Read read = VCardFile::readBytes(out.bytes());
    QCOMPARE(read.people.size(), size_t(1));
    QCOMPARE(read.people[0].text(Col::NOTES), note);
}

// An identity another program put in the file with line breaks in it is written as one line all the same.
void TestVCardFormat::valuesNeverEndTheirLine() {
    PersonRecord p;
    p[Col::FIRST_NAME] = "Ann";
    p[Col::LAST_NAME] = "Lee";
    VCardWriter out;
    // The identity holds the three kinds of line break, CR LF, LF and CR, each followed by text
    // that would count as a property or the end of the card if it began a line.
    VCardMapping::write(out, p,
                        {QStringLiteral("u\r\nEND:VCARD\r\nBEGIN:VCARD\nFN:Injected\rN:Injected;;;;"),
                         QStringLiteral("r\nEND:VCARD"), QDateTime(QDate(2026, 12, 21), QTime(9, 30), Qt::UTC)},
                        VCardMapping::Version::V4);
    const QList<QByteArray> lines = out.bytes().split('\n');
    // The elements are compared whole, so the END:VCARD inside the UID line does not count; only
    // the card's real end does.
    QCOMPARE(lines.count("END:VCARD\r"), 1);
    // Each break becomes one \n escape, CR LF included, and the semicolons stay as they are in a
    // UID. The line has 58 characters before its CR, so it is not folded and can be looked up in
    // one piece.
    QVERIFY(lines.contains("UID:u\\nEND:VCARD\\nBEGIN:VCARD\\nFN:Injected\\nN:Injected;;;;\r"));
    const VCardFile::Read read = VCardFile::readBytes(out.bytes());
    QCOMPARE(read.people.size(), size_t(1));
    QCOMPARE(read.people[0].text(Col::LAST_NAME), QStringLiteral("Lee"));
}

void TestVCardFormat::piecesReadAsTheWhole_data() {
    QTest::addColumn<QByteArray>("file");
    QTest::addColumn<bool>("nested"); // a card inside another, where a cut may fall
    QByteArray cards;
    // The number in each name makes the cards differ, so pieces put together in the wrong order
    // would show. The note is folded with two spaces, of which the second belongs to the value.
    for (int i = 0; i < 6; ++i)
        cards += "BEGIN:VCARD\r\nVERSION:3.0\r\nN:Lee;Ann " + QByteArray::number(i) +
                 "\r\nitem1.TEL;type=WORK:555\r\nNOTE:a long\r\n  line\r\nEND:VCARD\r\n";
    // The second column tells whether some cut is expected to fall inside a card. Here the cards
    // simply follow one another, so each cut has to land between two of them.
    QTest::newRow("cards") << cards << false;
    // UTF-8 at the start, code page 1252 at the end: the whole file is read as code page 1252.
    QTest::newRow("a mark, a broken line, code page 1252 at the end")
        << "\xEF\xBB\xBF" + cards + "BEGIN:VCARD\r\nVERSION:2.1\r\nN:Ren\xC3\xA9\r\ngarbage\r\nEND:VCARD\r\n" + cards +
               "BEGIN:VCARD\nVERSION:2.1\nN:M\xFCller\nEND:VCARD\n"
        << false;
    // LF, CR and CR LF are mixed in one file, so the search for a place to cut must know all
    // three. The last card is not ended: that is a problem to be told, but no cut inside a card.
    QTest::newRow("other line ends, a card not ended")
        << "BEGIN:VCARD\nN:A\nEND:VCARD\n\nBEGIN:VCARD\rN:B\rEND:VCARD\rBEGIN:VCARD\nN:C\nEND:VCARD\n" + cards +
               "BEGIN:VCARD\r\nN:D\r\n"
        << false;
    // A quoted-printable value that goes on over the next line stops at END:VCARD: the card ends there, and what
    // follows is a card of its own.
    QTest::newRow("a value running on to END:VCARD")
        << "BEGIN:VCARD\r\nVERSION:2.1\r\nNOTE:" + QByteArray(600, 'x') +
               "\r\nNOTE;ENCODING=QUOTED-PRINTABLE:x=\r\nEND:"
               "VCARD\r\nBEGIN:VCARD\r\nN:E\r\nEND:VCARD\r\nEND:VCARD\r\n" +
               cards
        << false;
    // The long NOTE stretches the outer card so that a cut can fall within it, and the inner BEGIN
    // lines look like the start of a card of their own. Here a piece has to report that it ended
    // inside a card.
    QTest::newRow("two cards nested in one")
        << "BEGIN:VCARD\r\nVERSION:2.1\r\nN:Lee;Ann\r\nNOTE:" + QByteArray(600, 'x') +
               "\r\nAGENT:\r\nBEGIN:VCARD\r\nN:Agent;Bob\r\nEND:VCARD\r\nBEGIN:VCARD\r\nN:Agent;Cy\r\nEND:VCARD\r\n"
               "END:VCARD\r\n" +
               cards
        << true;
}

// The pieces of a file read one after another give what the whole gives; where a cut falls inside a card, the
// piece before it says so.
void TestVCardFormat::piecesReadAsTheWhole() {
    QFETCH(QByteArray, file);
    QFETCH(bool, nested);
    // Reading the file in one go is the measure; the pieces are compared with it, not with a text
    // written down here.
    const VCardReader::Result whole = VCardReader::read(file);
    size_t most = 0;
    bool cutInCard = false;
    for (int count = 1; count <= 6; ++count) {
        const std::vector<VCardReader::Piece> pieces = VCardReader::pieces(file, count);
        // The count is an upper limit: fewer pieces may come back, but at least one.
        QVERIFY(pieces.size() >= 1 && pieces.size() <= size_t(count));
        most = std::max(most, pieces.size());
        QStringList cards, problems;
        bool inCard = false;
        for (size_t k = 0; k < pieces.size(); ++k) {
            // Each piece is read by itself, so it must bring along what depends on the rest of the
            // file: the number of its first line and the encoding. In the row that ends in code
            // page 1252, the first piece cannot find that out from its own bytes.
            const VCardReader::Result r = VCardReader::read(pieces[k]);
            cards << dump(r.cards);
            problems << r.problems;
            // The last piece is left out, since a file may itself end inside a card; only a piece
            // with another after it was cut there.
            inCard = inCard || (r.inCard && k + 1 < pieces.size());
        }
        // Noted before the loop moves on, as the cards of such a division are not compared at all.
        cutInCard = cutInCard || inCard;
        if (inCard)
            continue; // read whole instead
        // Both lists were joined in the order of the pieces, so this checks the order as well as
        // the content.
        QCOMPARE(cards, dump(whole.cards));
        QCOMPARE(problems, whole.problems);
    }
    // At least one count must have given three pieces or more; otherwise a splitter that returned
    // the file uncut would pass.
    QVERIFY(most > 2);
    // Works both ways: the nested file must have been reported as cut inside a card at least once,
    // and the others not for any count.
    QCOMPARE(cutInCard, nested);
}

// Starts the tests with a QCoreApplication only, so they need no display.
QTEST_GUILESS_MAIN(TestVCardFormat)
#include "tst_vcard_format.moc"
