// SPDX-License-Identifier: GPL-3.0-or-later
// The bin window from the Edit menu: its entry after the laid-out ones, the removed people listed, and one put
// back with its link through PutBack, the others staying.
#include "desk.h"
#include "support/people_fixture.h"

#include <QAction>
#include <QMenu>
#include <QPushButton>
#include <QTreeWidget>

namespace {
// The main window open on Ann Able and Cy Cole, both removed through the Edit menu: the bin holds the two.
bool openWithAbleAndColeRemoved(Desk& d) {
    {
        // The block ends this connection's life before the main window is opened below.
        DataConnection c = d.conn();
        addPerson(c, {{Col::FIRST_NAME, "Ann"}, {Col::LAST_NAME, "Able"}});
        addPerson(c, {{Col::FIRST_NAME, "Cy"}, {Col::LAST_NAME, "Cole"}});
    }
    // A failed open is passed back as false, so callers wrap this helper in QVERIFY and stop
    // before touching the window.
    if (!d.open())
        return false;
    // The first trigger removes Able and the second removes Cole, who is on screen by then, so
    // Cole is the latest removal.
    d.w->findChild<QAction*>("mdel")->trigger();
    d.w->findChild<QAction*>("mdel")->trigger();
    return true;
}
} // namespace

// Each slot builds its own Desk, so no slot relies on people or removals left by another.
class TestRemovedWindow : public QObject {
    Q_OBJECT
private slots:
    void menuEntryAfterTheLaidOutOnes();
    void putBackFromTheWindow();
    void keysOfTheWindow();
    void goneFromTheBinMeanwhile();
};

void TestRemovedWindow::menuEntryAfterTheLaidOutOnes() {
    Desk d;
    QVERIFY(d.open());
    auto* menu = d.w->findChild<QMenu*>("mpeople");
    QVERIFY(menu);
    const QList<QAction*> actions = menu->actions();
    QStringList names;
    // Separators become "-", so the comparison below checks where the groups break as well as the
    // entries.
    for (QAction* a : actions)
        names << (a->isSeparator() ? QStringLiteral("-") : a->objectName());
    // These are indexes 0 to 7; the separator that follows is index 8.
    QCOMPARE(names.mid(0, 8), QString("mcut mcopy mpaste - mnuadd mdel mfindme mundo").split(' '));
    QCOMPARE(names.value(8), QString("-"));
    // indexOf gives -1 for a missing name, so this fails for an absent entry as well as for one
    // placed too early.
    QVERIFY(names.indexOf("mremoved") > 8);
    QCOMPARE(d.w->findChild<QAction*>("mremoved")->text(), QString("Remo&ved people..."));
}

void TestRemovedWindow::putBackFromTheWindow() {
    Desk d;
    {
        DataConnection c = d.conn();
        // Ann's ID is kept because Bob's REFERRED points to it; that link is what removing and
        // putting back must clear and restore.
        const qint64 ann = addPerson(c, {{Col::FIRST_NAME, "Ann"}, {Col::LAST_NAME, "Able"}});
        addPerson(c, {{Col::FIRST_NAME, "Bob"}, {Col::LAST_NAME, "Brown"}, {Col::REFERRED, ann}});
        addPerson(c, {{Col::FIRST_NAME, "Cy"}, {Col::LAST_NAME, "Cole"}});
    }
    QVERIFY(d.open());
    // Able goes first and Cole second, which fixes the order expected in the bin. Three clicks at
    // most are tried for each, so a person who never appears fails the comparison instead of
    // looping forever.
    for (const char* last : {"Able", "Cole"}) {
        for (int i = 0; i < 3 && d.last() != QLatin1String(last); ++i)
            d.click("Picture3");
        QCOMPARE(d.last(), QString(last));
        d.w->findChild<QAction*>("mdel")->trigger();
    }
    // Only Brown is left in Data, so a count of 0 means that removing Ann took away his link to
    // her.
    QCOMPARE(d.stored("SELECT count(*) FROM Data WHERE REFERRED <> 0"), 0);
    d.w->findChild<QAction*>("mremoved")->trigger();
    auto* window = d.w->findChild<QWidget*>("frmRemoved");
    QVERIFY(window);
    QVERIFY(window->isVisible());
    auto* list = window->findChild<QTreeWidget*>("RemovedList");
    QCOMPARE(list->topLevelItemCount(), 2);
    // The latest removal comes first: Cole, removed after Able, is on the top row.
    QCOMPARE(list->topLevelItem(0)->text(0), QString("Cole, Cy"));
    QCOMPARE(list->topLevelItem(1)->text(0), QString("Able, Ann"));
    // The older removal is chosen, so putting back merely the top row or the latest removal would
    // fail here.
    list->setCurrentItem(list->topLevelItem(1));
    QTest::mouseClick(window->findChild<QPushButton*>("PutBack"), Qt::LeftButton);
    QVERIFY2(d.dialogs.allDone(), qPrintable(d.dialogs.report()));
    QCOMPARE(list->topLevelItemCount(), 1);
    QCOMPARE(list->topLevelItem(0)->text(0), QString("Cole, Cy"));
    // Brown was the only person left to show, so the main window must have moved to the person put
    // back.
    QCOMPARE(d.last(), QString("Able"));
    // The join follows REFERRED to whatever ID Able has now, so it proves the link without
    // assuming a particular ID.
    QCOMPARE(d.stored("SELECT count(*) FROM Data d JOIN Data r ON d.REFERRED = r.ID WHERE d.LAST_NAME = 'Brown' AND "
                      "r.LAST_NAME = 'Able'"),
             1);
    QTest::mouseClick(window->findChild<QPushButton*>("CloseRemoved"), Qt::LeftButton);
    // The search must find no such child, so a window that is merely hidden does not pass;
    // QTRY_VERIFY keeps events running while it waits.
    QTRY_VERIFY(!d.w->findChild<QWidget*>("frmRemoved"));
}

