// SPDX-License-Identifier: GPL-3.0-or-later
// The sync rules without a network: from the last synced state, the roster now and the address book now, what
// goes where and what the user decides.
#include "core/sync/sync_plan.h"

#include <QTest>

namespace {
// Fields written short: "F:Ann L:Lee P:555 R:urn:uuid:1" (first and last name, business phone, e-mail, notes,
// referrer); "none" for a person who is not there.
const QList<QPair<QString, int>>& keys() {
    // The order of this table is the order in which shown() writes fields, so expected texts keep
    // to F L P E N R.
    static const QList<QPair<QString, int>> k = {{"F", int(Col::FIRST_NAME)}, {"L", int(Col::LAST_NAME)},
                                                 {"P", int(Col::PHONE)},      {"E", int(Col::E_MAIL)},
                                                 {"N", int(Col::NOTES)},      {"R", SyncFields::kReferrer}};
    return k;
}
int fieldOf(const QString& key) {
    for (const auto& [k, i] : keys())
        if (k == key)
            return i;
    // No key matched. The texts in this file therefore use only the six keys of the table, since
    // fields() indexes with this answer.
    return -1;
}
// "none" and an empty text differ: the first gives no person at all, the second a person whose
// fields are all empty.
std::optional<SyncFields> fields(const QString& text) {
    if (text == QLatin1String("none"))
        return std::nullopt;
    SyncFields f;
    // Only a blank separates fields, so a value cannot hold one, while a line break inside a value
    // stays in it, as in "N:two\r\nlines".
    for (const QString& part : text.split(' ', Qt::SkipEmptyParts)) {
        // Only the first colon splits: "R:urn:uuid:1" gives the key "R" and the value
        // "urn:uuid:1".
        const int colon = part.indexOf(':');
        f[fieldOf(part.left(colon))] = part.mid(colon + 1);
    }
    return f;
}
// The reverse of fields(), for comparing as text. Empty fields are left out, and so is a field
// with no key in the table, such as the city.
QString shown(const SyncFields& f) {
    QStringList parts;
    for (const auto& [k, i] : keys())
        if (!f[i].isEmpty())
            parts << k + ':' + f[i];
    return parts.join(' ');
}
QString kindName(SyncDecision::Kind k) {
    // There is no default branch, so a compiler that warns about unhandled enum values can point
    // at a kind added later. Until it is named here it gives an empty string, which matches no
    // row.
    switch (k) {
    case SyncDecision::Kind::Nothing:
        return "nothing";
    case SyncDecision::Kind::Send:
        return "send";
    case SyncDecision::Kind::Take:
        return "take";
    case SyncDecision::Kind::Merge:
        return "merge";
    case SyncDecision::Kind::Conflict:
        return "conflict";
    case SyncDecision::Kind::DeleteThere:
        return "delete there";
    case SyncDecision::Kind::RemoveHere:
        return "remove here";
    case SyncDecision::Kind::Forget:
        return "forget";
    }
    return {};
}
} // namespace

class TestSyncPlan : public QObject {
    Q_OBJECT
private slots:
    void decide_data();
    void decide();
    void resolve_data();
    void resolve();
    void stateRoundTrip();
};

