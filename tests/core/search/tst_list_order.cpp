// SPDX-License-Identifier: GPL-3.0-or-later
// Every list of people takes the one order of the user's language: the main window's people (from the copy in
// memory and from the file), the keyword group, the referred-by list, the search window's list and the reports,
// each held against ICU's own comparison (and, in the C locale, against the order the sqlite3 tool gives); a
// changed name moves to its place; the letter bar's jump follows the locale's initials; and the keyword search
// that ignores accents.
#include "core/app/paths.h"
#include "core/db/data_connection.h"
#include "core/db/saved_query.h"
#include "core/printing/report_rows.h"
#include "core/records/refer_list.h"
#include "core/search/finder_query.h"
#include "core/search/keyword_query.h"
#include "core/search/people_index.h"
#include "core/text/collation.h"
#include "support/people_fixture.h"
#include "support/temp_data_file.h"

#include <unicode/coll.h>
#include <unicode/locid.h>
#include <unicode/unistr.h>

#include <SQLiteCpp/Database.h>
#include <SQLiteCpp/Statement.h>

#include <algorithm>
#include <optional>

#include <QTest>

using Ids = std::vector<qint64>;

namespace {
// The program's lists in a locale for the life of the object, then the user's again.
struct InLocale {
    explicit InLocale(const QString& locale) { Collation::setCurrentLocale(locale); }
    ~InLocale() { Collation::setCurrentLocale(QString()); }
};

struct Row {
    qint64 id;
    std::optional<QString> last, first, company;
};

// ICU's own comparison of two columns at the lists' strength (letter case no difference), null first.
class IcuOrder {
public:
    explicit IcuOrder(const QString& locale) {
        UErrorCode status = U_ZERO_ERROR;
        m_collator.reset(icu::Collator::createInstance(icu::Locale(locale.toUtf8().constData()), status));
        m_collator->setStrength(icu::Collator::SECONDARY);
    }
    int operator()(const std::optional<QString>& a, const std::optional<QString>& b) const {
        if (!a || !b)
            return int(bool(a)) - int(bool(b));
        UErrorCode status = U_ZERO_ERROR;
        return m_collator->compare(icu::UnicodeString(reinterpret_cast<const UChar*>(a->utf16()), int32_t(a->size())),
                                   icu::UnicodeString(reinterpret_cast<const UChar*>(b->utf16()), int32_t(b->size())),
                                   status);
    }

private:
    std::unique_ptr<icu::Collator> m_collator;
};
} // namespace

class TestListOrder : public DataFileTest {
    Q_OBJECT
private slots:
    void everyListTakesTheOneOrder_data();
    void everyListTakesTheOneOrder();
    void fileOrderInTheCLocale();
    void changedNameMovesToItsPlace_data();
    void changedNameMovesToItsPlace();
    void letterJump_data();
    void letterJump();
    void ignoringAccents_data();
    void ignoringAccents();
    void reportLetsWritersOn();

private:
    void fill();
    std::vector<Row> rows() const;
    // The IDs of the rows sorted by the columns, then ID, as ICU compares them.
    Ids icuOrder(const QString& locale, std::vector<std::optional<QString> Row::*> columns) const;
    Ids sqlOrder(const char* orderBy) const;
    Ids referListOrder() const;
};

void TestListOrder::fill() {
    using C = Col;
    const std::pair<const char*, const char*> people[] = {
        {"Zwick", "Anna"},      {"Öberg", "Olle"}, {"Oberg", "Per"},     {"Ávila", "José"},   {"Avila", "Ana"},
        {"Łukaszewski", "Jan"}, {"Lund", "Eva"},   {"smith", "bob"},     {"Smith", "Anna"},   {"Smith", "anna"},
        {"Işık", "Ayşe"},       {"İnan", "Ali"},   {"Inan", "Can"},      {"O'Brien", "Sean"}, {"Obrien", "Pat"},
        {"Ångström", "Ulla"},   {"Müller", "Max"}, {"MULLER", "Moritz"}, {"Muller", "Hans"},  {"Ärlig", "Åsa"},
        {"Żak", "Zofia"},       {"Zyg", "Adam"},   {"Ñandú", "Nora"},    {"Nunez", "Ana"},    {"Smith-Jones", "Al"},
    };
    for (const auto& [last, first] : people)
        addPerson(*m_conn, {{C::LAST_NAME, QString::fromUtf8(last)},
                            {C::FIRST_NAME, QString::fromUtf8(first)},
                            {C::COMPANY, QString::fromUtf8(last).left(2)}});
    addPerson(*m_conn, {{C::FIRST_NAME, "Nobody"}, {C::COMPANY, "Ötzi AG"}});
    addPerson(*m_conn, {{C::LAST_NAME, ""}, {C::FIRST_NAME, "Empty"}});
}

