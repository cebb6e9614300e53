// SPDX-License-Identifier: GPL-3.0-or-later
// Saving, removing and putting back people, over the rules fixture: the links a removal clears and putting
// back restores, where the window stands afterwards, and writes the data file refuses.
#include "rules_fixture.h"

#include <QTest>

namespace {
std::string idIs(qint64 id) {
    return " WHERE ID = " + std::to_string(id);
}
} // namespace

class TestPersonEditor : public QObject {
    Q_OBJECT
private slots:
    void removeReferrerAndPasteBack();
    void removeAndWhereTheWindowStands_data();
    void removeAndWhereTheWindowStands();
    void removeTheOnlyPerson();
    void removeAnEmptyNewPerson();
    void pasteBackWithoutLastName_data();
    void pasteBackWithoutLastName();
    void refusedWritesChangeNothing_data();
    void refusedWritesChangeNothing();
    void updateKeepsThePersonInAKeywordGroup();
    void updateWithoutLastNameSavesOnly();
    void refusedSaveInPlainWords_data();
    void refusedSaveInPlainWords();
    void pasteBackCaption_data();
    void pasteBackCaption();
};

// Removing a person who referred three others clears the three links in the same step; putting back restores
// the person with a new ID and the links that nobody has set again since, and shows the restored person, not
// an older namesake.
void TestPersonEditor::removeReferrerAndPasteBack() {
    Rules r;
    QVERIFY2(r.file.ok(), r.file.error());
    DataConnection& c = r.file.conn();
    const qint64 older = addPerson(c, {{Col::FIRST_NAME, "Old"}, {Col::LAST_NAME, "Smith"}});
    const qint64 smith = addPerson(
        c,
        {{Col::FIRST_NAME, " Rita "}, {Col::LAST_NAME, "Smith & Co "}, {Col::CITY, "Tulsa"}, {Col::REFERRED, older}});
    const qint64 a = addPerson(c, {{Col::LAST_NAME, "Adams"}, {Col::REFERRED, smith}});
    const qint64 b = addPerson(c, {{Col::LAST_NAME, "Baker"}, {Col::REFERRED, smith}});
    const qint64 z = addPerson(c, {{Col::LAST_NAME, "Zed"}, {Col::REFERRED, smith}});
    QVERIFY2(r.open(), r.error.constData());
    QVERIFY(r.rs().FindFirstId(smith));
    r.rs().setField(Col::NOTES, "typed before removing");
    QVERIFY(!r.view.undoAvailable);

    r.editor.DelPerson();
    QVERIFY2(r.dialogs.shown.isEmpty(), qPrintable(r.dialogs.shown.join('\n')));
    QCOMPARE(r.number("SELECT count(*) FROM Data" + idIs(smith)), 0);
    QCOMPARE(r.number("SELECT count(*) FROM Data WHERE REFERRED = 0"), 3);
    QCOMPARE(r.view.undoCaption, QString("&Paste back Rita Smith && Co"));
    QVERIFY(r.view.undoAvailable);
    QCOMPARE(r.editor.DeletedMarker(), QString("delete  Rita "));
    QCOMPARE(r.last(), QString("Zed")); // the person after the removed one
    QCOMPARE(r.view.sentence, QString("Person 4 of 4 persons."));

    // One link is set again before putting back: it stays as the user set it.
    c.db().exec("UPDATE Data SET REFERRED = " + std::to_string(older) + idIs(b));
    r.editor.RedoPerson();
    QVERIFY2(r.dialogs.shown.isEmpty(), qPrintable(r.dialogs.shown.join('\n')));
    const qint64 back = r.currentId();
    QVERIFY(back > z);
    QCOMPARE(r.last(), QString("Smith & Co "));
    QCOMPARE(r.rs().current().text(Col::FIRST_NAME), QString(" Rita "));
    QCOMPARE(r.rs().current().text(Col::NOTES), QString("typed before removing"));
    QCOMPARE(r.rs().current()[Col::REFERRED].toLongLong(), older);
    QCOMPARE(r.number("SELECT REFERRED FROM Data" + idIs(a)), back);
    QCOMPARE(r.number("SELECT REFERRED FROM Data" + idIs(z)), back);
    QCOMPARE(r.number("SELECT REFERRED FROM Data" + idIs(b)), older);
    QCOMPARE(r.nav.state().SearchPattern, QString("*"));
    QCOMPARE(r.view.sentence, QString("Person 4 of 5 persons.")); // Adams, Baker, Smith, Smith & Co, Zed
    QVERIFY(!r.view.undoAvailable);
    QCOMPARE(r.view.undoCaption, QString("&Paste back Rita Smith && Co"));
    // Nothing more to put back.
    r.editor.RedoPerson();
    QCOMPARE(r.file.people(), 5);
}

