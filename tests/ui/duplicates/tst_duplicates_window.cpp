// SPDX-License-Identifier: GPL-3.0-or-later
// "People entered twice" over the main window: the Edit menu's entry, the pairs and the chosen pair side by side,
// a merge keeping either side, the kept person shown, and Paste back taking the merge back.
#include "support/people_fixture.h"
#include "ui/duplicates/frm_duplicates.h"
#include "ui/main_window/desk.h"

#include <QAction>
#include <QPushButton>
#include <QRadioButton>
#include <QTableWidget>

namespace {
// Ann Lee twice (the older one with a telephone, the newer with a city and an e-mail), Kim referred by the newer
// one, and Bob Ray, who has no twin.
struct TwiceDesk : Desk {
    qint64 older = 0, newer = 0, kim = 0;
    bool make() {
        DataConnection c = conn();
        older = addPerson(c, {{Col::FIRST_NAME, "Ann"}, {Col::LAST_NAME, "Lee"}, {Col::PHONE, "555-1234"}});
        newer = addPerson(c, {{Col::FIRST_NAME, "ANN"},
                              {Col::LAST_NAME, "Lée "},
                              {Col::CITY, "Tulsa"},
                              {Col::E_MAIL, "ann@example.com"},
                              {Col::PHONE, "(555) 999-0000"}});
        kim = addPerson(c, {{Col::FIRST_NAME, "Kim"}, {Col::LAST_NAME, "Kay"}, {Col::REFERRED, newer}});
        addPerson(c, {{Col::FIRST_NAME, "Bob"}, {Col::LAST_NAME, "Ray"}});
        return open();
    }
    QAction* menu(const char* name) const { return w->findChild<QAction*>(QLatin1String(name)); }
    frmDuplicates* window() const { return w->findChild<frmDuplicates*>(QStringLiteral("frmDuplicates")); }
    template <class T = QWidget> T* f(const char* name) const {
        return window() ? window()->findChild<T*>(QLatin1String(name)) : nullptr;
    }
};
} // namespace

class TestDuplicatesWindow : public QObject {
    Q_OBJECT
private slots:
    void mergeAndTakeBack_data();
    void mergeAndTakeBack();
    void nobodyTwice();
    void keysNeverMerge();
    void goneMeanwhile();
    void unreadableFileTold();
};

void TestDuplicatesWindow::mergeAndTakeBack_data() {
    QTest::addColumn<QString>("keep");
    QTest::newRow("keep the left one") << "DuplicateKeepLeft";
    QTest::newRow("keep the right one") << "DuplicateKeepRight";
}

