// SPDX-License-Identifier: GPL-3.0-or-later
// The referral network of a person: the chain of referrers up and the tree of the people referred down, with
// their counts, over a table of networks (a long chain, a large star, cycles, a self-referral, a referrer who is
// gone, a person in two chains), and the same read from a data file.
#include "core/db/data_connection.h"
#include "core/network/referral_chain.h"
#include "core/network/referral_graph.h"
#include "core/network/referral_tree.h"
#include "support/people_fixture.h"
#include "support/temp_data_file.h"

#include <SQLiteCpp/Database.h>

#include <QTest>

namespace {
using Edges = QList<QPair<qint64, qint64>>; // (ID, REFERRED); 0 for nobody

ReferralGraph graphOf(const Edges& edges) {
    std::vector<ReferralGraph::Person> people;
    for (const auto& [id, referrer] : edges)
        people.push_back({id, referrer, QStringLiteral("P%1").arg(id).toStdString(), "", ""});
    return ReferralGraph(std::move(people));
}

QString chainOf(const ReferralGraph& g, qint64 id) {
    return chainUp(g, g.find(id)).text(g).replace(QString::fromUtf16(kChainArrow), QStringLiteral(" < "));
}

QList<int> levels(const ReferralTree& t) {
    return QList<int>(t.perLevel.begin(), t.perLevel.end());
}

// Every line of the tree, indented two blanks a level, in the order a parent shows its children.
QStringList lines(const ReferralGraph& g, const ReferralTree& t) {
    QStringList out;
    std::vector<int> stack{0};
    while (!stack.empty()) {
        const int n = stack.back();
        stack.pop_back();
        out << QString(2 * t.nodes[static_cast<size_t>(n)].level, QLatin1Char(' ')) + t.line(g, n);
        const auto& c = t.nodes[static_cast<size_t>(n)].children;
        stack.insert(stack.end(), c.rbegin(), c.rend());
    }
    return out;
}
} // namespace

class TestReferralNetwork : public QObject {
    Q_OBJECT
private slots:
    void networks_data();
    void networks();
    void readFromTheDataFile();
    void namesAroundOnePerson();
};

