// SPDX-License-Identifier: GPL-3.0-or-later
// Ordinary people: Zipf-like surnames (Smith about 1.5 %), US and Canadian cities with their states, area codes
// and postal codes, the 555 exchange, example domains, and notes of one to a dozen sentences, some on lines of
// their own.
#include "people_file/ordinary_people.h"

#include <algorithm>

namespace PeopleFile {
namespace {

// The words of a list split by blanks and line breaks.
QStringList words(const char* utf8) {
    // simplified() first turns each run of blanks and line breaks into one blank, so the raw
    // string lists can be wrapped and indented freely. An entry made here cannot hold a blank
    // itself; lists that need one go through parts().
    return QString::fromUtf8(utf8).simplified().split(QLatin1Char(' '), Qt::SkipEmptyParts);
}
// Splits at bars and keeps blanks and empty entries. orgKind relies on that: its list starts with
// a bar, so its first entry, 30 of the 94 weight units, is empty and organization() then adds no
// company form.
QStringList parts(const char* utf8) {
    return QString::fromUtf8(utf8).split(QLatin1Char('|'));
}

// Picks with the given weights.
class Weighted {
public:
    // Stores running sums: weights 1, 2, 1 become 1, 3, 4, so they need not add up to 1 or 100.
    // Items and weights belong together by position, so a list and its weights have to be edited
    // as a pair.
    Weighted(QStringList items, const std::vector<double>& weights) : m_items(std::move(items)) {
        double sum = 0;
        for (double w : weights)
            m_cumulative.push_back(sum += w);
    }
    // Zipf-Mandelbrot weights 1/(rank + q): a heavy head and a long flat tail.
    static Weighted zipf(QStringList items, double q) {
        // With q = 3 the first weights are 1/4, 1/5 and 1/6; a larger q flattens the head. The
        // order of a list therefore sets how often its entries turn up, and moving a name changes
        // its share.
        std::vector<double> weights;
        for (qsizetype r = 1; r <= items.size(); ++r)
            weights.push_back(1.0 / (double(r) + q));
        return Weighted(std::move(items), weights);
    }
    const QString& pick(Rng& rng) const {
        // Scales a draw to the total and takes the first running sum above it. With sums 1, 3, 4
        // and a draw of 0.5, at is 2 and the index is 1, the item of weight 2. back() needs at
        // least one weight.
        const double at = rng.u() * m_cumulative.back();
        const auto i = std::upper_bound(m_cumulative.begin(), m_cumulative.end(), at) - m_cumulative.begin();
        // upper_bound gives the end, one past the last item, when at reaches the total; the clamp
        // then falls back to the last item.
        return m_items[std::min<qsizetype>(i, m_items.size() - 1)];
    }

private:
    QStringList m_items;
    std::vector<double> m_cumulative;
};

// One row of the table in Words(). postalStart is text, so "021" keeps its zero, and its first
// character tells postalCode() which country's format to use.
struct City {
    QString name, state;
    QStringList areaCodes;
    QString postalStart; // three digits of a ZIP, or the three characters of a Canadian postal code
};

// The lists behind the names, addresses and notes. The members are set in order of declaration;
// the constructor body then fills cities, allAreaCodes and cityPick, which cannot be picked from
// before that.
struct Words {
    Weighted commonSurnames = Weighted::zipf(words(R"(Smith Johnson Williams Brown Jones Garcia Miller Davis
        Rodriguez Martinez Hernandez Lopez Gonzalez Wilson Anderson Thomas Taylor Moore Jackson Martin Lee Perez
        Thompson White Harris Sanchez Clark Ramirez Lewis Robinson Walker Young Allen King Wright Scott Torres
        Nguyen Hill Flores Green Adams Nelson Baker Hall Rivera Campbell Mitchell Carter Roberts Gomez Phillips
        Evans Turner Diaz Parker Cruz Edwards Collins Reyes Stewart Morris Morales Murphy Cook Rogers Gutierrez
        Ortiz Morgan Cooper Peterson Bailey Reed Kelly Howard Ramos Kim Cox Ward Richardson Watson Brooks Chavez
        Wood James Bennett Gray Mendoza Ruiz Hughes Price Alvarez Castillo Sanders Patel Myers Long Ross Foster
        Jimenez Powell Jenkins Perry Russell Sullivan Bell Coleman Butler Henderson Barnes Fisher Vasquez Simmons
        Romero Jordan Patterson Alexander Hamilton Graham Reynolds Griffin Wallace Moreno West Cole Hayes Bryant
        Herrera Gibson Ellis Tran Medina Stevens Murray Ford Castro Marshall Owens Harrison Fernandez McDonald
        Woods Washington Kennedy Wells Vargas Henry Chen Freeman Webb Tucker Burns Crawford Olson Simpson Porter
        Hunter Gordon Mendez Silva Shaw Snyder Mason Dixon Munoz Hunt Hicks Holmes Palmer Wagner Black Robertson
        Boyd Rose Stone Fox Warren Mills Meyer Rice Schmidt Garza Daniels Ferguson Nichols Stephens Soto Weaver
        Ryan Gardner Payne Grant Dunn Spencer Hawkins Arnold Pierce Hansen Peters Santos Hart Bradley Knight
        Elliott Cunningham Duncan Armstrong Hudson Carroll Lane Riley Andrews Ray Berry Perkins Hoffman Johnston
        Matthews Pena Richards Willis Carpenter Lawrence Sandoval O'Brien O'Connor)"),
                                             3);
    QStringList rareSurnames = words("Müller Schröder Öberg Björk Lefèvre Côté Gagné Bélanger Dubé Ibáñez Núñez "
                                     "Brontë Fåhraeus Strauß Goldsmith Smithson Smithers Arrowsmith Nesmith Smyth");
    // Each head can join each end, 37 times 22 or 814 pairs, such as Ash and ford for Ashford.
    // Heads carry the capital letter and ends are lower case, so surname() just puts them
    // together.
    QStringList tailHeads = words("Ash Brad Carl Dal Ell Fair Gar Hal Kend Lind Mar Nor Pem Rad Stan Thorn Wal Whit "
                                  "Win Hol Ren Bur Cal Dun Ed Har Kir Lang Mer Ox Pres Ral Sel Tal Wes Bran Crom");
    QStringList tailEnds =
        words("ford ley ton wood field by ham well worth son man berg stein ner er sky ski ich ov ez ard ing");
    Weighted maleFirst = Weighted::zipf(words(R"(James John Robert Michael William David Richard Joseph Thomas
        Charles Christopher Daniel Matthew Anthony Mark Donald Steven Paul Andrew Joshua Kenneth Kevin Brian George
        Timothy Ronald Edward Jason Jeffrey Ryan Jacob Gary Nicholas Eric Jonathan Stephen Larry Justin Scott
        Brandon Benjamin Samuel Gregory Alexander Frank Patrick Raymond Jack Dennis Jerry Tyler Aaron Jose Adam
        Nathan Henry Douglas Zachary Peter Kyle Walter Ethan Jeremy Harold Keith Christian Roger Noah Gerald Carl
        Terry Sean Austin Arthur Lawrence Jesse Dylan Bryan Joe Jordan Billy Bruce Albert Willie Gabriel Logan
        Alan Juan Wayne Roy Ralph Randy Eugene Vincent Russell Louis Bobby Philip Johnny Andre Rene Ramon Joel
        Jurgen Bjorn Soren)"),
                                        5);
    Weighted femaleFirst = Weighted::zipf(words(R"(Mary Patricia Jennifer Linda Elizabeth Barbara Susan Jessica
        Sarah Karen Lisa Nancy Betty Margaret Sandra Ashley Kimberly Emily Donna Michelle Carol Amanda Dorothy
        Melissa Deborah Stephanie Rebecca Sharon Laura Cynthia Kathleen Amy Angela Shirley Anna Brenda Pamela Emma
        Nicole Helen Samantha Katherine Christine Debra Rachel Carolyn Janet Catherine Maria Heather Diane Ruth
        Julie Olivia Joyce Virginia Victoria Kelly Lauren Christina Joan Evelyn Judith Megan Andrea Cheryl Hannah
        Jacqueline Martha Gloria Teresa Ann Sara Madison Frances Kathryn Janice Jean Abigail Alice Judy Sophia
        Grace Denise Amber Doris Marilyn Danielle Beverly Isabella Theresa Diana Natalie Brittany Charlotte Marie
        Kayla Alexis Lori Renee Zoe Chloe Ines Monica Noemi Helene)"),
                                          5);
    // Spellings with Latin-1 letters, used for about a third of these names.
    QStringList plain = words("Garcia Rodriguez Martinez Hernandez Lopez Gonzalez Perez Sanchez Ramirez Gomez Diaz "
                              "Gutierrez Munoz Jimenez Fernandez Pena Vasquez Mendez Alvarez Jose Andre Rene Renee "
                              "Zoe Chloe Ines Monica Ramon Joel Noemi Helene Jurgen Bjorn Soren");
    // Runs parallel to plain: maybeAccented() takes the entry at the same index, so a name added
    // to one list needs its partner at the same place in the other. The two may differ by more
    // than accents: Noemi becomes Noémie.
    QStringList accented = words("García Rodríguez Martínez Hernández López González Pérez Sánchez Ramírez Gómez "
                                 "Díaz Gutiérrez Muñoz Jiménez Fernández Peña Vásquez Méndez Álvarez José André "
                                 "René Renée Zoë Chloé Inés Mónica Ramón Joël Noémie Hélène Jürgen Björn Søren");
    Weighted malePrefix{words("Mr Mr. Dr Dr. Rev Prof Hon"), {60, 12, 8, 3, 1, 1, 0.5}};
    Weighted femalePrefix{words("Ms Ms. Mrs Mrs. Miss Dr Dr. Prof Rev"), {35, 8, 20, 5, 3, 6, 2, 1, 0.5}};
    Weighted maleSuffix{words("Jr Jr. Sr II III IV CPA MD PhD Esq DDS CFP DVM"),
                        {20, 8, 6, 4, 5, 1, 10, 10, 6, 5, 3, 2, 1}};
    Weighted femaleSuffix{words("CPA MD PhD Esq DDS RN CFP DVM"), {10, 10, 6, 5, 3, 4, 2, 1}};
    QStringList orgWords = words("Pacific Atlantic Summit Blue Ridge Golden Evergreen Liberty Pioneer Heritage "
                                 "Keystone Northern Southern Coastal Valley Lakeside Riverside Cedar Oak Granite "
                                 "Silver Eagle Falcon Sterling Premier United Allied Central Metro Capitol Frontier "
                                 "Harbor Prairie Sunrise Redwood");
    QStringList orgNouns = words("Dental Hardware Insurance Realty Plumbing Electric Printing Graphics Consulting "
                                 "Accounting Landscaping Roofing Auto Motors Travel Foods Bakery Pharmacy Optical "
                                 "Veterinary Legal Medical Software Systems Data Logistics Freight Builders Design "
                                 "Marketing Financial Capital Investments Supply Tool Machine Paper Office Florist "
                                 "Catering Cleaning Security");
    Weighted orgKind{parts("|Inc|Inc.|LLC|Corp|Co.|Group|Associates|Services|Partners|Company|Ltd"),
                     {30, 12, 8, 10, 5, 4, 6, 5, 6, 3, 3, 2}};
    QStringList orgEnds = parts("& Sons|Associates|Agency|Brothers|& Co.|Law Office");
    Weighted titles = Weighted::zipf(
        parts("President|Vice President|Owner|Manager|Sales Manager|Account Executive|Accountant|Attorney|Partner|"
              "Office Manager|Director|Director of Marketing|VP Sales|Chief Financial Officer|Controller|"
              "Administrative Assistant|Executive Assistant|Engineer|Senior Engineer|Purchasing Agent|Buyer|"
              "Consultant|Sales Representative|Broker|Agent|Receptionist|Secretary|Treasurer|General Manager|"
              "Operations Manager|Project Manager|Physician|Dentist|Pharmacist|Professor|Teacher|Principal|Pastor|"
              "Editor|Architect|Technician|Customer Service|Bookkeeper|Regional Sales Director|Founder & CEO|"
              "Marketing Coordinator"),
        4);
    QStringList streets = words("Main Oak Maple Cedar Pine Elm Washington Lake Hill Park Walnut Church Highland "
                                "Center Sunset Jefferson Lincoln Madison Franklin Chestnut Spring Ridge River Mill "
                                "Meadow Forest Willow Jackson Market Broad Union Water Front Prospect Liberty Cherry "
                                "Dogwood Hickory Poplar Valley Orchard Rosewood Fairview Grove Academy Bridge Canal");
    Weighted streetKinds{words("St St. Ave Ave. Rd Rd. Blvd Dr Ln Ct Way Pl Pkwy Street Avenue Road Drive Lane"),
                         {20, 6, 14, 4, 10, 3, 5, 8, 6, 4, 3, 2, 2, 5, 4, 3, 3, 2}};
    QStringList events = parts("trade show|chamber mixer|conference|golf outing|open house|board meeting|"
                               "church picnic|seminar|convention|fundraiser|class reunion|county fair");
    QStringList months = words("January February March April May June July August September October November "
                               "December");
    QStringList topics = parts("the renewal|invoice 4471|the estimate|new catalog|lease terms|the Henderson job|"
                               "delivery date|spring order|tax forms|the warranty claim|price list|the contract");
    QStringList items = parts("office furniture|a new roof|printer toner|fleet insurance|landscaping|a 401(k) plan|"
                              "signage|the kitchen remodel|two laptops|carpet");
    QStringList nicknames = words("Bud Skip Red Sonny Buzz Kit Bobbie Tex Doc Chip");
    QStringList habits = parts("Christmas card list.|Prefers e-mail.|Do not call before 9 am.|Sent catalog.|"
                               "Moved, new address above.|Very slow to pay.|Good customer since 1994.|"
                               "Speaks Spanish.");
    QStringList latin1Notes = parts("Loves the café on Main.|Señor Ruiz's nephew.|Résumé on file.|"
                                    "Sends crème brûlée each May.");
    // Sentences with letters only code page 1252 has (its bytes 0x80 to 0x9F).
    QStringList cp1252Notes = parts("Quote: €%1,00 – approved.|Follow-up … pending.|She’s the “go-to” person for "
                                    "%2.|Price list ’%3 – see file.|Tickets ~ €%1.");
    std::vector<City> cities;
    Weighted cityPick{{}, {}};
    QStringList allAreaCodes;