void TestPersonEditor::removeAndWhereTheWindowStands_data() {
    QTest::addColumn<QString>("keyword"); // "" = all people
    QTest::addColumn<QString>("removed");
    QTest::addColumn<QString>("current");
    QTest::addColumn<QString>("sentence");
    QTest::addColumn<QString>("box"); // what the keyword box shows afterwards
    QTest::newRow("last of all people") << ""
                                        << "Cole"
                                        << "Bloch"
                                        << "Person 3 of 3 persons."
                                        << "<all>";
    QTest::newRow("middle of all people") << ""
                                          << "Baker"
                                          << "Bloch"
                                          << "Person 2 of 3 persons."
                                          << "<all>";
    QTest::newRow("last of a keyword group") << "b"
                                             << "Bloch"
                                             << "Baker"
                                             << "Person 1 of 'b' group of 1 out of 3 total persons."
                                             << "b";
    QTest::newRow("only one of a keyword group") << "ole"
                                                 << "Cole"
                                                 << "Adams"
                                                 << "Person 1 of 3 persons."
                                                 << "<all>";
}

void TestPersonEditor::removeAndWhereTheWindowStands() {
    QFETCH(QString, keyword);
    QFETCH(QString, removed);
    Rules r;
    QVERIFY2(r.open({"Adams", "Baker", "Bloch", "Cole"}), r.error.constData());
    if (!keyword.isEmpty())
        r.useKeyword(keyword);
    QVERIFY(r.rs().FindFirst(Col::LAST_NAME, removed));
    r.nav.NextPrevCheck();
    r.editor.DelPerson();
    QVERIFY2(r.dialogs.shown.isEmpty(), qPrintable(r.dialogs.shown.join('\n')));
    QCOMPARE(r.file.people(), 3);
    QTEST(r.last(), "current");
    QTEST(r.view.sentence, "sentence");
    QTEST(r.view.keyword, "box");
    QCOMPARE(r.nav.state().GroupCount, r.rs().RecordCount());
}

// Removing the only person asks nothing and leaves nobody current; the next activation starts a new person.
void TestPersonEditor::removeTheOnlyPerson() {
    Rules r;
    QVERIFY2(r.open({"Only"}), r.error.constData());
    r.nav.NextPrevCheck();
    r.editor.DelPerson();
    QVERIFY2(r.dialogs.shown.isEmpty(), qPrintable(r.dialogs.shown.join('\n')));
    QCOMPARE(r.file.people(), 0);
    QCOMPARE(r.view.sentence, QString("Person 0 of 0 persons."));
    QCOMPARE(r.view.shortPosition, QString("0/0"));
    QVERIFY(!r.view.prevShown && !r.view.nextShown);
    QCOMPARE(r.view.undoCaption, QString("&Paste back  Only"));
    r.nav.Activate();
    QVERIFY(r.rs().isAdding());
    r.nav.AddPerson();
    QCOMPARE(r.file.people(), 1);
    QCOMPARE(r.view.sentence, QString("Person 1 of 1 persons."));
    // Putting back joins the person added meanwhile.
    r.editor.RedoPerson();
    QCOMPARE(r.file.people(), 1); // the unnamed new person was dropped on the way to all people
    QCOMPARE(r.last(), QString("Only"));
}