// Each row gives the three states and the decision expected from them. An empty result means that
// decide() does not compare it, as for removals, where nobody is left to hold fields.
void TestSyncPlan::decide_data() {
    QTest::addColumn<QString>("base");
    QTest::addColumn<QString>("local");
    QTest::addColumn<QString>("remote");
    QTest::addColumn<QString>("kind");
    QTest::addColumn<QString>("result"); // what both sides hold once done
    QTest::addColumn<QString>("conflicts");
    // True just where one side removed the person and the other changed them.
    QTest::addColumn<bool>("kept");

    const QString ann = "F:Ann L:Lee P:1";
    QTest::newRow("added here") << "none" << ann << "none"
                                << "send" << ann << "" << false;
    QTest::newRow("added there") << "none"
                                 << "none" << ann << "take" << ann << "" << false;
    QTest::newRow("unchanged") << ann << ann << ann << "nothing" << ann << "" << false;
    QTest::newRow("changed here") << ann << "F:Ann L:Lee P:2" << ann << "send"
                                  << "F:Ann L:Lee P:2"
                                  << "" << false;
    QTest::newRow("changed there") << ann << ann << "F:Ann L:Lee P:3"
                                   << "take"
                                   << "F:Ann L:Lee P:3"
                                   << "" << false;
    // The phone differs from the base only here and the e-mail only there, so no field was changed
    // twice. The result differs from both sides, which makes it a merge and not a plain send or
    // take.
    QTest::newRow("different fields on both sides merge") << ann << "F:Ann L:Lee P:2"
                                                          << "F:Ann L:Lee P:1 E:a@b"
                                                          << "merge"
                                                          << "F:Ann L:Lee P:2 E:a@b"
                                                          << "" << false;
    // Both sides left the base, but to the same value: nothing has to travel and nothing is in
    // conflict.
    QTest::newRow("the same change on both sides") << ann << "F:Ann L:Lee P:9"
                                                   << "F:Ann L:Lee P:9"
                                                   << "nothing"
                                                   << "F:Ann L:Lee P:9"
                                                   << "" << false;
    // Until the user decides, the result of a conflict holds the roster's value, here P:2, and the
    // field is listed as conflicting.
    QTest::newRow("the same field on both sides") << ann << "F:Ann L:Lee P:2"
                                                  << "F:Ann L:Lee P:3"
                                                  << "conflict"
                                                  << "F:Ann L:Lee P:2"
                                                  << "P" << false;
    // Fields are judged one by one: F changed only here and L only there, so both are merged, and
    // P alone waits for the user.
    QTest::newRow("a conflict beside a merge") << ann << "F:Anna L:Lee P:2"
                                               << "F:Ann L:Li P:3"
                                               << "conflict"
                                               << "F:Anna L:Li P:2"
                                               << "P" << false;
    // An emptied field is a change like another. The address book still has P:1, but that equals
    // the base, so it must not come back.
    QTest::newRow("a field emptied on one side") << ann << "F:Ann L:Lee" << ann << "send"
                                                 << "F:Ann L:Lee"
                                                 << "" << false;
    // The referrer has an index of its own outside Col, yet it is compared as the columns are.
    QTest::newRow("referrer set there") << ann << ann << ann + " R:urn:uuid:7"
                                        << "take" << ann + " R:urn:uuid:7"
                                        << "" << false;
    QTest::newRow("removed here") << ann << "none" << ann << "delete there"
                                  << ""
                                  << "" << false;
    QTest::newRow("removed there") << ann << ann << "none"
                                   << "remove here"
                                   << ""
                                   << "" << false;
    QTest::newRow("removed on both sides") << ann << "none"
                                           << "none"
                                           << "forget"
                                           << ""
                                           << "" << false;
    // A change outweighs a removal. The address book no longer equals the base, so the person is
    // taken back here; with P:1 there, as in "removed here", they would be deleted there.
    QTest::newRow("removed here, changed there: kept") << ann << "none"
                                                       << "F:Ann L:Lee P:3"
                                                       << "take"
                                                       << "F:Ann L:Lee P:3"
                                                       << "" << true;
    QTest::newRow("removed there, changed here: kept") << ann << "F:Ann L:Lee P:2"
                                                       << "none"
                                                       << "send"
                                                       << "F:Ann L:Lee P:2"
                                                       << "" << true;
    // Without a base nobody can tell which side changed. Equal persons need nothing, a value
    // missing on one side is filled from the other, and only two different values conflict.
    QTest::newRow("first meeting, the same person") << "none" << ann << ann << "nothing" << ann << "" << false;
    QTest::newRow("first meeting, one side has more") << "none" << ann << ann + " E:a@b"
                                                      << "take" << ann + " E:a@b"
                                                      << "" << false;
    QTest::newRow("first meeting, two values") << "none" << ann << "F:Ann L:Lee P:5"
                                               << "conflict" << ann << "P" << false;
}

