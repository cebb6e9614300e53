// SPDX-License-Identifier: GPL-3.0-or-later
// The search window: its layout, the search text applied once per change, the telephone layout, choosing a
// person, going back, and clicks that choose nobody.
#include "core/db/data_connection.h"
#include "core/db/schema.h"
#include "core/search/people_index.h"
#include "support/people_fixture.h"
#include "support/scripted_dialogs.h"
#include "support/test_home.h"
#include "ui/app/app_context.h"
#include "ui/app/click_label.h"
#include "ui/search/finder_list.h"
#include "ui/search/frm_find.h"

#include <SQLiteCpp/Database.h>

#include <QApplication>
#include <QLineEdit>
#include <QListView>
#include <QPushButton>
#include <QScreen>
#include <QSignalSpy>
#include <QStyleHints>
#include <QTest>

namespace {
struct FindDesk {
    TestHome home;
    ScriptedDialogs dialogs;
    AppContext app{dialogs, home.programFolder()};
    std::shared_ptr<DataConnection> conn;
    std::unique_ptr<frmFind> w;

    FindDesk() {
        app.settings.DataFolder = home.programFolder();
        createEmptyDataFile(app.dataFile());
        conn = std::make_shared<DataConnection>(app.dataFile());
        addPerson(*conn, {{Col::LAST_NAME, "Smith"}, {Col::FIRST_NAME, "Anna"}, {Col::COMPANY, "Acme"}});
        addPerson(*conn, {{Col::LAST_NAME, "Jones"}, {Col::COMPANY, "Smiley Foods"}, {Col::PHONE, "555-1234"}});
        addPerson(*conn, {{Col::LAST_NAME, "Brown"}, {Col::PHONE, "(555) 123-4567"}});
        conn->db().exec("INSERT INTO Data (ID, LAST_NAME, FIRST_NAME) VALUES (40000, 'Zed', 'Zoe')");
    }
    // Made, shown and active, as the menu entry leaves it.
    [[nodiscard]] bool open() {
        app.settings.PendingPersonID = 7; // the creation resets it
        w = std::make_unique<frmFind>(app, std::make_shared<PeopleIndex>(conn), QPixmap());
        w->show();
        w->activateWindow();
        return QTest::qWaitForWindowActive(w.get());
    }
    template <class T = QWidget> T* c(const char* name) const { return w->findChild<T*>(QLatin1String(name)); }
    QLineEdit* text() const { return c<QLineEdit>("Text1"); }
    QListView* listView() const { return c<QListView>("DBList1"); }
    QStringList lines() const {
        QStringList out;
        for (const FinderRow& r : w->list()->rows())
            out << r.out;
        return out;
    }
    QPoint lineCentre(int row) const { return listView()->visualRect(w->list()->index(row)).center(); }
};
} // namespace

class TestFindWindow : public QObject {
    Q_OBJECT
private slots:
    void layout();
    void createdWithEverybody();
    void appliedOncePerChange();
    void listFollowsTyping_data();
    void listFollowsTyping();
    void telephoneLayout_data();
    void telephoneLayout();
    void choosing_data();
    void choosing();
    void goingBack();
    void clickOnNoLine();
    void pressThatRefillsDoesNotChoose();
    void activationCentresAndFocuses();
    void shownLaterListsThePeopleAsTheyAreNow();
    void doubleClickChoosesAndGoesNoFurther();
};

void TestFindWindow::layout() {
    FindDesk d;
    QVERIFY(d.open());
    QCOMPARE(d.w->windowTitle(), QString("Zindo people"));
    QCOMPARE(d.w->size(), QSize(299, 346)); // 4485 x 5190 twips
    QCOMPARE(d.w->minimumSize(), d.w->maximumSize());
    QVERIFY(!(d.w->windowFlags() & (Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint)));
    const struct {
        const char* name;
        QRect rect;
    } controls[] = {{"Text1", {48, 16, 225, 19}},
                    {"DBList1", {8, 48, 289, 259}},
                    {"Picture6", {264, 312, 33, 33}},
                    {"Picture1", {8, 8, 33, 33}}};
    for (const auto& control : controls)
        QCOMPARE(d.c(control.name)->geometry(), control.rect);
    const QFont listFont = d.listView()->font();
    QCOMPARE(listFont.family(), QString("Arial"));
    QCOMPARE(listFont.pointSizeF(), 9.0);
    QVERIFY(!listFont.bold());
    for (const char* picture : {"Picture6", "Picture1"})
        QCOMPARE(d.c<ClickLabel>(picture)->backColor(), QColor(192, 192, 192));
    // Tab order: the text, the list, going back, searching.
    const auto next = [&](QWidget* from) {
        QWidget* n = from->nextInFocusChain();
        while (from->isAncestorOf(n))
            n = n->nextInFocusChain();
        return n;
    };
    QCOMPARE(next(d.text()), d.c("DBList1"));
    QCOMPARE(next(d.c("DBList1")), d.c("Picture6"));
    QCOMPARE(next(d.c("Picture6")), d.c("Picture1"));
}