void TestDuplicatesWindow::mergeAndTakeBack() {
    QFETCH(QString, keep);
    TwiceDesk d;
    QVERIFY(d.make());
    // What is typed (into Kim Kay, the first person shown) is stored before the pairs are found.
    QTest::keyClicks(d.c("Text6"), "12 Main St");
    d.menu("mduplicates")->trigger();
    QVERIFY(d.window());
    QVERIFY(d.window()->isVisible());
    QCOMPARE(d.window()->windowTitle(), QString("People entered twice"));
    QCOMPARE(d.stored(qPrintable(
                 QStringLiteral("SELECT count(*) FROM Data WHERE ID = %1 AND ADDR = '12 Main St'").arg(d.kim))),
             1);

    auto* list = d.f<QTableWidget>("DuplicateList");
    QVERIFY(list);
    QCOMPARE(d.f<QLabel>("DuplicateCount")->text(), QString("1 pair of people may be one person entered twice."));
    QCOMPARE(list->rowCount(), 1);
    QCOMPARE(list->item(0, 0)->text(), QStringLiteral("Ann Lee (ID %1)").arg(d.older));
    QCOMPARE(list->item(0, 1)->text(), QStringLiteral("ANN Lée (ID %1)").arg(d.newer));
    QCOMPARE(list->item(0, 2)->text(), QString("same name"));
    // Side by side, the fields that differ in bold.
    auto* sides = d.f<QTableWidget>("DuplicateSides");
    QStringList rows;
    for (int i = 0; i < sides->rowCount(); ++i)
        rows << sides->verticalHeaderItem(i)->text();
    const int city = int(rows.indexOf("City")), prefix = int(rows.indexOf("Prefix"));
    QVERIFY(city >= 0 && prefix >= 0);
    QCOMPARE(sides->item(city, 0)->text(), QString());
    QCOMPARE(sides->item(city, 1)->text(), QString("Tulsa"));
    QVERIFY(sides->item(city, 1)->font().bold());
    QVERIFY(!sides->item(prefix, 1)->font().bold());

    const bool left = keep == "DuplicateKeepLeft";
    const qint64 kept = left ? d.older : d.newer, gone = left ? d.newer : d.older;
    QTest::mouseClick(d.f<QRadioButton>(qPrintable(keep)), Qt::LeftButton);
    QTest::mouseClick(d.f<QPushButton>("DuplicateMerge"), Qt::LeftButton);
    QVERIFY2(d.dialogs.allDone(), qPrintable(d.dialogs.report()));
    QCOMPARE(d.stored("SELECT count(*) FROM Data"), 3);
    QCOMPARE(d.stored(qPrintable(QStringLiteral("SELECT count(*) FROM Data WHERE ID = %1").arg(gone))), 0);
    QCOMPARE(d.stored(qPrintable(QStringLiteral("SELECT REFERRED FROM Data WHERE ID = %1").arg(d.kim))), int(kept));
    QCOMPARE(d.stored(qPrintable(
                 QStringLiteral("SELECT count(*) FROM Data WHERE ID = %1 AND CITY = 'Tulsa' AND E_MAIL IS NOT NULL")
                     .arg(kept))),
             1);
    QCOMPARE(list->rowCount(), 0);
    QCOMPARE(d.f<QLabel>("DuplicateCount")->text(), QString("Nobody seems to be entered twice."));
    QVERIFY(!d.f<QPushButton>("DuplicateMerge")->isEnabled());
    QVERIFY(d.f<QLabel>("DuplicateStatus")->text().contains("Paste back"));
    // The main window shows the kept person, and Paste back offers the removed one.
    QCOMPARE(d.c<QLineEdit>("IDtxt")->text(), QString::number(kept));
    QAction* undo = d.menu("mundo");
    QVERIFY(undo->isEnabled());
    QCOMPARE(undo->text(), left ? QString("&Paste back ANN Lée") : QString("&Paste back Ann Lee"));

    QTest::mouseClick(d.f<QPushButton>("DuplicateClose"), Qt::LeftButton);
    QTRY_VERIFY(!d.window());
    undo->trigger();
    QVERIFY2(d.dialogs.allDone(), qPrintable(d.dialogs.report()));
    QCOMPARE(d.stored("SELECT count(*) FROM Data"), 4);
    const qint64 back = d.c<QLineEdit>("IDtxt")->text().toLongLong();
    QVERIFY(back > d.kim);
    QCOMPARE(d.stored(qPrintable(QStringLiteral("SELECT count(*) FROM Data WHERE ID = %1 AND CITY IS %2")
                                     .arg(kept)
                                     .arg(left ? "NULL" : "'Tulsa'"))),
             1);
    QCOMPARE(d.stored(qPrintable(QStringLiteral("SELECT REFERRED FROM Data WHERE ID = %1").arg(d.kim))),
             int(left ? back : kept));
}

void TestDuplicatesWindow::nobodyTwice() {
    Desk d;
    {
        DataConnection c = d.conn();
        addPerson(c, {{Col::FIRST_NAME, "Ann"}, {Col::LAST_NAME, "Lee"}});
        addPerson(c, {{Col::FIRST_NAME, "Anne"}, {Col::LAST_NAME, "Lee"}});
    }
    QVERIFY(d.open());
    d.w->findChild<QAction*>("mduplicates")->trigger();
    auto* window = d.w->findChild<frmDuplicates*>();
    QVERIFY(window);
    QCOMPARE(window->findChild<QLabel*>("DuplicateCount")->text(), QString("Nobody seems to be entered twice."));
    QVERIFY(!window->findChild<QPushButton*>("DuplicateMerge")->isEnabled());
    QVERIFY(!window->findChild<QRadioButton*>("DuplicateKeepLeft")->isEnabled());
    QTest::keyClick(window, Qt::Key_Escape);
    QTRY_VERIFY(!d.w->findChild<frmDuplicates*>());
    QVERIFY2(d.dialogs.allDone(), qPrintable(d.dialogs.report()));
}