void TestReferralNetwork::networks_data() {
    QTest::addColumn<Edges>("edges");
    QTest::addColumn<qint64>("bottom");       // whose chain up is looked at
    QTest::addColumn<QString>("chain");       // its text, arrows as <
    QTest::addColumn<qint64>("top");          // whose tree down is looked at
    QTest::addColumn<QList<int>>("perLevel"); // people at level 1, 2, ...
    QTest::addColumn<QStringList>("tree");    // its lines; empty: not compared

    Edges chain10;
    for (qint64 i = 1; i <= 10; ++i)
        chain10 << qMakePair(i, i - 1);
    QTest::newRow("chain of 10") << chain10 << qint64(10) << "P10 < P9 < P8 < P7 < P6 < P5 < P4 < P3 < P2 < P1"
                                 << qint64(1) << QList<int>(9, 1) << QStringList();
    QTest::newRow("chain of 10 from its middle")
        << chain10 << qint64(5) << "P5 < P4 < P3 < P2 < P1" << qint64(5) << QList<int>{1, 1, 1, 1, 1}
        << QStringList{"P5 (1 / 5)",       "  P6 (1 / 4)",       "    P7 (1 / 3)",
                       "      P8 (1 / 2)", "        P9 (1 / 1)", "          P10 (0 / 0)"};
    Edges star{{1, 0}};
    for (qint64 i = 2; i <= 5001; ++i)
        star << qMakePair(i, qint64(1));
    QTest::newRow("star of 5,000") << star << qint64(4711) << "P4711 < P1" << qint64(1) << QList<int>{5000}
                                   << QStringList();
    QTest::newRow("cycle of 2") << Edges{{1, 2}, {2, 1}} << qint64(1) << "P1 < P2 < (cycle: back to P1)" << qint64(1)
                                << QList<int>{1}
                                << QStringList{"P1 (1 / 1)", "  P2 (1 / 1)", "    P1 (cycle: shown above)"};
    QTest::newRow("cycle of 3 with a tail")
        << Edges{{1, 3}, {2, 1}, {3, 2}, {4, 2}} << qint64(4) << "P4 < P2 < P1 < P3 < (cycle: back to P2)" << qint64(1)
        << QList<int>{1, 2}
        << QStringList{"P1 (1 / 3)", "  P2 (2 / 3)", "    P3 (1 / 3)", "      P1 (cycle: shown above)",
                       "    P4 (0 / 0)"};
    QTest::newRow("self-referral") << Edges{{1, 1}, {2, 1}} << qint64(2) << "P2 < P1 < (cycle: back to P1)" << qint64(1)
                                   << QList<int>{1}
                                   << QStringList{"P1 (1 / 1)", "  P1 (referred by self)", "  P2 (0 / 0)"};
    QTest::newRow("missing referrer") << Edges{{1, 99}, {2, 1}, {3, 1}} << qint64(2) << "P2 < P1 < (removed)"
                                      << qint64(1) << QList<int>{2}
                                      << QStringList{"P1 (2 / 2)", "  P2 (0 / 0)", "  P3 (0 / 0)"};
    const Edges twoChains{{1, 0}, {2, 1}, {3, 2}, {4, 2}, {5, 3}, {6, 4}};
    QTest::newRow("person in two chains, first")
        << twoChains << qint64(5) << "P5 < P3 < P2 < P1" << qint64(1) << QList<int>{1, 2, 2}
        << QStringList{"P1 (1 / 5)",       "  P2 (2 / 4)",   "    P3 (1 / 1)",
                       "      P5 (0 / 0)", "    P4 (1 / 1)", "      P6 (0 / 0)"};
    QTest::newRow("person in two chains, second")
        << twoChains << qint64(6) << "P6 < P4 < P2 < P1" << qint64(2) << QList<int>{2, 2} << QStringList();
    QTest::newRow("nobody referred") << Edges{{1, 0}} << qint64(1) << "P1" << qint64(1) << QList<int>{}
                                     << QStringList{"P1 (0 / 0)"};
}

void TestReferralNetwork::networks() {
    QFETCH(Edges, edges);
    QFETCH(qint64, bottom);
    QFETCH(QString, chain);
    QFETCH(qint64, top);
    QFETCH(QList<int>, perLevel);
    QFETCH(QStringList, tree);
    const ReferralGraph g = graphOf(edges);
    QCOMPARE(chainOf(g, bottom), chain);
    const ReferralTree t = treeDown(g, g.find(top));
    QCOMPARE(levels(t), perLevel);
    if (!tree.isEmpty())
        QCOMPARE(lines(g, t), tree);
    // The top's own counts agree with the levels: its direct referrals are level 1, everyone below is the sum.
    QCOMPARE(t.nodes[0].direct, perLevel.value(0));
    QCOMPARE(t.nodes[0].all, t.total());
    // Every person is in the tree once, the repeats aside.
    QSet<int> seen;
    for (const ReferralTree::Node& n : t.nodes)
        if (!n.repeat) {
            QVERIFY(!seen.contains(n.person));
            seen.insert(n.person);
        }
    QCOMPARE(seen.size(), t.total() + 1);
}