// A new person removed with nothing typed into it is gone for good: putting back still offers the person
// removed before it, and no empty person is ever stored.
void TestPersonEditor::removeAnEmptyNewPerson() {
    Rules r;
    QVERIFY2(r.open({"Adams", "Baker"}), r.error.constData());
    r.nav.NextPrevCheck();
    r.editor.DelPerson();
    QCOMPARE(r.view.undoCaption, QString("&Paste back  Adams"));
    r.nav.AddPerson();
    QCOMPARE(r.file.people(), 2);
    r.editor.DelPerson();
    QVERIFY2(r.dialogs.shown.isEmpty(), qPrintable(r.dialogs.shown.join('\n')));
    QCOMPARE(r.file.people(), 1);
    QCOMPARE(r.view.undoCaption, QString("&Paste back  Adams"));
    QVERIFY(r.view.undoAvailable);
    r.editor.RedoPerson();
    QCOMPARE(r.file.people(), 2);
    QCOMPARE(r.number("SELECT count(*) FROM Data WHERE LAST_NAME IN ('Adams', 'Baker')"), 2);
}

void TestPersonEditor::pasteBackWithoutLastName_data() {
    QTest::addColumn<QVariant>("lastName");
    QTest::newRow("empty") << QVariant(QString(""));
    QTest::newRow("null") << QVariant();
}

// A person without a last name comes back with a null one, and is the person shown, not the first person
// with a last name.
void TestPersonEditor::pasteBackWithoutLastName() {
    QFETCH(QVariant, lastName);
    Rules r;
    QVERIFY2(r.file.ok(), r.file.error());
    const qint64 eve = addPerson(r.file.conn(), {{Col::FIRST_NAME, "Eve"}, {Col::LAST_NAME, lastName}});
    QVERIFY2(r.open({"", "Adams", "Baker"}), r.error.constData());
    QVERIFY(r.rs().FindFirstId(eve));
    r.editor.DelPerson();
    QCOMPARE(r.view.undoCaption, QString("&Paste back Eve "));
    r.editor.RedoPerson();
    QVERIFY2(r.dialogs.shown.isEmpty(), qPrintable(r.dialogs.shown.join('\n')));
    QCOMPARE(r.rs().current().text(Col::FIRST_NAME), QString("Eve"));
    QVERIFY(r.rs().current()[Col::LAST_NAME].isNull());
    QVERIFY(r.currentId() > eve);
    QCOMPARE(r.file.people(), 4);
}

void TestPersonEditor::refusedWritesChangeNothing_data() {
    QTest::addColumn<QString>("trigger"); // what the data file refuses ("read-only": every write)
    QTest::addColumn<bool>("removes");    // the removal goes through (the putting back is refused)
    QTest::addColumn<QString>("message");
    QTest::newRow("removing the person") << "BEFORE DELETE ON Data" << false
                                         << "This person could not be removed; nothing was changed.";
    QTest::newRow("removing from a read-only file")
        << "read-only" << false
        << "This person could not be removed; nothing was changed.\rThe data file cannot be "
           "written to.";
    QTest::newRow("putting back into a read-only file")
        << "read-only" << true
        << "This person could not be put back; nothing was changed.\rThe data file cannot be "
           "written to.";
    QTest::newRow("clearing the links") << "BEFORE UPDATE OF REFERRED ON Data WHEN NEW.REFERRED = 0" << false
                                        << "This person could not be removed; nothing was changed.";
    QTest::newRow("storing the person again")
        << "BEFORE INSERT ON Data" << true << "This person could not be put back; nothing was changed.";
    QTest::newRow("setting the links again") << "BEFORE UPDATE OF REFERRED ON Data WHEN OLD.REFERRED = 0" << true
                                             << "This person could not be put back; nothing was changed.";
}