void TestFindWindow::createdWithEverybody() {
    FindDesk d;
    QVERIFY(d.open());
    QCOMPARE(d.app.settings.PendingPersonID, qint64(-1));
    QCOMPARE(d.text()->text(), QString());
    QCOMPARE(d.lines(), (QStringList{"Brown,  : ", "Jones,  : Smiley Foods", "Smith, Anna : Acme", "Zed, Zoe : "}));
}

// Enter twice, then leaving the box: one search. A change runs it again, by Enter, by leaving or by Picture1.
void TestFindWindow::appliedOncePerChange() {
    FindDesk d;
    QVERIFY(d.open());
    QSignalSpy searches(d.w->list(), &QAbstractItemModel::modelReset);
    QTest::keyClicks(d.text(), "smi");
    QVERIFY(d.w->changed());
    QTest::keyClick(d.text(), Qt::Key_Return);
    QTest::keyClick(d.text(), Qt::Key_Return);
    d.c("Picture6")->setFocus(Qt::TabFocusReason);
    QCOMPARE(searches.count(), 1);
    QCOMPARE(d.lines(), (QStringList{"Jones,  : Smiley Foods", "Smith, Anna : Acme"}));
    d.text()->setFocus(Qt::OtherFocusReason);
    QTest::keyClick(d.text(), Qt::Key_End);
    QTest::keyClick(d.text(), Qt::Key_Backspace);
    d.c("Picture6")->setFocus(Qt::TabFocusReason);
    QCOMPARE(searches.count(), 2);
    QTest::keyClicks(d.text(), "z"); // "smz"
    QTest::mouseClick(d.c("Picture1"), Qt::LeftButton);
    QCOMPARE(searches.count(), 3);
    QCOMPARE(d.lines(), QStringList{});
    QVERIFY(d.w->isVisible()); // nobody found: the window stays
    QVERIFY(!d.w->changed());
}

void TestFindWindow::listFollowsTyping_data() {
    QTest::addColumn<QString>("typed"); // one key at a time; "<" is a backspace
    QTest::addColumn<QList<QStringList>>("after");
    const QStringList everybody{"Brown,  : ", "Jones,  : Smiley Foods", "Smith, Anna : Acme", "Zed, Zoe : "};
    const QStringList jonesSmith{"Jones,  : Smiley Foods", "Smith, Anna : Acme"};
    QTest::newRow("narrowing") << "smit"
                               << QList<QStringList>{jonesSmith, jonesSmith, jonesSmith, {"Smith, Anna : Acme"}};
    QTest::newRow("widening again") << "zx<<" << QList<QStringList>{{"Zed, Zoe : "}, {}, {"Zed, Zoe : "}, everybody};
    QTest::newRow("telephone digits") << "5551"
                                      << QList<QStringList>{{"Jones,  : Smiley Foods"},
                                                            {"Jones,  : Smiley Foods"},
                                                            {"Jones,  : Smiley Foods"},
                                                            {}};
}

// The list follows each key typed; the search itself (the telephone layout, the list made again) still runs once,
// on Enter.
void TestFindWindow::listFollowsTyping() {
    QFETCH(QString, typed);
    QFETCH(QList<QStringList>, after);
    FindDesk d;
    QVERIFY(d.open());
    for (qsizetype i = 0; i < typed.size(); ++i) {
        if (typed[i] == QLatin1Char('<'))
            QTest::keyClick(d.text(), Qt::Key_Backspace);
        else
            QTest::keyClick(d.text(), typed[i].toLatin1());
        QTRY_COMPARE(d.lines(), after[i]);
    }
    QVERIFY(d.w->changed());
    QSignalSpy searches(d.w->list(), &QAbstractItemModel::modelReset);
    QTest::keyClick(d.text(), Qt::Key_Return);
    QCOMPARE(searches.count(), 1);
    QCOMPARE(d.lines(), after.back());
    QVERIFY(!d.w->changed());
    QTest::keyClick(d.text(), Qt::Key_Return);
    QCoreApplication::processEvents();
    QCOMPARE(searches.count(), 1);
}