// The graph as the data file holds it: names as the window shows them, the order of the people one person
// referred by last and first name, and a referral stored as 0 (what a removed referrer's links become) or
// as text by another tool naming nobody.
void TestReferralNetwork::readFromTheDataFile() {
    TempDataFile f;
    QVERIFY2(f.ok(), f.error());
    DataConnection& c = f.conn();
    const qint64 ann = addPerson(c, {{Col::FIRST_NAME, "Ann"}, {Col::LAST_NAME, "Lee"}});
    const qint64 bob = addPerson(c, {{Col::FIRST_NAME, "Bob"}, {Col::LAST_NAME, "Ray"}, {Col::REFERRED, ann}});
    addPerson(c, {{Col::COMPANY, "Acme"}, {Col::REFERRED, ann}});
    addPerson(c, {{Col::FIRST_NAME, "carl"}, {Col::LAST_NAME, "adams"}, {Col::REFERRED, ann}});
    const qint64 zero = addPerson(c, {{Col::LAST_NAME, "Zero"}, {Col::REFERRED, 0}});
    const qint64 text = addPerson(c, {{Col::LAST_NAME, "Text"}});
    c.db().exec("UPDATE Data SET REFERRED = 'x' WHERE ID = " + std::to_string(text));
    addPerson(c, {{Col::LAST_NAME, "Gone"}, {Col::REFERRED, 999}});

    const ReferralGraph g = ReferralGraph::load(f.path());
    QCOMPARE(g.size(), 7);
    QCOMPARE(chainUp(g, g.find(bob)).text(g), QString::fromUtf16(u"Bob Ray \u2190 Ann Lee"));
    const ReferralTree t = treeDown(g, g.find(ann));
    // Acme has no last name, so it comes first.
    QCOMPARE(lines(g, t),
             (QStringList{"Ann Lee (3 / 3)", "  Acme (0 / 0)", "  carl adams (0 / 0)", "  Bob Ray (0 / 0)"}));
    QCOMPARE(g.referrerOf(g.find(zero)), -1);
    QCOMPARE(g.referrerOf(g.find(text)), -1);
    QCOMPARE(chainUp(g, g.find(7)).text(g).section(QString::fromUtf16(kChainArrow), 1), QStringLiteral("(removed)"));
}

// Read around one person, the graph gives that person's chain and tree as the whole graph does, in a file where
// they are few (names looked up) and where they are most (the table read again), with a cycle and a referrer gone.
void TestReferralNetwork::namesAroundOnePerson() {
    TempDataFile f;
    QVERIFY2(f.ok(), f.error());
    DataConnection& c = f.conn();
    const qint64 ann = addPerson(c, {{Col::FIRST_NAME, "Ann"}, {Col::LAST_NAME, "Lee"}});
    const qint64 bob = addPerson(c, {{Col::FIRST_NAME, "Bob"}, {Col::LAST_NAME, "Ray"}, {Col::REFERRED, ann}});
    const qint64 cy = addPerson(c, {{Col::LAST_NAME, "Cy"}, {Col::REFERRED, bob}});
    const qint64 dee = addPerson(c, {{Col::COMPANY, "Dee Inc."}, {Col::REFERRED, cy}});
    c.db().exec("UPDATE Data SET REFERRED = " + std::to_string(dee) + " WHERE ID = " + std::to_string(ann));
    const qint64 gone = addPerson(c, {{Col::LAST_NAME, "Gone"}, {Col::REFERRED, 999}});
    const qint64 eve = addPerson(c, {{Col::FIRST_NAME, "Eve"}, {Col::REFERRED, gone}});
    for (int others : {0, 20}) {
        for (int i = 0; i < others; ++i)
            addPerson(c, {{Col::LAST_NAME, "Other"}});
        const ReferralGraph all = ReferralGraph::load(f.path());
        for (qint64 id : {ann, bob, cy, dee, gone, eve}) {
            const ReferralGraph g = ReferralGraph::load(f.path(), id);
            QCOMPARE(g.size(), all.size());
            QCOMPARE(chainUp(g, g.find(id)).text(g), chainUp(all, all.find(id)).text(all));
            QCOMPARE(lines(g, treeDown(g, g.find(id))), lines(all, treeDown(all, all.find(id))));
        }
    }
}

QTEST_GUILESS_MAIN(TestReferralNetwork)
#include "tst_referral_network.moc"
