// SPDX-License-Identifier: GPL-3.0-or-later
// A merge of two people entered twice taken back as a removal is: Paste back puts the removed person back with a
// new ID, the kept person's fields and referrer as they were, and the people it referred referred by it again.
#include "core/duplicates/person_merge.h"
#include "rules_fixture.h"

#include <QTest>

namespace {
std::string of(qint64 id) {
    return " FROM Data WHERE ID = " + std::to_string(id);
}
} // namespace

class TestMergeTakeBack : public QObject {
    Q_OBJECT
private slots:
    void pasteBackTakesTheMergeBack();
    void binPutBackTakesTheMergeBack();
    void changesSinceTheMergeStay();
    void aRemovalAfterTheMergeIsWhatComesBack();
};

namespace {
// Ann Lee twice: the kept one (no city, no referrer) referred Kim; the other (Tulsa, referred by Rex) referred
// Pat and Sam. Rex is referred by the other Ann.
struct Twice {
    qint64 rex = 0, kept = 0, gone = 0, kim = 0, pat = 0, sam = 0;
    bool make(Rules& r) {
        DataConnection& c = r.file.conn();
        rex = addPerson(c, {{Col::FIRST_NAME, "Rex"}, {Col::LAST_NAME, "Ray"}});
        kept = addPerson(c, {{Col::FIRST_NAME, "Ann"}, {Col::LAST_NAME, "Lee"}, {Col::PHONE, "555-1234"}});
        gone = addPerson(c, {{Col::FIRST_NAME, "ann"},
                             {Col::LAST_NAME, "Lee"},
                             {Col::CITY, "Tulsa"},
                             {Col::PHONE, "555 9999"},
                             {Col::REFERRED, rex}});
        kim = addPerson(c, {{Col::LAST_NAME, "Kim"}, {Col::REFERRED, kept}});
        pat = addPerson(c, {{Col::LAST_NAME, "Pat"}, {Col::REFERRED, gone}});
        sam = addPerson(c, {{Col::LAST_NAME, "Sam"}, {Col::REFERRED, gone}});
        c.db().exec("UPDATE Data SET REFERRED = " + std::to_string(gone) + " WHERE ID = " + std::to_string(rex));
        return r.open();
    }
    // Merged on Data1's connection, as the window does, and handed to the editor.
    void merge(Rules& r) const {
        const MergeRecord m = PersonMerge(*r.data1.connection()).merge(kept, gone);
        r.editor.rememberMerge(m);
        r.nav.reZINDOall();
        r.nav.CalcRec();
        r.nav.NextPrevCheck();
    }
};
} // namespace

void TestMergeTakeBack::pasteBackTakesTheMergeBack() {
    Rules r;
    Twice t;
    QVERIFY2(t.make(r), r.error.constData());
    t.merge(r);
    QCOMPARE(r.text("SELECT CITY" + of(t.kept)), QString("Tulsa"));
    QCOMPARE(r.number("SELECT REFERRED" + of(t.kept)), t.rex); // the other Ann's referrer
    QCOMPARE(r.number("SELECT REFERRED" + of(t.rex)), t.kept);
    QCOMPARE(r.view.undoCaption, QString("&Paste back ann Lee"));
    QVERIFY(r.view.undoAvailable);
    QCOMPARE(r.view.sentence, QString("Person 1 of 5 persons."));
    QCOMPARE(r.number("SELECT count(*) FROM RemovedPerson"), 1);

    r.editor.RedoPerson();
    QVERIFY2(r.dialogs.shown.isEmpty(), qPrintable(r.dialogs.shown.join('\n')));
    const qint64 back = r.currentId();
    QVERIFY(back > t.sam);
    QCOMPARE(r.rs().current().text(Col::CITY), QString("Tulsa"));
    QCOMPARE(r.rs().current().text(Col::PHONE), QString("555 9999"));
    QCOMPARE(r.rs().current()[Col::REFERRED].toLongLong(), t.rex);
    QCOMPARE(r.number("SELECT CITY IS NULL" + of(t.kept)), 1);
    QCOMPARE(r.text("SELECT PHONE" + of(t.kept)), QString("555-1234"));
    QCOMPARE(r.number("SELECT REFERRED IS NULL" + of(t.kept)), 1);
    QCOMPARE(r.number("SELECT REFERRED" + of(t.rex)), back);
    QCOMPARE(r.number("SELECT REFERRED" + of(t.kim)), t.kept);
    QCOMPARE(r.number("SELECT REFERRED" + of(t.pat)), back);
    QCOMPARE(r.number("SELECT REFERRED" + of(t.sam)), back);
    QCOMPARE(r.view.sentence, QString("Person 3 of 6 persons.")); // Kim, Ann Lee, ann Lee, ...
    QVERIFY(!r.view.undoAvailable);
    // Put back, it is no longer in the bin.
    QCOMPARE(r.number("SELECT count(*) FROM RemovedPerson"), 0);
    // The referred-by list names the one put back.
    QVERIFY(r.data2.list()->rowOf(back) >= 0);
}