void TestFindWindow::telephoneLayout_data() {
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("shown");
    QTest::addColumn<QStringList>("lines");
    QTest::newRow("seven digits") << "5551234"
                                  << "555-1234" << QStringList{"Jones,  : Smiley Foods"};
    QTest::newRow("ten digits") << "5551234567"
                                << "(555) 123-4567" << QStringList{"Brown,  : "};
    QTest::newRow("eleven digits stay") << "15551234567"
                                        << "15551234567" << QStringList{};
}

void TestFindWindow::telephoneLayout() {
    QFETCH(QString, typed);
    FindDesk d;
    QVERIFY(d.open());
    QTest::keyClicks(d.text(), typed);
    QTest::keyClick(d.text(), Qt::Key_Return);
    QTEST(d.text()->text(), "shown");
    QTEST(d.lines(), "lines");
    QVERIFY(!d.w->changed());
}

void TestFindWindow::choosing_data() {
    QTest::addColumn<QString>("typed");
    QTest::addColumn<int>("row");
    QTest::addColumn<bool>("byKey"); // Enter on the line instead of a click
    QTest::addColumn<qint64>("id");
    QTest::newRow("a click") << "smi" << 1 << false << qint64(1);
    QTest::newRow("Enter on the line") << "smi" << 0 << true << qint64(2);
    QTest::newRow("an ID beyond 16 bits") << "z" << 0 << false << qint64(40000);
    QTest::newRow("nothing typed") << "" << 2 << false << qint64(1);
}

void TestFindWindow::choosing() {
    QFETCH(QString, typed);
    QFETCH(int, row);
    QFETCH(bool, byKey);
    FindDesk d;
    QVERIFY(d.open());
    QSignalSpy closed(d.w.get(), &frmFind::closed);
    QTest::keyClicks(d.text(), typed);
    QTest::keyClick(d.text(), Qt::Key_Return);
    if (byKey) {
        d.listView()->setFocus(Qt::TabFocusReason);
        d.listView()->setCurrentIndex(d.w->list()->index(row));
        QTest::keyClick(d.listView(), Qt::Key_Return);
    } else {
        QTest::mouseClick(d.listView()->viewport(), Qt::LeftButton, {}, d.lineCentre(row));
    }
    QCOMPARE(closed.count(), 1);
    QVERIFY(!d.w->isVisible());
    QTEST(d.app.settings.PendingPersonID, "id");
    QCOMPARE(d.app.settings.PendingKeyword, typed);
}

void TestFindWindow::goingBack() {
    FindDesk d;
    QVERIFY(d.open());
    QSignalSpy closed(d.w.get(), &frmFind::closed);
    QTest::keyClicks(d.text(), "Acme");
    QTest::mouseClick(d.c("Picture6"), Qt::LeftButton);
    QCOMPARE(closed.count(), 1);
    QCOMPARE(d.app.settings.PendingPersonID, qint64(-1));
    QCOMPARE(d.app.settings.PendingKeyword, QString("Acme"));
}

void TestFindWindow::clickOnNoLine() {
    FindDesk d;
    QVERIFY(d.open());
    QSignalSpy closed(d.w.get(), &frmFind::closed);
    // Below the last line, and in an empty list.
    QTest::mouseClick(d.listView()->viewport(), Qt::LeftButton, {}, QPoint(20, 240));
    QTest::keyClicks(d.text(), "nobody");
    QTest::keyClick(d.text(), Qt::Key_Return);
    QTest::mouseClick(d.listView()->viewport(), Qt::LeftButton, {}, QPoint(20, 5));
    QCOMPARE(closed.count(), 0);
    QVERIFY(d.w->isVisible());
    QCOMPARE(d.app.settings.PendingPersonID, qint64(-1));
}