    Words() {
        // name, state, area codes, postal start, weight
        const char* table[][5] = {
            {"New York", "NY", "212 646 917", "100", "40"},
            {"Brooklyn", "NY", "718 347", "112", "12"},
            {"Buffalo", "NY", "716", "142", "4"},
            {"Smithtown", "NY", "631", "117", "1"},
            {"Los Angeles", "CA", "213 310 323", "900", "30"},
            {"San José", "CA", "408 669", "951", "6"},
            {"San Jose", "CA", "408", "951", "6"},
            {"San Francisco", "CA", "415 628", "941", "10"},
            {"San Diego", "CA", "619 858", "921", "10"},
            {"La Cañada Flintridge", "CA", "818", "910", "1"},
            {"Sacramento", "CA", "916", "958", "4"},
            {"Chicago", "IL", "312 773", "606", "22"},
            {"Springfield", "IL", "217", "627", "3"},
            {"Houston", "TX", "713 281 832", "770", "18"},
            {"Dallas", "TX", "214 972", "752", "12"},
            {"Austin", "TX", "512 737", "787", "9"},
            {"San Antonio", "TX", "210", "782", "10"},
            {"Smithville", "TX", "512", "789", "1"},
            {"Phoenix", "AZ", "602 480", "850", "12"},
            {"Tucson", "AZ", "520", "857", "5"},
            {"Philadelphia", "PA", "215 267", "191", "14"},
            {"Pittsburgh", "PA", "412", "152", "6"},
            {"Boston", "MA", "617 857", "021", "10"},
            {"Worcester", "MA", "508", "016", "3"},
            {"Seattle", "WA", "206", "981", "10"},
            {"Portland", "OR", "503 971", "972", "7"},
            {"Denver", "CO", "303 720", "802", "9"},
            {"Cañon City", "CO", "719", "812", "1"},
            {"Albuquerque", "NM", "505", "871", "5"},
            {"Española", "NM", "505", "875", "1"},
            {"Santa Fe", "NM", "505", "875", "2"},
            {"Miami", "FL", "305 786", "331", "10"},
            {"Orlando", "FL", "407", "328", "6"},
            {"Tampa", "FL", "813", "336", "6"},
            {"Atlanta", "GA", "404 678 770", "303", "10"},
            {"Charlotte", "NC", "704 980", "282", "7"},
            {"Raleigh", "NC", "919", "276", "5"},
            {"Smithfield", "NC", "919", "275", "1"},
            {"Nashville", "TN", "615", "372", "6"},
            {"Memphis", "TN", "901", "381", "5"},
            {"Detroit", "MI", "313", "482", "7"},
            {"Minneapolis", "MN", "612", "554", "6"},
            {"St. Paul", "MN", "651", "551", "3"},
            {"Milwaukee", "WI", "414", "532", "5"},
            {"Columbus", "OH", "614", "432", "7"},
            {"Cleveland", "OH", "216", "441", "5"},
            {"Indianapolis", "IN", "317", "462", "7"},
            {"St. Louis", "MO", "314", "631", "5"},
            {"Kansas City", "MO", "816", "641", "5"},
            {"Omaha", "NE", "402", "681", "4"},
            {"Louisville", "KY", "502", "402", "5"},
            {"New Orleans", "LA", "504", "701", "4"},
            {"Salt Lake City", "UT", "801 385", "841", "4"},
            {"Las Vegas", "NV", "702", "891", "6"},
            {"Boise", "ID", "208", "837", "3"},
            {"Coeur d'Alene", "ID", "208", "838", "1"},
            {"Anchorage", "AK", "907", "995", "2"},
            {"Honolulu", "HI", "808", "968", "3"},
            {"Baltimore", "MD", "410 443", "212", "6"},
            {"Washington", "DC", "202", "200", "7"},
            {"Richmond", "VA", "804", "232", "4"},
            {"Hartford", "CT", "860", "061", "3"},
            {"Providence", "RI", "401", "029", "3"},
            {"Manchester", "NH", "603", "031", "2"},
            {"Newark", "NJ", "973 862", "071", "4"},
            {"Wilmington", "DE", "302", "198", "2"},
            {"Birmingham", "AL", "205", "352", "3"},
            {"Oklahoma City", "OK", "405", "731", "4"},
            {"Wichita", "KS", "316", "672", "3"},
            {"Des Moines", "IA", "515", "503", "3"},
            {"Fargo", "ND", "701", "581", "1"},
            {"Cheyenne", "WY", "307", "820", "1"},
            {"Montréal", "QC", "514 438", "H2X", "4"},
            {"Québec", "QC", "418", "G1R", "2"},
            {"Trois-Rivières", "QC", "819", "G9A", "1"},
            {"Lévis", "QC", "418", "G6V", "1"},
            {"Toronto", "ON", "416 647", "M5V", "5"},
            {"Vancouver", "BC", "604 778", "V6B", "3"},
        };
        QStringList names;
        std::vector<double> weights;
        for (const auto& row : table) {
            cities.push_back(
                {QString::fromUtf8(row[0]), QString::fromUtf8(row[1]), words(row[2]), QString::fromUtf8(row[3])});
            allAreaCodes += cities.back().areaCodes;
            // Weighted holds strings, so the pick list gets row indexes as text, "0" for New York,
            // and city() turns them back into numbers. The row must already be in cities, or the
            // index would be one too low.
            names << QString::number(cities.size() - 1);
            weights.push_back(QByteArray(row[4]).toDouble());
        }
        cityPick = Weighted(names, weights);
    }
    const City& city(Rng& rng) const { return cities[size_t(cityPick.pick(rng).toInt())]; }
};

const Words& w() {
    // Built on the first call and shared by the later ones. Nothing in the construction of Words
    // may call w(), since that would enter this initialization a second time.
    static const Words words;
    return words;
}

// The value cut to its limit, without a blank at its end.
QString fit(const QString& value, int limit) {
    // Trimming comes after the cut, because the cut itself can leave a blank at the end: "Blue
    // Ridge" cut to 5 is "Blue " and comes out as "Blue".
    return value.left(limit).trimmed();
}

// Looks the name up in plain by exact match; a name not found gives -1 and comes back unchanged.
// Because of the &&, only a name with an accented partner uses up a draw.
QString maybeAccented(Rng& rng, const QString& name) {
    const qsizetype i = w().plain.indexOf(name);
    return i >= 0 && rng.chance(0.35) ? w().accented[i] : name;
}

// About 25 % take a common name, 3 % a rare one and 72 % a joined one. Smith has about 6 % of the
// weight in commonSurnames, and a quarter of that gives its 1.5 % overall.
QString surname(Rng& rng) {
    const double u = rng.u();
    if (u < 0.25)
        return maybeAccented(rng, w().commonSurnames.pick(rng));
    if (u < 0.28)
        return rng.pick(w().rareSurnames);
    return rng.pick(w().tailHeads) + rng.pick(w().tailEnds);
}

QString firstName(Rng& rng, bool male) {
    return maybeAccented(rng, (male ? w().maleFirst : w().femaleFirst).pick(rng));
}

// One draw picks the form: 22 % two surnames, 8 % three, 10 % a surname with an ending such as "&
// Sons", 12 % a city with a trade, 1 % a quoted word and 47 % a plain word with a trade. The hint
// is used only in the first and third of these, so passing one does not ensure that it appears.
QString organization(Rng& rng, const QString& hint) {
    const double u = rng.u();
    const QString first = hint.isEmpty() ? surname(rng) : hint;
    QString base;
    if (u < 0.22)
        base = first + QStringLiteral(" & ") + surname(rng);
    else if (u < 0.30)
        base = surname(rng) + QStringLiteral(", ") + surname(rng) + QStringLiteral(" & ") + surname(rng);
    else if (u < 0.40)
        base = first + ' ' + rng.pick(w().orgEnds);
    else if (u < 0.52)
        base = w().city(rng).name + ' ' + rng.pick(w().orgNouns);
    else if (u < 0.53)
        base = QStringLiteral("The \"%1\" %2").arg(rng.pick(w().orgWords), rng.pick(w().orgNouns));
    else
        base = rng.pick(w().orgWords) + ' ' + rng.pick(w().orgNouns);
    const QString kind = w().orgKind.pick(rng);
    if (!kind.isEmpty()) {
        const bool comma = kind.startsWith(QLatin1String("Inc")) || kind == QLatin1String("Ltd");
        base += (comma && rng.chance(0.5) ? QStringLiteral(", ") : QStringLiteral(" ")) + kind;
    }
    return fit(base, kLimits[ORG]);
}

QString address(Rng& rng) {
    const double u = rng.u();
    if (u < 0.07)
        return QString();
    if (u < 0.11)
        return QStringLiteral("P.O. Box %1").arg(rng.between(1, 9999));
    // The loop makes top a power of ten from 10 to 100000; three rounds give 1000 and a house
    // number from 1 to 999. A single draw up to 99999 would have five digits about nine times in
    // ten, while this way short numbers are common too.
    int top = 1;
    for (int i = rng.between(1, 5); i > 0; --i)
        top *= 10;
    QString text = QString::number(rng.between(1, top - 1)) + ' ';
    if (rng.chance(0.15))
        text += QStringLiteral("NSEW")[rng.below(4)] + QStringLiteral(" ");
    text += (rng.chance(0.1) ? surname(rng) : rng.pick(w().streets)) + ' ' + w().streetKinds.pick(rng);
    if (rng.chance(0.15)) {
        switch (rng.below(5)) {
        case 0:
            text += QStringLiteral(", Suite %1").arg(rng.between(100, 999));
            break;
        case 1:
            text += QStringLiteral(" Suite %1").arg(rng.between(1, 99));
            break;
        case 2:
            text += QStringLiteral(" Apt %1%2").arg(rng.between(1, 40)).arg(QChar(u'A' + rng.below(4)));
            break;
        case 3:
            text += QStringLiteral(", Fl %1").arg(rng.between(2, 40));
            break;
        default:
            text += QStringLiteral(" #%1").arg(rng.between(1, 500));
        }
    }
    return fit(text, kLimits[ADR]);
}

// start must not be empty, as its first character chooses the format. A letter means Canada: "H2X"
// is completed to something like "H2X 4B7".
QString postalCode(Rng& rng, const QString& start) {
    if (start[0].isLetter()) {
        // Leaves out D, F, I, O, Q and U, which Canadian postal codes do not use, and also W and
        // Z. The 18 in below(18) has to match the length of this string.
        static const QString letters = QStringLiteral("ABCEGHJKLMNPRSTVXY");
        return QStringLiteral("%1 %2%3%4").arg(start).arg(rng.below(10)).arg(letters[rng.below(18)]).arg(rng.below(10));
    }
    // Three digits from the table and two drawn ones make the ZIP, "100" and "25" giving "10025";
    // about 15 % get four more, as in "10025-0416".
    QString code = start + rng.digits(2);
    if (rng.chance(0.15))
        code += '-' + rng.digits(4);
    return code;
}

// About 85 % take an area code from the list handed in, the others one from the whole table, like
// a number kept after a move. The area code is drawn even for the 15 % of numbers written without
// it. The remaining forms differ in punctuation, and 5 % carry an extension.
QString phone(Rng& rng, const QStringList& areaCodes) {
    const QString area = rng.pick(rng.chance(0.85) ? areaCodes : w().allAreaCodes);
    const QString line = rng.digits(4);
    const double u = rng.u();
    if (u < 0.68)
        return QStringLiteral("(%1) 555-%2").arg(area, line);
    if (u < 0.83)
        return QStringLiteral("555-") + line;
    if (u < 0.91)
        return QStringLiteral("%1-555-%2").arg(area, line);
    if (u < 0.96)
        return QStringLiteral("(%1) 555-%2 x%3").arg(area, line).arg(rng.between(1, 9999));
    return QStringLiteral("%1.555.%2").arg(area, line);
}

// Letters and digits only, in ASCII: "Søren Muñoz-Ibáñez" gives "sorenmunozibanez".
QString asciiWord(const QString& text) {
    QString folded = text;
    // ø and ß have no decomposition in Unicode, so normalizing would leave them whole and the
    // ASCII test below would drop them: "Søren" would become "sren".
    folded.replace(QChar(u'ø'), QLatin1Char('o')).replace(QChar(u'Ø'), QLatin1Char('O'));
    folded.replace(QChar(u'ß'), QLatin1String("ss"));
    // Splits a letter from its accent, ñ into n and a combining tilde. The loop keeps the n and
    // drops the tilde, as it drops blanks, hyphens and apostrophes: "O'Brien" gives "obrien" and
    // "&" gives an empty string.
    folded = folded.normalized(QString::NormalizationForm_KD);
    QString out;
    for (QChar c : folded)
        if (c.unicode() < 128 && c.isLetterOrNumber())
            out += c.toLower();
    return out;
}

// Builds the address from values already made, so names and organization have to be settled first.
// The domains are example.com, .net and .org, a host below example.com, or a name under .example,
// all reserved for examples.
QString email(Rng& rng, const QString& first, const QString& last, const QString& org) {
    QString domain;
    if (!org.isEmpty() && rng.chance(0.6)) {
        QString joined;
        int used = 0;
        // Joins the first two words that count: "Smith & Jones, Inc." gives smith, nothing for
        // "&", jones and then inc, which is dropped, so the domain is smithjones.example. The
        // dropped words are compared after asciiWord() and so are listed in lower case without a
        // period.
        for (const QString& part : org.split(QLatin1Char(' '))) {
            const QString word = asciiWord(part);
            static const QStringList dropped = words("inc llc corp co ltd the");
            if (word.isEmpty() || dropped.contains(word) || used == 2)
                continue;
            joined += word;
            ++used;
        }
        domain = joined.left(16) + QStringLiteral(".example");
    } else {
        static const QStringList domains = words("example.com example.net example.org mail.example.com");
        domain = rng.pick(domains);
    }
    const QString f = asciiWord(first), l = asciiWord(last);
    QString local;
    if (f.isEmpty() && l.isEmpty()) {
        static const QStringList roles = words("info office sales contact");
        local = rng.pick(roles);
    } else {
        // With both names, 40 % give first.last, 25 % initial and last name, 15 % first name and
        // initial, and 20 % the first name with a number. If one name is missing, the three tests
        // fail and the other name gets the number, as in "smith42".
        const double u = rng.u();
        if (u < 0.4 && !f.isEmpty() && !l.isEmpty())
            local = f + '.' + l;
        else if (u < 0.65 && !f.isEmpty() && !l.isEmpty())
            local = f[0] + l;
        else if (u < 0.8 && !f.isEmpty() && !l.isEmpty())
            local = f + l[0];
        else
            local = (f.isEmpty() ? l : f) + QString::number(rng.between(1, 99));
    }
    // Shortens the part before the @ to save the domain: if the limit were 40, a domain of 24
    // characters would leave 15. max() keeps at least one character, and left() on the next line
    // holds the limit even then.
    local.truncate(std::max<qsizetype>(1, kLimits[EMAIL] - domain.size() - 1));
    return (local + '@' + domain).left(kLimits[EMAIL]);
}

// One draw runs through rising bounds, so the share of a form is its bound minus the one before:
// 0.18 - 0.10 makes referrals 8 %, and the last form gets the remaining 18 %. A new form takes its
// share from the one after it, and the bounds must keep rising.
QString noteSentence(Rng& rng) {
    const double u = rng.u();
    const Words& words = w();
    if (u < 0.10)
        return QStringLiteral("Met at the %1 in %2 %3.")
            .arg(rng.pick(words.events), rng.pick(words.months))
            .arg(rng.between(1988, 2004));
    if (u < 0.18)
        return QStringLiteral("Referred by %1 %2.").arg(firstName(rng, rng.chance(0.5)), surname(rng));
    if (u < 0.25)
        return QStringLiteral("Prefers calls after %1 %2.")
            .arg(rng.between(1, 11))
            .arg(rng.chance(0.5) ? QLatin1String("am") : QLatin1String("pm"));
    // Days stop at 28, so the date exists in every month, February included.
    if (u < 0.31)
        return QStringLiteral("Birthday: %1 %2.").arg(rng.pick(words.months)).arg(rng.between(1, 28));
    if (u < 0.37)
        return QStringLiteral("Spouse: %1.").arg(firstName(rng, rng.chance(0.5)));
    if (u < 0.43)
        return QStringLiteral("Assistant: %1 %2, ext. %3.")
            .arg(firstName(rng, rng.chance(0.3)), surname(rng))
            .arg(rng.between(100, 999));
    if (u < 0.50)
        return QStringLiteral("Call back re: %1.").arg(rng.pick(words.topics));
    if (u < 0.56)
        return QStringLiteral("Wants a quote for %1.").arg(rng.pick(words.items));
    if (u < 0.61)
        return QStringLiteral("Owes $%1.%2 on invoice #%3.")
            .arg(rng.between(10, 9999))
            .arg(rng.digits(2))
            .arg(rng.between(1000, 99999));
    if (u < 0.66)
        return QStringLiteral("Account #%1.").arg(rng.digits(6));
    if (u < 0.70)
        return QStringLiteral("Left message %1/%2/%3.")
            .arg(rng.between(1, 12))
            .arg(rng.between(1, 28))
            .arg(rng.digits(2));
    if (u < 0.74)
        return rng.pick(words.habits);
    if (u < 0.75)
        return QStringLiteral("Goes by \"%1\" at the office.").arg(rng.pick(words.nicknames));
    if (u < 0.80)
        return rng.pick(words.latin1Notes);
    if (u < 0.82) {
        // These templates use different marks: one has only %3, another none. arg() would fill
        // whichever mark is lowest, while replace() leaves a text without the mark as it is. All
        // three values are drawn either way.
        QString s = rng.pick(words.cp1252Notes);
        s.replace(QLatin1String("%1"), QString::number(rng.between(10, 999)));
        s.replace(QLatin1String("%2"), rng.pick(words.topics));
        return s.replace(QLatin1String("%3"), rng.digits(2));
    }
    return QStringLiteral("Discussed %1; will follow up in %2 after the %3 and send the paperwork to the main "
                          "office.")
        .arg(rng.pick(words.topics), rng.pick(words.months), rng.pick(words.events));
}

// The note cut to its limit at a blank; it never ends on a blank or a quote.
QString clippedNote(QString text) {
    if (text.size() > kLimits[NOTE]) {
        // The search starts just past the last allowed character, so a word ending exactly at the
        // limit is kept: "abcde fgh" with a limit of 5 is cut at index 5 to "abcde". Without a
        // blank to cut at, the text is cut hard at the limit.
        const qsizetype cut = text.lastIndexOf(QLatin1Char(' '), kLimits[NOTE]);
        text.truncate(cut > 0 ? cut : kLimits[NOTE]);
    }
    text = text.trimmed();
    // A loop, because taking off a quote can bare a blank and then another quote. A cut right
    // after "Bud" in the nickname sentence loses the closing quote and keeps the opening one.
    while (text.endsWith(QLatin1Char('"')))
        text = text.chopped(1).trimmed();
    return text;
}

QString notes(Rng& rng) {
    if (rng.chance(0.45))
        return QString();
    const double u = rng.u();
    // Of the notes that are written, 40 % have one sentence, 30 % two, 15 % three and 15 % from 4
    // to 14.
    const int count = u < 0.4 ? 1 : u < 0.7 ? 2 : u < 0.85 ? 3 : rng.between(4, 14);
    // Decided once per note: about three quarters stay on one line, and in the others some 60 % of
    // the joins become a line break.
    const bool breaks = rng.chance(0.25);
    QString text;
    for (int i = 0; i < count; ++i) {
        const QString sentence = noteSentence(rng);
        if (i)
            text += breaks && rng.chance(0.6) ? QStringLiteral("\r\n") : QStringLiteral(" ");
        text += sentence;
    }
    return clippedNote(text);
}

} // namespace

// Returns text of exactly n characters, so zeros in front survive: digits(4) can give "0042". ZIP
// codes, phone numbers and cents rely on that.
QString Rng::digits(int n) {
    QString out(n, QLatin1Char('0'));
    for (QChar& c : out)
        c = QChar(u'0' + below(10));
    return out;
}

// Fills the fields in an order that later ones depend on: names first, then the organization that
// may take the surname, then the city whose area codes phone() uses, and the e-mail once names and
// organization are known. Every choice draws from the same rng, so a draw added or moved shifts
// those after it.
Person ordinaryPerson(Rng& rng) {
    Person p;
    auto& v = p.values;
    const bool male = rng.chance(0.5);
    // One draw settles which names are missing: below 0.015 both, from there to 0.05 the first
    // name only, and up to 0.055 the last name only. Separate draws could leave a record with no
    // name of any kind; here both are missing only with orgOnly, which forces an organization
    // below.
    const double u = rng.u();
    const bool orgOnly = u < 0.015;
    const bool noFirst = orgOnly || u < 0.05;
    const bool noLast = orgOnly || (u >= 0.05 && u < 0.055);
    v[FNAME] = noFirst ? QString() : firstName(rng, male);
    v[LNAME] = noLast ? QString() : surname(rng);
    if (!orgOnly) {
        if (rng.chance(v[FNAME].isEmpty() ? 0.7 : 0.4))
            v[PRE] = (male ? w().malePrefix : w().femalePrefix).pick(rng);
        if (!v[LNAME].isEmpty() && rng.chance(0.08))
            v[SUF] = (male ? w().maleSuffix : w().femaleSuffix).pick(rng);
    }
    // For orgOnly the || skips the draw and an organization is certain. In a tenth of the calls
    // the surname goes along as the hint; if it is empty, organization() draws one itself.
    if (orgOnly || rng.chance(0.6))
        v[ORG] = organization(rng, rng.chance(0.1) ? v[LNAME] : QString());
    v[ADR] = address(rng);
    // Stays in force for the 5 % of records without city, state and postal code, so phone() still
    // has codes to pick from.
    QStringList areaCodes = w().allAreaCodes;
    if (rng.chance(0.95)) {
        const City& city = w().city(rng);
        v[CTY] = city.name;
        v[ST] = city.state;
        v[ZIP] = postalCode(rng, city.postalStart);
        areaCodes = city.areaCodes;
    }
    if (rng.chance(v[ORG].isEmpty() ? 0.4 : 0.85))
        v[PH] = phone(rng, areaCodes);
    if (rng.chance(v[ORG].isEmpty() ? 0.05 : 0.25))
        v[FAX] = phone(rng, areaCodes);
    if (!orgOnly && rng.chance(0.35))
        v[HM] = phone(rng, areaCodes);
    // For an organization-only record both names are empty, and email() then uses a role such as
    // "info".
    if (rng.chance(0.55))
        v[EMAIL] = email(rng, v[FNAME], v[LNAME], v[ORG]);
    if (!orgOnly && !v[ORG].isEmpty() && rng.chance(0.7))
        v[TITLE] = w().titles.pick(rng);
    v[NOTE] = notes(rng);
    return p;
}

} // namespace PeopleFile