std::vector<Row> TestListOrder::rows() const {
    std::vector<Row> out;
    SQLite::Statement q(m_conn->db(), "SELECT ID, LAST_NAME, FIRST_NAME, COMPANY FROM Data");
    const auto column = [&](int i) -> std::optional<QString> {
        const SQLite::Column c = q.getColumn(i);
        return c.isNull() ? std::nullopt : std::optional<QString>(QString::fromUtf8(c.getText()));
    };
    while (q.executeStep())
        out.push_back({q.getColumn(0).getInt64(), column(1), column(2), column(3)});
    return out;
}

Ids TestListOrder::icuOrder(const QString& locale, std::vector<std::optional<QString> Row::*> columns) const {
    std::vector<Row> all = rows();
    const IcuOrder compare(locale);
    std::sort(all.begin(), all.end(), [&](const Row& a, const Row& b) {
        for (auto column : columns)
            if (const int r = compare(a.*column, b.*column))
                return r < 0;
        return a.id < b.id;
    });
    Ids ids;
    for (const Row& r : all)
        ids.push_back(r.id);
    return ids;
}

Ids TestListOrder::sqlOrder(const char* orderBy) const {
    Ids ids;
    SQLite::Statement q(m_conn->db(), std::string("SELECT ID FROM Data ORDER BY ") + orderBy);
    while (q.executeStep())
        ids.push_back(q.getColumn(0).getInt64());
    return ids;
}

Ids TestListOrder::referListOrder() const {
    ReferList list;
    list.reload(*m_conn);
    Ids ids;
    for (int r = 0; r < list.rowCount(); ++r)
        ids.push_back(list.idAt(r));
    return ids;
}

void TestListOrder::everyListTakesTheOneOrder_data() {
    QTest::addColumn<QString>("locale");
    for (const char* locale : {"de_DE", "en_US", "sv_SE", "tr_TR", "pl_PL", "es_ES", "fr_FR"})
        QTest::newRow(locale) << QString::fromLatin1(locale);
}

void TestListOrder::everyListTakesTheOneOrder() {
    QFETCH(QString, locale);
    const InLocale in(locale);
    fill();
    const Ids personOrder = icuOrder(locale, {&Row::last});
    PeopleIndex index(m_conn);
    QCOMPARE(allPeopleKeys(index), personOrder);
    QCOMPARE(rowSourceKeys(*m_conn, RowSourceName::Data), personOrder);
    // The keyword group, from the copy and from the saved query.
    const Ids group = keywordKeys(index, "*a*");
    QCOMPARE(rowSourceKeys(*m_conn, RowSourceName::ZindoIT, {{"f", "*a*"}}), group);
    Ids expectedGroup;
    std::copy_if(personOrder.begin(), personOrder.end(), std::back_inserter(expectedGroup),
                 [&](qint64 id) { return std::find(group.begin(), group.end(), id) != group.end(); });
    QCOMPARE(group, expectedGroup);
    QVERIFY(group.size() > 10);
    // The referred-by list and the search window: by last name, then first name (and organization).
    QCOMPARE(referListOrder(), icuOrder(locale, {&Row::last, &Row::first}));
    Ids finder;
    for (const FinderHit& hit : finderHits(index, "*"))
        finder.push_back(hit.id);
    QCOMPARE(finder, icuOrder(locale, {&Row::last, &Row::first, &Row::company}));
    // The reports read the file themselves and put the people in the same order.
    QStringList printed, expected;
    ReportRows::forEachInGroup(m_path, "*", [&](const PersonRecord& p) { printed << p[Col::FIRST_NAME].toString(); });
    for (qint64 id : personOrder)
        for (const Row& r : rows())
            if (r.id == id)
                expected << r.first.value_or(QString());
    QCOMPARE(printed, expected);
}