// Typing and then clicking straight into the list: the press takes the focus from the box, which searches, and
// the lines change under the pointer. That press chooses nobody; the next click on the new lines does.
void TestFindWindow::pressThatRefillsDoesNotChoose() {
    FindDesk d;
    QVERIFY(d.open());
    QSignalSpy closed(d.w.get(), &frmFind::closed);
    QTest::keyClicks(d.text(), "z");
    QTest::mouseClick(d.listView()->viewport(), Qt::LeftButton, {}, d.lineCentre(0));
    QCOMPARE(d.lines(), QStringList{"Zed, Zoe : "});
    QCOMPARE(closed.count(), 0);
    QTest::mouseClick(d.listView()->viewport(), Qt::LeftButton, {}, d.lineCentre(0));
    QCOMPARE(closed.count(), 1);
    QCOMPARE(d.app.settings.PendingPersonID, qint64(40000));
}

void TestFindWindow::activationCentresAndFocuses() {
    FindDesk d;
    QVERIFY(d.open());
    QCOMPARE(QApplication::focusWidget(), d.text());
    QVERIFY(!d.w->changed());
    const QRect screen = d.w->screen()->geometry();
    const QRect outer = d.w->frameGeometry();
    QVERIFY(qAbs(outer.center().x() - screen.center().x()) <= 1);
    QVERIFY(qAbs(outer.center().y() - screen.center().y()) <= 1);
}

// The window is made hidden at start-up and shown later, when people may have been added, renamed or removed
// meanwhile: the list shows them as they are when it comes up, not as they were when it was made.
void TestFindWindow::shownLaterListsThePeopleAsTheyAreNow() {
    FindDesk d;
    auto people = std::make_shared<PeopleIndex>(d.conn);
    d.w = std::make_unique<frmFind>(d.app, people, QPixmap());
    QCOMPARE(d.lines().size(), 4);
    addPerson(*d.conn, {{Col::LAST_NAME, "Adams"}});
    {
        DataConnection other(d.app.dataFile());
        other.db().exec("UPDATE Data SET FIRST_NAME = 'Bo' WHERE LAST_NAME = 'Brown'");
        other.db().exec("DELETE FROM Data WHERE LAST_NAME = 'Zed'");
    }
    d.w->show();
    d.w->activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(d.w.get()));
    QCOMPARE(d.lines(), (QStringList{"Adams,  : ", "Brown, Bo : ", "Jones,  : Smiley Foods", "Smith, Anna : Acme"}));
    // Nothing changed since: showing it again leaves the list alone.
    QSignalSpy fills(d.w->list(), &QAbstractItemModel::modelReset);
    d.w->hide();
    d.w->show();
    QCOMPARE(fills.count(), 0);
}

// A double click on a line: its first click chooses and closes the window, and the main window comes up under the
// pointer. The second click is part of the choice, not a click on whatever button of the main window lies there;
// a click after the double-click time is the user's own again.
void TestFindWindow::doubleClickChoosesAndGoesNoFurther() {
    QStyleHints* hints = QGuiApplication::styleHints();
    const int interval = hints->mouseDoubleClickInterval();
    hints->setMouseDoubleClickInterval(150);
    FindDesk d;
    QVERIFY(d.open());
    const QPoint line = d.lineCentre(1);
    const QPoint at = d.listView()->viewport()->mapToGlobal(line);
    // The main window's button that comes up under the pointer.
    QPushButton under("next");
    under.setGeometry(QRect(at - QPoint(20, 10), QSize(40, 20)));
    under.show();
    QVERIFY(QTest::qWaitForWindowExposed(&under));
    QCOMPARE(under.mapToGlobal(QPoint(20, 10)), at);
    QSignalSpy clicks(&under, &QPushButton::clicked);
    QTest::mouseClick(d.listView()->viewport(), Qt::LeftButton, {}, line);
    QCOMPARE(d.app.settings.PendingPersonID, qint64(2));
    // The second click of the double click: its press and release.
    QTest::mouseClick(&under, Qt::LeftButton, {}, QPoint(20, 10));
    QCOMPARE(clicks.count(), 0);
    // Elsewhere, or later: the user's own click.
    QTest::mouseClick(&under, Qt::LeftButton, {}, QPoint(5, 5));
    QCOMPARE(clicks.count(), 1);
    d.app.settings.PendingPersonID = -1;
    d.w->show();
    QTest::mouseClick(d.listView()->viewport(), Qt::LeftButton, {}, line);
    QCOMPARE(d.app.settings.PendingPersonID, qint64(2));
    QTest::qWait(200);
    QTest::mouseClick(&under, Qt::LeftButton, {}, QPoint(20, 10));
    QCOMPARE(clicks.count(), 2);
    hints->setMouseDoubleClickInterval(interval);
}

QTEST_MAIN(TestFindWindow)
#include "tst_find_window.moc"