// A removal or putting back the data file refuses is told in plain words and leaves the person and every link
// as they were, and the window on the person it showed.
void TestPersonEditor::refusedWritesChangeNothing() {
    QFETCH(QString, trigger);
    QFETCH(bool, removes);
    QFETCH(QString, message);
    Rules r;
    QVERIFY2(r.file.ok(), r.file.error());
    DataConnection& c = r.file.conn();
    const qint64 ref = addPerson(c, {{Col::FIRST_NAME, "Rita"}, {Col::LAST_NAME, "Ref"}});
    addPerson(c, {{Col::LAST_NAME, "Adams"}, {Col::REFERRED, ref}});
    addPerson(c, {{Col::LAST_NAME, "Zed"}, {Col::REFERRED, ref}});
    QVERIFY2(r.open(), r.error.constData());
    QVERIFY(r.rs().FindFirstId(ref));
    const bool readOnly = trigger == "read-only";
    // Data1's own connection writes no more, or the file refuses the one write.
    auto refuse = [&] {
        if (readOnly)
            r.data1.connection()->db().exec("PRAGMA query_only = 1");
        else
            c.db().exec("CREATE TRIGGER refuse " + trigger.toStdString() +
                        " BEGIN SELECT RAISE(ABORT, 'the disk said no'); END");
    };
    if (!removes)
        refuse();
    r.editor.DelPerson();
    if (removes) {
        QCOMPARE(r.file.people(), 2);
        refuse();
        r.editor.RedoPerson();
        QCOMPARE(r.file.people(), 2);
        QCOMPARE(r.number("SELECT count(*) FROM Data WHERE REFERRED = 0"), 2);
        QVERIFY(r.view.undoAvailable); // it can be tried again
        QCOMPARE(r.rs().RecordCount(), 2);
        QCOMPARE(r.data2.list()->rowCount(), 2);
    } else {
        QCOMPARE(r.file.people(), 3);
        QCOMPARE(r.number("SELECT count(*) FROM Data WHERE REFERRED = " + std::to_string(ref)), 2);
        QCOMPARE(r.currentId(), ref);
        QCOMPARE(r.rs().RecordCount(), 3);
        QCOMPARE(r.data2.list()->rowCount(), 3);
        QVERIFY(!r.view.undoAvailable);
    }
    QCOMPARE(r.dialogs.messages.size(), 1);
    if (readOnly)
        QCOMPARE(r.dialogs.messages[0], message);
    else
        QVERIFY2(r.dialogs.messages[0].startsWith(message + QChar(13)) &&
                     r.dialogs.messages[0].contains("the disk said no"),
                 qPrintable(r.dialogs.messages[0]));
    // The file takes the next try once it no longer refuses.
    if (readOnly)
        r.data1.connection()->db().exec("PRAGMA query_only = 0");
    else
        c.db().exec("DROP TRIGGER refuse");
    removes ? r.editor.RedoPerson() : r.editor.DelPerson();
    QCOMPARE(r.file.people(), removes ? 3 : 2);
    QCOMPARE(r.dialogs.messages.size(), 1);
}

// Leaving a name field inside a keyword group saves, recounts and keeps the person being edited current.
void TestPersonEditor::updateKeepsThePersonInAKeywordGroup() {
    Rules r;
    QVERIFY2(r.open({"Smith", "Goldsmith", "Smithers", "Adams"}), r.error.constData());
    r.useKeyword("smith");
    r.nav.GoNext();
    const qint64 id = r.currentId();
    QCOMPARE(r.view.sentence, QString("Person 2 of 'smith' group of 3 out of 4 total persons."));
    r.rs().setField(Col::LAST_NAME, "Blacksmith");
    QVERIFY(r.editor.Update());
    QCOMPARE(r.currentId(), id);
    QCOMPARE(r.text("SELECT LAST_NAME FROM Data" + idIs(id)), QString("Blacksmith"));
    QCOMPARE(r.view.sentence, QString("Person 2 of 'smith' group of 3 out of 4 total persons."));
    QCOMPARE(r.data2.list()->nameAt(r.data2.list()->rowOf(id)), QString("Blacksmith,   "));
}