// In the C locale every list is in the file's own order, the one the sqlite3 tool gives under NOCASE.
// A report in the user's language holds no read on the file while it prints: another program's write between
// two people goes through.
void TestListOrder::reportLetsWritersOn() {
    const InLocale in(QStringLiteral("en_US"));
    fill();
    int written = 0, printed = 0;
    ReportRows::forEachInGroup(m_path, "*", [&](const PersonRecord&) {
        if (printed++ % 5 != 0)
            return;
        SQLite::Database other(nativePath(m_path), SQLite::OPEN_READWRITE); // no wait for a lock
        SQLite::Statement w(other, "UPDATE Data SET NOTES = 'printed' WHERE ID = (SELECT min(ID) FROM Data)");
        try {
            written += w.exec();
        } catch (const SQLite::Exception&) {
        }
    });
    QVERIFY(printed > 10);
    QCOMPARE(written, (printed + 4) / 5);
}

void TestListOrder::fileOrderInTheCLocale() {
    const InLocale in(QStringLiteral("C"));
    fill();
    PeopleIndex index(m_conn);
    const Ids personOrder = sqlOrder("LAST_NAME COLLATE NOCASE, ID");
    QCOMPARE(allPeopleKeys(index), personOrder);
    QCOMPARE(rowSourceKeys(*m_conn, RowSourceName::Data), personOrder);
    QCOMPARE(referListOrder(), sqlOrder("LAST_NAME COLLATE NOCASE, FIRST_NAME COLLATE NOCASE, ID"));
    Ids finder;
    for (const FinderHit& hit : finderHits(index, "*"))
        finder.push_back(hit.id);
    QCOMPARE(finder, sqlOrder("LAST_NAME COLLATE NOCASE, FIRST_NAME COLLATE NOCASE, COMPANY COLLATE NOCASE, ID"));
}

void TestListOrder::changedNameMovesToItsPlace_data() {
    QTest::addColumn<QString>("locale");
    QTest::addColumn<QString>("newLast");
    QTest::newRow("german: among the O") << "de_DE"
                                         << "Öhman";
    QTest::newRow("swedish: after Z") << "sv_SE"
                                      << "Öhman";
    QTest::newRow("polish: after L") << "pl_PL"
                                     << "Łoś";
    QTest::newRow("turkish: dotless i") << "tr_TR"
                                        << "Işıl";
}

// A name changed through the copy's connection moves to its place in the copy's kept orders and in the
// referred-by list, exactly where a fresh read puts it.
void TestListOrder::changedNameMovesToItsPlace() {
    QFETCH(QString, locale);
    QFETCH(QString, newLast);
    const InLocale in(locale);
    fill();
    PeopleIndex index(m_conn);
    ReferList list;
    list.reload(*m_conn);
    QCOMPARE(allPeopleKeys(index).size(), size_t(27));
    finderHits(index, "*");              // the search window's order kept too
    const qint64 id = rows().front().id; // "Zwick"
    m_conn->db().exec("UPDATE Data SET LAST_NAME = '" + newLast.toStdString() + "' WHERE ID = " + std::to_string(id));
    list.personChanged(*m_conn, id);
    QCOMPARE(index.fullReads(), 1);
    QCOMPARE(allPeopleKeys(index), icuOrder(locale, {&Row::last}));
    QCOMPARE(index.fullReads(), 1);
    Ids finder;
    for (const FinderHit& hit : finderHits(index, "*"))
        finder.push_back(hit.id);
    QCOMPARE(finder, icuOrder(locale, {&Row::last, &Row::first, &Row::company}));
    Ids refer;
    for (int r = 0; r < list.rowCount(); ++r)
        refer.push_back(list.idAt(r));
    QCOMPARE(refer, icuOrder(locale, {&Row::last, &Row::first}));
}

void TestListOrder::letterJump_data() {
    QTest::addColumn<QString>("locale");
    QTest::addColumn<QChar>("letter");
    QTest::addColumn<QStringList>("lastNames");
    QTest::newRow("german O") << "de_DE" << QChar('O') << QStringList{"O'Brien", "Oberg", "Öberg", "Obrien"};
    QTest::newRow("swedish O") << "sv_SE" << QChar('O') << QStringList{"O'Brien", "Oberg", "Obrien"};
    QTest::newRow("swedish A") << "sv_SE" << QChar('A') << QStringList{"Avila", "Ávila"};
    QTest::newRow("german A") << "de_DE" << QChar('A') << QStringList{"Ångström", "Ärlig", "Avila", "Ávila"};
    QTest::newRow("polish L") << "pl_PL" << QChar('L') << QStringList{"Lund"};
    QTest::newRow("english L") << "en_US" << QChar('L') << QStringList{"Łukaszewski", "Lund"};
    QTest::newRow("turkish I") << "tr_TR" << QChar('I') << QStringList{"Inan", "Işık"};
    QTest::newRow("english I") << "en_US" << QChar('I') << QStringList{"İnan", "Inan", "Işık"};
    QTest::newRow("spanish N") << "es_ES" << QChar('N') << QStringList{"Nunez"};
    QTest::newRow("file order O") << "C" << QChar('O') << QStringList{"O'Brien", "Oberg", "Obrien"};
}

