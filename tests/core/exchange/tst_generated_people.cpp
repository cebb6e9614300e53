// SPDX-License-Identifier: GPL-3.0-or-later
// The project's own generator of people files keeps its promises: the same seed gives the same bytes, ordinary
// people stay within every limit, and the edge cases are each in the file once, spread from its first record to
// its last, without changing the other people.
#include "core/exchange/code_page.h"
#include "people_file/people_file.h"

#include <set>

#include <QTest>

using namespace PeopleFile;

class TestGeneratedPeople : public QObject {
    Q_OBJECT
private slots:
    void sameSeedSameBytes();
    void ordinaryPeopleWithinLimits();
    void edgeCasesOnceEach_data();
    void edgeCasesOnceEach();
};

void TestGeneratedPeople::sameSeedSameBytes() {
    Options options;
    options.count = 2000;
    options.edgeCases = true;
    const QByteArray first = fileBytes(options);
    QCOMPARE(fileBytes(options), first);
    options.seed = 2;
    QVERIFY(fileBytes(options) != first);
    // The same people in both encodings (UTF-8 has edge cases of its own): code page 1252 read as such gives the
    // UTF-8 file's bytes.
    options.seed = 1;
    options.edgeCases = false;
    QByteArray asUtf8;
    CodePage::appendCp1252AsUtf8(asUtf8, fileBytes(options));
    options.encoding = Encoding::Utf8;
    QCOMPARE(asUtf8, fileBytes(options));
}

void TestGeneratedPeople::ordinaryPeopleWithinLimits() {
    Options options;
    int withNotes = 0, orgOnly = 0, quoted = 0;
    std::set<QString> surnames;
    for (const Person& p : people(options)) {
        for (int f = 0; f < kFields; ++f) {
            const QString& v = p.values[size_t(f)];
            QVERIFY2(v.size() <= kLimits[size_t(f)], qPrintable(v));
            QVERIFY2(v == v.trimmed(), qPrintable(v));
            QVERIFY2(!v.startsWith('"') && !v.endsWith('"') && !v.contains(QLatin1String("\",")) &&
                         !v.contains(QLatin1String(",\"")) && !v.contains(QLatin1String("\"\r")),
                     qPrintable(v));
            if (f != NOTE)
                QVERIFY2(!v.contains('\r') && !v.contains('\n'), qPrintable(v));
        }
        withNotes += !p.values[NOTE].isEmpty();
        orgOnly += p.values[FNAME].isEmpty() && p.values[LNAME].isEmpty();
        quoted += p.values[NOTE].contains('"') || p.values[ORG].contains('"');
        surnames.insert(p.values[LNAME]);
        QVERIFY(p.edgeCase.isEmpty());
    }
    QVERIFY(withNotes > 10000 && orgOnly > 100 && quoted > 100 && surnames.size() > 1000);
}

void TestGeneratedPeople::edgeCasesOnceEach_data() {
    QTest::addColumn<int>("count");
    QTest::addColumn<bool>("utf8");
    QTest::addColumn<bool>("dataPack");
    QTest::newRow("code page 1252") << 5000 << false << false;
    QTest::newRow("UTF-8, data pack") << 5000 << true << true;
    QTest::newRow("fewer people than cases") << 20 << false << false;
}

void TestGeneratedPeople::edgeCasesOnceEach() {
    QFETCH(int, count);
    QFETCH(bool, utf8);
    QFETCH(bool, dataPack);
    Options options;
    options.count = count;
    options.encoding = utf8 ? Encoding::Utf8 : Encoding::Cp1252;
    options.dataPack = dataPack;
    const std::vector<Person> plain = people(options);
    options.edgeCases = true;
    const std::vector<Person> withCases = people(options);
    QCOMPARE(withCases.size(), plain.size());
    QStringList seen;
    for (size_t i = 0; i < plain.size(); ++i) {
        if (withCases[i].edgeCase.isEmpty() || (i == 0 && dataPack))
            QCOMPARE(withCases[i].values, plain[i].values);
        else
            seen << withCases[i].edgeCase;
    }
    QStringList names;
    for (const QString& n : edgeCaseNames(options.encoding))
        names << n;
    QCOMPARE(seen, names.mid(0, count - (dataPack ? 1 : 0)));
    QCOMPARE(withCases[dataPack ? 1 : 0].edgeCase, names.front());
    if (count > names.size())
        QCOMPARE(withCases.back().edgeCase, names.back());
    QCOMPARE(dataPack, withCases.front().values[TITLE] == QLatin1String("Data Pack"));
}

QTEST_GUILESS_MAIN(TestGeneratedPeople)
#include "tst_generated_people.moc"