// Leaving a name or organization field while the last name is empty saves the row but neither recounts nor
// moves.
void TestPersonEditor::updateWithoutLastNameSavesOnly() {
    Rules r;
    QVERIFY2(r.open({"Adams", "Baker"}), r.error.constData());
    r.nav.AddPerson();
    const qint64 id = r.currentId();
    addPerson(r.file.conn(), {{Col::LAST_NAME, "Counted later"}});
    r.rs().setField(Col::COMPANY, "Acme");
    QVERIFY(r.editor.Update());
    QCOMPARE(r.text("SELECT COMPANY FROM Data" + idIs(id)), QString("Acme"));
    QCOMPARE(r.currentId(), id);
    QCOMPARE(r.nav.state().TotalCount, 3);
    r.rs().setField(Col::LAST_NAME, "Named");
    QVERIFY(r.editor.Update());
    QCOMPARE(r.nav.state().TotalCount, 4);
    QCOMPARE(r.currentId(), id);
}

void TestPersonEditor::refusedSaveInPlainWords_data() {
    QTest::addColumn<QString>("pragma"); // on Data1's connection: what makes the file refuse the save
    QTest::addColumn<QString>("reason");
    QTest::newRow("read-only file") << "query_only = 1"
                                    << "the data file cannot be written to";
    QTest::newRow("full disk") << "max_page_count = 1"
                               << "the disk is full";
}

// A save the data file refuses is told in words a user knows, not in the database's own, and what was typed
// stays.
void TestPersonEditor::refusedSaveInPlainWords() {
    QFETCH(QString, pragma);
    QFETCH(QString, reason);
    Rules r;
    QVERIFY2(r.open({"Adams", "Baker"}), r.error.constData());
    r.data1.connection()->db().exec("PRAGMA " + pragma.toStdString());
    r.rs().setField(Col::NOTES, QString(20000, 'n'));
    QVERIFY(!r.editor.Update());
    QCOMPARE(
        r.dialogs.messages,
        QStringList{
            QStringLiteral("The changes to this person could not be stored in %1: %2.").arg(r.file.path(), reason)});
    QCOMPARE(r.rs().current().text(Col::NOTES), QString(20000, 'n'));
}

void TestPersonEditor::pasteBackCaption_data() {
    QTest::addColumn<QString>("first");
    QTest::addColumn<QString>("last");
    QTest::addColumn<QString>("caption");
    QTest::newRow("blanks around the names") << " Rita "
                                             << "Ref  "
                                             << "&Paste back Rita Ref";
    QTest::newRow("ampersands shown") << "A&B"
                                      << "&Co"
                                      << "&Paste back A&&B &&Co";
    // Brought in by an import: a tab in a menu entry would push the rest of it to the shortcut column.
    QTest::newRow("tab and line break") << "Ann\tMarie"
                                        << "Lee\r\nJones"
                                        << "&Paste back Ann Marie Lee Jones";
}

// The put-back entry names the removed person on one line, as the user knows the name.
void TestPersonEditor::pasteBackCaption() {
    QFETCH(QString, first);
    QFETCH(QString, last);
    Rules r;
    QVERIFY2(r.file.ok(), r.file.error());
    addPerson(r.file.conn(), {{Col::FIRST_NAME, first}, {Col::LAST_NAME, last}});
    QVERIFY2(r.open(), r.error.constData());
    r.editor.DelPerson();
    QTEST(r.view.undoCaption, "caption");
    QVERIFY(r.view.undoAvailable);
}

QTEST_GUILESS_MAIN(TestPersonEditor)
#include "tst_person_editor.moc"