// The letter bar's question: whose last name begins with the letter, the locale deciding.
void TestListOrder::letterJump() {
    QFETCH(QString, locale);
    QFETCH(QChar, letter);
    QFETCH(QStringList, lastNames);
    const InLocale in(locale);
    fill();
    PeopleIndex index(m_conn);
    Ids found = initialMatches(index, letter);
    QStringList names;
    for (const Row& r : rows())
        if (std::find(found.begin(), found.end(), r.id) != found.end())
            names << *r.last;
    names.sort();
    lastNames.sort();
    QCOMPARE(names, lastNames);
}

void TestListOrder::ignoringAccents_data() {
    QTest::addColumn<QString>("pattern");
    QTest::addColumn<QStringList>("plain");     // found ignoring accents
    QTest::addColumn<QStringList>("specified"); // found by the pattern match as it stands
    QTest::newRow("muller") << "*muller*" << QStringList{"MULLER", "Muller", "Müller"}
                            << QStringList{"MULLER", "Muller"};
    QTest::newRow("accented keyword") << "*MÜLLER*" << QStringList{"MULLER", "Muller", "Müller"}
                                      << QStringList{"Müller"};
    QTest::newRow("one character") << "*m?ller*" << QStringList{"MULLER", "Muller", "Müller"}
                                   << QStringList{"MULLER", "Muller", "Müller"};
    QTest::newRow("list") << "*m[u]ller*" << QStringList{"MULLER", "Muller", "Müller"}
                          << QStringList{"MULLER", "Muller"};
    QTest::newRow("stroke and dotless i") << "*lukasz*" << QStringList{"Łukaszewski"} << QStringList{};
    QTest::newRow("turkish") << "*isik*" << QStringList{"Işık"} << QStringList{};
    QTest::newRow("anchored") << "oberg*" << QStringList{"Oberg", "Öberg"} << QStringList{"Oberg"};
    QTest::newRow("apostrophe kept") << "o'b*" << QStringList{"O'Brien"} << QStringList{"O'Brien"};
    QTest::newRow("nobody") << "*zzq*" << QStringList{} << QStringList{};
}

// "muller" finds "Müller" and "MULLER" when accents are ignored; the pattern characters keep their meaning, and
// the saved query on a connection told so finds the same people in the same order.
void TestListOrder::ignoringAccents() {
    QFETCH(QString, pattern);
    QFETCH(QStringList, plain);
    QFETCH(QStringList, specified);
    fill();
    PeopleIndex index(m_conn);
    const auto lastNames = [&](const Ids& ids) {
        QStringList names;
        for (const Row& r : rows())
            if (std::find(ids.begin(), ids.end(), r.id) != ids.end())
                names << r.last.value_or(QString());
        names.sort();
        return names;
    };
    const Ids ignoring = keywordKeys(index, pattern, LikePattern::Letters::IgnoreAccentsAndCase);
    plain.sort();
    specified.sort();
    QCOMPARE(lastNames(ignoring), plain);
    QCOMPARE(lastNames(keywordKeys(index, pattern)), specified);
    m_conn->setIgnoreAccents(true);
    QCOMPARE(rowSourceKeys(*m_conn, RowSourceName::ZindoIT, {{"f", pattern}}), ignoring);
    m_conn->setIgnoreAccents(false);
    QCOMPARE(lastNames(rowSourceKeys(*m_conn, RowSourceName::ZindoIT, {{"f", pattern}})), specified);
    // A person read again is searched in its new spelling.
    m_conn->db().exec("UPDATE Data SET LAST_NAME = 'Mȕller' WHERE LAST_NAME = 'Zwick'");
    const Ids again = keywordKeys(index, pattern, LikePattern::Letters::IgnoreAccentsAndCase);
    QCOMPARE(again.size(), ignoring.size() + (plain.contains("Müller") ? 1 : 0));
}

QTEST_MAIN(TestListOrder)
#include "tst_list_order.moc"