// Enter on the list puts the chosen one back, Enter on a focused button presses it (Close puts nobody back), and
// Esc closes the window.
void TestRemovedWindow::keysOfTheWindow() {
    Desk d;
    QVERIFY(openWithAbleAndColeRemoved(d));
    QCOMPARE(d.stored("SELECT count(*) FROM Data"), 0);
    // A widget has keyboard focus only in the active window, so the hasFocus checks below depend
    // on this wait. A window that is missing or never becomes active gives nullptr.
    auto open = [&d]() -> QWidget* {
        d.w->findChild<QAction*>("mremoved")->trigger();
        auto* window = d.w->findChild<QWidget*>("frmRemoved");
        return window && QTest::qWaitForWindowActive(window) ? window : nullptr;
    };
    QWidget* window = open();
    QVERIFY(window);
    auto* close = window->findChild<QPushButton*>("CloseRemoved");
    close->setFocus();
    QTRY_VERIFY(close->hasFocus());
    QTest::keyClick(close, Qt::Key_Return);
    QTRY_VERIFY(!d.w->findChild<QWidget*>("frmRemoved"));
    QCOMPARE(d.stored("SELECT count(*) FROM Data"), 0);

    // The first window is gone, so the list and button are looked up again in the new one.
    window = open();
    QVERIFY(window);
    auto* list = window->findChild<QTreeWidget*>("RemovedList");
    QCOMPARE(list->topLevelItemCount(), 2);
    auto* putBack = window->findChild<QPushButton*>("PutBack");
    putBack->setFocus();
    QTRY_VERIFY(putBack->hasFocus());
    // No row is chosen by the test, so PutBack has to act on the row the window itself made
    // current.
    QTest::keyClick(putBack, Qt::Key_Return);
    QCOMPARE(list->topLevelItemCount(), 1);
    QCOMPARE(d.stored("SELECT count(*) FROM Data"), 1);
    list->setFocus();
    QTRY_VERIFY(list->hasFocus());
    QTest::keyClick(list, Qt::Key_Return);
    QVERIFY2(d.dialogs.allDone(), qPrintable(d.dialogs.report()));
    QCOMPARE(list->topLevelItemCount(), 0);
    QCOMPARE(d.stored("SELECT count(*) FROM Data"), 2);
    // The list is empty by now; Esc must still close the window and leave both people stored.
    QTest::keyClick(list, Qt::Key_Escape);
    QTRY_VERIFY(!d.w->findChild<QWidget*>("frmRemoved"));
    QCOMPARE(d.stored("SELECT count(*) FROM Data"), 2);
}

// An entry another program took out of the bin while the window showed it: the user is told, and the list shows
// the bin as it is now.
void TestRemovedWindow::goneFromTheBinMeanwhile() {
    Desk d;
    QVERIFY(openWithAbleAndColeRemoved(d));
    d.w->findChild<QAction*>("mremoved")->trigger();
    auto* window = d.w->findChild<QWidget*>("frmRemoved");
    QVERIFY(window);
    auto* list = window->findChild<QTreeWidget*>("RemovedList");
    QCOMPARE(list->topLevelItemCount(), 2);
    {
        DataConnection c = d.conn();
        // The row goes through a separate connection, so the open window still lists two people
        // when PutBack is pressed.
        c.db().exec("DELETE FROM RemovedPerson WHERE LAST_NAME = 'Able'"); // not the last removal
    }
    // The row is found by its text, so the choice does not depend on the order of the list.
    for (int i = 0; i < list->topLevelItemCount(); ++i)
        if (list->topLevelItem(i)->text(0).startsWith(QLatin1String("Able")))
            list->setCurrentItem(list->topLevelItem(i));
    QTest::mouseClick(window->findChild<QPushButton*>("PutBack"), Qt::LeftButton);
    // QCOMPARE leaves the test on a mismatch, so messages[0] is read only when there is a message.
    QCOMPARE(d.dialogs.messages.size(), 1);
    QVERIFY2(d.dialogs.messages[0].contains(QLatin1String("no longer among the removed people")),
             qPrintable(d.dialogs.messages[0]));
    QCOMPARE(list->topLevelItemCount(), 1);
    QCOMPARE(list->topLevelItem(0)->text(0), QString("Cole, Cy"));
    // Nobody reached Data: Able could not be put back, and Cole was not put back in Able's place.
    QCOMPARE(d.stored("SELECT count(*) FROM Data"), 0);
}

QTEST_MAIN(TestRemovedWindow)
#include "tst_removed_window.moc"