void TestSyncPlan::decide() {
    QFETCH(QString, base);
    QFETCH(QString, local);
    QFETCH(QString, remote);
    QFETCH(QString, kind);
    QFETCH(QString, result);
    QFETCH(QString, conflicts);
    QFETCH(bool, kept);
    const SyncDecision d = SyncPlan::decide(fields(base), fields(local), fields(remote));
    QCOMPARE(kindName(d.kind), kind);
    // QCOMPARE on an empty expectation would demand an empty result, which the removal rows do not
    // promise.
    if (!result.isEmpty())
        QCOMPARE(shown(d.result), result);
    // The field indexes are turned back into their letters, in the order in which the decision
    // lists the conflicts.
    QStringList conflicting;
    for (const SyncConflict& c : d.conflicts)
        for (const auto& [k, i] : keys())
            if (i == c.field)
                conflicting << k;
    QCOMPARE(conflicting.join(' '), conflicts);
    QCOMPARE(d.kept, kept);
    // What goes where follows from the result: sent where the address book differs, taken where the roster does.
    if (d.kind != SyncDecision::Kind::Conflict && fields(local) && fields(remote)) {
        // In the merge row the result P:2 E:a@b differs from the address book in P and from the
        // roster in E, so both flags are set; in a "nothing" row neither is.
        QCOMPARE(d.send, d.result != *fields(remote));
        QCOMPARE(d.take, d.result != *fields(local));
    }
}

// The choice changes P alone. F was changed here and L there, so the result differs from both
// sides whichever phone wins, and both rows expect a send and a take.
void TestSyncPlan::resolve_data() {
    QTest::addColumn<bool>("theirs");
    QTest::addColumn<QString>("result");
    QTest::addColumn<bool>("send");
    QTest::addColumn<bool>("take");
    QTest::newRow("keep mine") << false << "F:Anna L:Li P:2" << true << true;
    QTest::newRow("keep theirs") << true << "F:Anna L:Li P:3" << true << true;
}

void TestSyncPlan::resolve() {
    QFETCH(bool, theirs);
    QFETCH(QString, result);
    QFETCH(bool, send);
    QFETCH(bool, take);
    const auto local = fields("F:Anna L:Lee P:2");
    const auto remote = fields("F:Ann L:Li P:3");
    // resolve() gets the same two sides this decision was made from: F and L are already merged in
    // it, and only P is open.
    const SyncDecision c = SyncPlan::decide(fields("F:Ann L:Lee P:1"), local, remote);
    QCOMPARE(c.kind, SyncDecision::Kind::Conflict);
    const SyncDecision d = SyncPlan::resolve(c, *local, *remote, theirs);
    QVERIFY(d.conflicts.isEmpty());
    QCOMPARE(shown(d.result), result);
    QCOMPARE(d.send, send);
    QCOMPARE(d.take, take);
}

// A synced state must survive being stored as JSON: line breaks, letters beyond ASCII and a
// character that takes two UTF-16 units come back unchanged.
void TestSyncPlan::stateRoundTrip() {
    SyncFields f = *fields("F:Ann L:Lee N:two\r\nlines R:urn:uuid:1");
    f[int(Col::CITY)] = QString::fromUtf8("K\xC3\xB6ln \xF0\x9F\x98\x80");
    QCOMPARE(SyncFields::fromJson(f.toJson()), f);
    // The digest follows from the content alone, so a state read back has the same one, while a
    // single letter more in one field gives another.
    QCOMPARE(SyncFields::fromJson(f.toJson()).digest(), f.digest());
    SyncFields other = f;
    other[int(Col::CITY)] += 'x';
    QVERIFY(other.digest() != f.digest());
    // A value longer than its column is cut to it, never inside a character.
    SyncFields longer;
    // Three characters of two UTF-16 units each. The column size of 2 counts characters, so two of
    // them, four units, remain; counting units would leave one.
    longer[int(Col::STATE)] = QString::fromUtf8("\xF0\x9F\x98\x80\xF0\x9F\x98\x80\xF0\x9F\x98\x80");
    QCOMPARE(columnInfo(Col::STATE).size, 2);
    QCOMPARE(longer.fitted()[int(Col::STATE)], QString::fromUtf8("\xF0\x9F\x98\x80\xF0\x9F\x98\x80"));
}

QTEST_GUILESS_MAIN(TestSyncPlan)
#include "tst_sync_plan.moc"