// Enter in the pairs never merges them, and Tab leaves the lists for the buttons instead of moving to another cell.
void TestDuplicatesWindow::keysNeverMerge() {
    TwiceDesk d;
    QVERIFY(d.make());
    d.menu("mduplicates")->trigger();
    QVERIFY(d.window());
    auto* list = d.f<QTableWidget>("DuplicateList");
    QCOMPARE(list->rowCount(), 1);
    list->setCurrentCell(0, 0);
    QTest::keyClick(list, Qt::Key_Tab);
    QCOMPARE(list->currentColumn(), 0);
    QVERIFY(!d.f<QTableWidget>("DuplicateSides")->tabKeyNavigation());
    QTest::keyClick(list, Qt::Key_Return);
    QCOMPARE(d.stored("SELECT count(*) FROM Data"), 4);
    QVERIFY(!d.menu("mundo")->isEnabled());
    QVERIFY2(d.dialogs.allDone(), qPrintable(d.dialogs.report()));
}

// One of the pair removed by another program while the window is open: the merge is refused in words, nothing
// changes, and the pairs are found again.
void TestDuplicatesWindow::goneMeanwhile() {
    TwiceDesk d;
    QVERIFY(d.make());
    d.menu("mduplicates")->trigger();
    QVERIFY(d.window());
    QCOMPARE(d.f<QTableWidget>("DuplicateList")->rowCount(), 1);
    d.conn().db().exec(qPrintable(QStringLiteral("DELETE FROM Data WHERE ID = %1").arg(d.newer)));
    QTest::mouseClick(d.f<QPushButton>("DuplicateMerge"), Qt::LeftButton);
    QCOMPARE(d.dialogs.messages.size(), qsizetype(1));
    QVERIFY2(d.dialogs.messages[0].startsWith("These two people could not be merged; nothing was changed."),
             qPrintable(d.dialogs.messages[0]));
    QVERIFY(d.dialogs.failures.isEmpty());
    QCOMPARE(d.stored("SELECT count(*) FROM Data"), 3);
    QCOMPARE(d.stored(qPrintable(QStringLiteral("SELECT REFERRED FROM Data WHERE ID = %1").arg(d.kim))), int(d.newer));
    QCOMPARE(d.f<QTableWidget>("DuplicateList")->rowCount(), 0);
    QVERIFY(!d.menu("mundo")->isEnabled());
}

// The people cannot be read at all any more (another program took table Data away): the refused merge and the
// pairs that cannot be found again are both told, and the window stays.
void TestDuplicatesWindow::unreadableFileTold() {
    TwiceDesk d;
    QVERIFY(d.make());
    d.menu("mduplicates")->trigger();
    QVERIFY(d.window());
    SQLite::Database(d.app.dataFile().toStdString(), SQLite::OPEN_READWRITE).exec("DROP TABLE Data");
    QTest::mouseClick(d.f<QPushButton>("DuplicateMerge"), Qt::LeftButton);
    QCOMPARE(d.dialogs.messages.size(), qsizetype(2));
    QVERIFY2(d.dialogs.messages[0].startsWith("These two people could not be merged; nothing was changed."),
             qPrintable(d.dialogs.messages[0]));
    QVERIFY2(d.dialogs.messages[1].contains("could not be read"), qPrintable(d.dialogs.messages[1]));
    QVERIFY(d.dialogs.failures.isEmpty());
    QVERIFY(d.window() && d.window()->isVisible());
}

QTEST_MAIN(TestDuplicatesWindow)
#include "tst_duplicates_window.moc"