// The person merged away put back from the bin of removed people: the merge is taken back as Paste back takes it,
// the links it moved and the fields it filled included, and Paste back has nothing left to put back.
void TestMergeTakeBack::binPutBackTakesTheMergeBack() {
    Rules r;
    Twice t;
    QVERIFY2(t.make(r), r.error.constData());
    t.merge(r);
    const qint64 binId = r.number("SELECT BinID FROM RemovedPerson");
    QVERIFY(r.editor.PutBackRemoved(binId));
    QVERIFY2(r.dialogs.shown.isEmpty(), qPrintable(r.dialogs.shown.join('\n')));
    const qint64 back = r.currentId();
    QVERIFY(back > t.sam);
    QCOMPARE(r.number("SELECT CITY IS NULL" + of(t.kept)), 1);
    QCOMPARE(r.number("SELECT REFERRED" + of(t.pat)), back);
    QCOMPARE(r.number("SELECT REFERRED" + of(t.sam)), back);
    QCOMPARE(r.number("SELECT REFERRED" + of(t.rex)), back);
    QCOMPARE(r.number("SELECT count(*) FROM RemovedPerson"), 0);
    QVERIFY(!r.view.undoAvailable);
}

// What the user changed after the merge stays: a filled field typed over, a moved link set to someone else.
void TestMergeTakeBack::changesSinceTheMergeStay() {
    Rules r;
    Twice t;
    QVERIFY2(t.make(r), r.error.constData());
    t.merge(r);
    DataConnection& c = r.file.conn();
    c.db().exec("UPDATE Data SET CITY = 'Boston', REFERRED = " + std::to_string(t.kim) +
                " WHERE ID = " + std::to_string(t.kept));
    c.db().exec("UPDATE Data SET REFERRED = " + std::to_string(t.kim) + " WHERE ID = " + std::to_string(t.pat));
    r.editor.RedoPerson();
    QVERIFY2(r.dialogs.shown.isEmpty(), qPrintable(r.dialogs.shown.join('\n')));
    const qint64 back = r.currentId();
    QCOMPARE(r.text("SELECT CITY" + of(t.kept)), QString("Boston"));
    QCOMPARE(r.number("SELECT REFERRED" + of(t.kept)), t.kim);
    QCOMPARE(r.number("SELECT REFERRED" + of(t.pat)), t.kim);
    QCOMPARE(r.number("SELECT REFERRED" + of(t.sam)), back);
}

// Only the last removal is held: a person removed after the merge is what Paste back restores, and the merge
// stays as it is.
void TestMergeTakeBack::aRemovalAfterTheMergeIsWhatComesBack() {
    Rules r;
    Twice t;
    QVERIFY2(t.make(r), r.error.constData());
    t.merge(r);
    QVERIFY(r.rs().FindFirstId(t.kim));
    r.editor.DelPerson();
    QCOMPARE(r.view.undoCaption, QString("&Paste back  Kim"));
    r.editor.RedoPerson();
    QVERIFY2(r.dialogs.shown.isEmpty(), qPrintable(r.dialogs.shown.join('\n')));
    QCOMPARE(r.last(), QString("Kim"));
    QCOMPARE(r.number("SELECT count(*) FROM Data WHERE FIRST_NAME = 'ann'"), 0);
    QCOMPARE(r.text("SELECT CITY" + of(t.kept)), QString("Tulsa"));
    QCOMPARE(r.number("SELECT REFERRED" + of(t.pat)), t.kept);
}

QTEST_GUILESS_MAIN(TestMergeTakeBack)
#include "tst_merge_take_back.moc"
