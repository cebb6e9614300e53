// SPDX-License-Identifier: GPL-3.0-or-later
// The edge cases: what a reader of the file gets wrong first, each a record of its own.
#include "people_file/edge_cases.h"

#include <QStringList>

namespace PeopleFile {
namespace {

const QString kCrLf = QStringLiteral("\r\n");

QString u8(const char* text) {
    return QString::fromUtf8(text);
}

// text repeated and cut to exactly n characters, the last one not a blank.
QString exactly(const QString& text, int n) {
    QString s = text.repeated(n / int(text.size()) + 1).left(n);
    if (s.endsWith(QLatin1Char(' ')))
        s[s.size() - 1] = QLatin1Char('x');
    return s;
}

// A value of the field's limit, or one character over it.
QString limitValue(Field field, bool over) {
    const int n = kLimits[field] + (over ? 1 : 0);
    switch (field) {
    case PRE:
        return over ? u8("The Rev. Dr") : u8("Rev. Prof.");
    case SUF:
        return over ? u8("CPA CFP PhD") : u8("CPA CFP MD");
    case ST:
        return over ? u8("NYC") : u8("NY");
    case ZIP:
        return over ? u8("12345-67890") : u8("12345-6789");
    case PH:
        return over ? u8("(212) 555-1234 x12345") : u8("(212) 555-1234 x1234");
    case FAX:
        return over ? u8("(212) 555-9876 x54321") : u8("(212) 555-9876 x4321");
    case HM:
        return over ? u8("(718) 555-0101 x00001") : u8("(718) 555-0101 x0001");
    case EMAIL: {
        const QString domain = QStringLiteral("@example.com");
        return exactly(u8("jean.francois.smithson"), n - int(domain.size())) + domain;
    }
    case FNAME:
        return exactly(u8("Marie-Thérèse "), n);
    case LNAME:
        return exactly(u8("Castañeda-Smithson "), n);
    case ORG:
        return exactly(u8("Société Générale de Smithfield & Fils "), n);
    case ADR:
        return exactly(u8("12345 Avenue des Érables Nord Bâtiment "), n);
    case CTY:
        return exactly(u8("Saint-Rémi-de-Tingwick "), n);
    case TITLE:
        return exactly(u8("Senior Vice President Régional Operations "), n);
    case NOTE:
        return exactly(u8("Long note with an é and plain words to fill the column. "), n);
    }
    return QString();
}

std::vector<EdgeCase> makeCases(Encoding encoding) {
    std::vector<EdgeCase> cases = {
        {"empty-all", false, {}},
        {"comma-org", true, {{ORG, u8("Smith, Jones, Brown & Associates, LLP")}}},
        {"comma-name", true, {{LNAME, u8("Smith, Jr.")}, {FNAME, u8("Robert")}}},
        {"comma-addr-city",
         true,
         {{ADR, u8("100 Main St., Suite 5, Bldg. C")}, {CTY, u8("Washington, D.C.")}, {ST, u8("DC")}}},
        {"comma-only", true, {{TITLE, u8(",")}, {NOTE, u8(",,,,")}, {SUF, u8(",Jr,")}}},
        {"comma-notes", true, {{NOTE, u8(",starts with a comma, has ,, two, and ends with one,")}}},
        {"notes-multi-crlf",
         true,
         {{NOTE, u8("Line one") + kCrLf + u8("Line two") + kCrLf + kCrLf + u8("Line four after a blank line") + kCrLf +
                     u8("Line five")}}},
        {"notes-start-break", true, {{NOTE, kCrLf + u8("Starts with a line break.")}}},
        {"notes-end-break", true, {{NOTE, u8("Ends with a line break.") + kCrLf}}},
        {"notes-only-breaks", true, {{NOTE, kCrLf.repeated(3)}}},
        {"notes-lf-only", true, {{NOTE, u8("Unix\nstyle\nline breaks")}}},
        {"notes-cr-only", true, {{NOTE, u8("Old\rstyle\rline breaks")}}},
        {"notes-at-limit-breaks", true, {{NOTE, QStringList(4, QString(98, QLatin1Char('x'))).join(kCrLf) + "xx"}}},
        {"addr-break", true, {{ADR, u8("100 Main St") + kCrLf + u8("Suite 5")}}},
        {"notes-csv-lookalike", true, {{NOTE, u8("Mr,John,Smith") + kCrLf + u8("PRE,FNAME,LNAME")}}},
        {"blanks-around",
         true,
         {{FNAME, u8("  John")},
          {LNAME, u8("Smith  ")},
          {ORG, u8("  Acme Hardware  ")},
          {CTY, u8(" Boston ")},
          {ST, u8("MA")},
          {NOTE, u8("  padded note  ")}}},
        {"blank-only", true, {{FNAME, u8(" ")}, {LNAME, u8("   ")}, {NOTE, u8("  ")}, {PH, u8(" ")}}},
        {"tab-nbsp", true, {{FNAME, u8("\tAnna")}, {LNAME, u8("Smith\u00a0")}, {NOTE, u8("Tab\tinside")}}},
        {"quote-mid",
         true,
         {{FNAME, u8("Ann \"Nan\" Marie")},
          {ORG, u8("The \"Green\" Grocer")},
          {NOTE, u8("Goes by \"Bud\" at the lodge.")}}},
        {"quote-start-end",
         true,
         {{LNAME, u8("\"Smitty\" Smith")}, {TITLE, u8("12\" Pipe Fitter\"")}, {NOTE, u8("Ask for \"Red\"")}}},
        {"quote-only", true, {{SUF, u8("\"")}}},
        {"quote-pair", true, {{ORG, u8("Say \"\"Cheese\"\" Photo")}, {NOTE, u8("a\"\"b")}}},
        {"quote-comma", true, {{ORG, u8("Acme \"West\", Inc.")}, {NOTE, u8("He said \"no\", then \"yes\".")}}},
        {"quote-break", true, {{NOTE, u8("He said \"ok\"") + kCrLf + u8("then hung up.")}}},
        {"cp1252-only",
         true,
         {{FNAME, u8("Šárka")},
          {LNAME, u8("Žižková")},
          {ORG, u8("O’Brien & Sons – Œuvres")},
          {CTY, u8("L’Haÿ-les-Roses")},
          {NOTE, u8("“Quoted” — €5 – see Ÿ")}}},
        {"numeric-looking",
         true,
         {{FNAME, u8("1e3")}, {LNAME, u8("0012")}, {ZIP, u8("00501")}, {PH, u8("5551234")}, {ST, u8("01")}}},
        {"sql-like-meta",
         true,
         {{LNAME, u8("O'Brien")},
          {ORG, u8("100% Pure_Honey")},
          {ADR, u8("C:\\Temp\\x")},
          {NOTE, u8("Robert'); DROP TABLE Data;-- 50% off_")}}},
        {"notes-only", false, {{NOTE, u8("Nobody knows who this is.")}}},
        {"empty-all-2", false, {}},
        {"empty-all-3", false, {}},
    };
    {
        QStringList lines;
        for (int i = 1; i <= 30; ++i)
            lines << QStringLiteral("Line %1").arg(i, 2, 10, QLatin1Char('0'));
        cases.insert(cases.begin() + 12, {"notes-many-lines", true, {{NOTE, lines.join(kCrLf) + u8("!!!!!!")}}});
    }
    if (encoding == Encoding::Utf8) {
        cases.push_back({"beyond-cp1252",
                         true,
                         {{FNAME, u8("Łukasz")},
                          {LNAME, u8("Wałęsa-Đorđević")},
                          {ORG, u8("Ελληνικά Τρόφιμα ΑΕ")},
                          {CTY, u8("Москва")},
                          {TITLE, u8("東京支店長")},
                          {NOTE, u8("Sent a card 😀 and ✓ the order; ő ű ğ ş.")}}});
        cases.push_back({"lname-at-limit-cyrillic", true, {{LNAME, exactly(u8("Достоевская-Толстая "), 25)}}});
        cases.push_back({"lname-over-limit-cyrillic", true, {{LNAME, exactly(u8("Достоевская-Толстая "), 26)}}});
    }
    for (int f = 0; f < kFields; ++f) {
        const QString field = QString::fromLatin1(kFieldNames[size_t(f)]).toLower();
        for (bool over : {false, true})
            cases.push_back(
                {field + (over ? u8("-over-limit") : u8("-at-limit")), true, {{Field(f), limitValue(Field(f), over)}}});
    }
    cases.push_back({"empty-all-last", false, {}});
    return cases;
}

} // namespace

const std::vector<EdgeCase>& edgeCases(Encoding encoding) {
    static const std::vector<EdgeCase> cp1252 = makeCases(Encoding::Cp1252);
    static const std::vector<EdgeCase> utf8 = makeCases(Encoding::Utf8);
    return encoding == Encoding::Utf8 ? utf8 : cp1252;
}

} // namespace PeopleFile
