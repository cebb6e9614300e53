// SPDX-License-Identifier: GPL-3.0-or-later
// The import's progress window and the Data menu: frmIMPORT's look, the main window hidden behind it while the
// people are read and shown again with everybody afterwards, and the export through the menu.
#include "core/db/data_connection.h"
#include "core/db/schema.h"
#include "core/records/refer_list.h"
#include "core/records/refer_source.h"
#include "support/file_fixture.h"
#include "support/scripted_dialogs.h"
#include "support/test_home.h"
#include "ui/app/app_context.h"
#include "ui/app/twips.h"
#include "ui/exchange/frm_import.h"
#include "ui/main_window/frm_edit.h"

#include <functional>
#include <memory>

#include <SQLiteCpp/Database.h>

#include <QAction>
#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QScreen>
#include <QTest>
#include <QTimer>
#include <QWindow>

namespace {
// The scripted questions, with something to look at while a yes/no question waits for its answer.
struct WatchedDialogs : ScriptedDialogs {
    std::function<void()> whileAsked;
    bool yesNo(const QString& prompt, const QString& title) override {
        if (whileAsked)
            whileAsked();
        return ScriptedDialogs::yesNo(prompt, title);
    }
};

QByteArray people(const QList<QStringList>& records) {
    QByteArray out = "\"PRE\",\"FNAME\",\"LNAME\",\"SUF\",\"ORG\",\"ADR\",\"CTY\",\"ST\",\"ZIP\",\"PH\",\"FAX\",\"HM\","
                     "\"EMAIL\",\"TITLE\",\"NOTE\"\r\n";
    for (const QStringList& r : records)
        out += '"' + r.join("\",\"").toUtf8() + "\"\r\n";
    return out;
}

QStringList person(const char* first, const char* last, const char* state = "") {
    return {"", first, last, "", "", "", "", state, "", "", "", "", "", "", ""};
}

frmIMPORT* importWindow() {
    for (QWidget* w : QApplication::topLevelWidgets())
        if (auto* f = qobject_cast<frmIMPORT*>(w); f && f->isVisible())
            return f;
    return nullptr;
}
} // namespace

class TestImportWindow : public QObject {
    Q_OBJECT
private slots:
    void init();
    void cleanup();
    void look();
    void importHidesTheMainWindow_data();
    void importHidesTheMainWindow();
    void noFileNameDoesNothing();
    void stopOnTheUsersWord_data();
    void stopOnTheUsersWord();
    void exportThroughTheMenu();

private:
    std::unique_ptr<TestHome> m_home;
    std::unique_ptr<WatchedDialogs> m_dialogs;
    std::unique_ptr<AppContext> m_app;
    std::unique_ptr<frmEdit> m_w;
};

void TestImportWindow::init() {
    m_home = std::make_unique<TestHome>();
    m_dialogs = std::make_unique<WatchedDialogs>();
    m_app = std::make_unique<AppContext>(*m_dialogs, m_home->programFolder());
    m_app->settings.DataFolder = m_home->programFolder();
    createEmptyDataFile(m_app->dataFile());
    m_w = std::make_unique<frmEdit>(*m_app);
    QVERIFY(m_w->load());
    m_w->show();
    QVERIFY(QTest::qWaitForWindowExposed(m_w.get()));
}

void TestImportWindow::cleanup() {
    QVERIFY2(m_dialogs->allDone(), qPrintable(m_dialogs->report()));
    m_w.reset();
    m_app.reset();
    m_dialogs.reset();
    m_home.reset();
}

void TestImportWindow::look() {
    frmIMPORT f;
    QCOMPARE(f.windowTitle(), QStringLiteral("I M P O R T I N G    D A T A "));
    // As high as designed, and as wide as the caption needs in a title bar with its icon and buttons (at least as
    // designed); the name takes the width.
    QFont titleFont = QApplication::font();
    titleFont.setBold(true);
    const int wide = qMax(px(4050), QFontMetrics(titleFont).horizontalAdvance(f.windowTitle()) + 140);
    QCOMPARE(f.size(), QSize(wide, px(1140)));
    QVERIFY(f.width() > px(4050));
    QLabel* what = f.whatIMP();
    QCOMPARE(what->objectName(), QStringLiteral("whatIMP"));
    QCOMPARE(what->geometry(), QRect(px(135), px(315), px(3840) + wide - px(4050), px(420)));
    QCOMPARE(what->alignment(), Qt::AlignCenter);
    QCOMPARE(what->font().pointSizeF(), 13.5);
    QVERIFY(!what->font().bold());
    // The share of the file read, below the name.
    auto* bar = f.findChild<QProgressBar*>();
    QVERIFY(bar);
    QVERIFY(bar->geometry().top() >= what->geometry().bottom());
    QVERIFY(bar->geometry().bottom() < f.height());
    f.showPerson("Ann Lee", 0.5);
    QCOMPARE(what->text(), QStringLiteral("Ann Lee"));
    QCOMPARE(f.progressValue(), 500);
    // Centred on the screen.
    const QPoint centre = f.screen()->geometry().center();
    QVERIFY(qAbs(f.geometry().center().x() - centre.x()) <= 1);
    QVERIFY(qAbs(f.geometry().center().y() - centre.y()) <= 1);
    // A close box, which asks to stop rather than closing; so does Esc.
    QVERIFY(f.windowFlags() & Qt::WindowCloseButtonHint);
    f.show();
    QVERIFY(!f.close());
    QVERIFY(f.isVisible());
    QVERIFY(f.takeStopRequest());
    QVERIFY(!f.takeStopRequest());
    QTest::keyClick(&f, Qt::Key_Escape);
    QVERIFY(f.isVisible());
    QVERIFY(f.takeStopRequest());
    // A window of the main window's, kept with it.
    frmIMPORT owned(m_w.get());
    owned.show();
    QVERIFY(owned.windowHandle());
    QCOMPARE(owned.windowHandle()->transientParent(), m_w->windowHandle());
}

void TestImportWindow::importHidesTheMainWindow_data() {
    QTest::addColumn<bool>("abort");
    QTest::addColumn<int>("stored");
    QTest::newRow("Yes") << true << 2;
    QTest::newRow("No") << false << 3;
}

// While the error question waits, the main window is hidden and the progress window names the person the
// question names; afterwards the progress window is gone and the main window shows everybody again.
void TestImportWindow::importHidesTheMainWindow() {
    QFETCH(bool, abort);
    QFETCH(int, stored);
    const QString file = m_home->path() + "/people.csv";
    QVERIFY(writeFile(file, people({person("Ann", "First"), person("Ann", "Second"), person("Bob", "Third", "NYC"),
                                    person("Cy", "Fourth")})));
    bool mainHidden = false;
    QString shownName;
    m_dialogs->whileAsked = [&] {
        mainHidden = !m_w->isVisible();
        if (frmIMPORT* f = importWindow())
            shownName = f->whatIMP()->text();
    };
    m_dialogs->expectInput("file to import", m_home->path() + "/people");
    m_dialogs->expectInput("Bad file name\rEnter a valid filename for import file", file);
    m_dialogs->expectYesNo("Error loading at Ann Second\rAbort the import?\rLine 4 of the file", abort);
    m_w->findChild<QAction*>("mimport")->trigger();
    QVERIFY(mainHidden);
    // Told at the end how many were stored and skipped.
    QCOMPARE(m_dialogs->messages,
             QStringList{abort ? QStringLiteral("The import was stopped at line 4 of the file: 2 "
                                                "people stored, 1 skipped.\rThe people from "
                                                "that line on were not imported.")
                               : QStringLiteral("The import is done: 3 people stored, 1 skipped.")});
    QCOMPARE(shownName, QStringLiteral("Ann Second"));
    QVERIFY(m_w->isVisible());
    QVERIFY(!importWindow());
    DataConnection c(m_app->dataFile(), DataConnection::Mode::ReadOnly);
    QCOMPARE(c.db().execAndGet("SELECT count(*) FROM Data").getInt(), stored);
    QCOMPARE(m_w->state().TotalCount, stored);
    QCOMPARE(m_w->findChild<QLineEdit*>("ZindoBox")->text(), QStringLiteral("<all>"));
    // The referred-by list offers the new people, and the keyword search finds them.
    QCOMPARE(m_w->Data2().list()->rowCount(), stored);
    m_w->reZINDO("Second");
    QCOMPARE(m_w->state().GroupCount, 1);
    QCOMPARE(m_w->findChild<QLineEdit*>("Text1")->text(), QStringLiteral("Ann"));
}

void TestImportWindow::stopOnTheUsersWord_data() {
    QTest::addColumn<bool>("escape"); // Esc, else the close box
    QTest::addColumn<bool>("stop");
    QTest::addColumn<int>("stored");
    QTest::newRow("close box, Yes") << false << true << 1;
    QTest::newRow("Esc, Yes") << true << true << 1;
    QTest::newRow("close box, No") << false << false << 3;
}

// The close box of the progress window, or Esc, asks whether to stop while the main window stays hidden; Yes stops
// after the person stored, No goes on to the end; either way the end tells what was kept.
void TestImportWindow::stopOnTheUsersWord() {
    QFETCH(bool, escape);
    QFETCH(bool, stop);
    QFETCH(int, stored);
    const QString file = m_home->path() + "/people.csv";
    QVERIFY(writeFile(file, people({person("Ann", "First"), person("Ann", "Second"), person("Cy", "Third")})));
    bool mainHidden = false;
    bool progressShown = false;
    m_dialogs->whileAsked = [&] {
        mainHidden = !m_w->isVisible();
        progressShown = importWindow() != nullptr;
    };
    m_dialogs->expectInput("file to import", file);
    m_dialogs->expectYesNo("Stop the import?\rWhat is stored so far (1 person) stays stored.", stop);
    // The user's close comes while the first person is shown, when the import lets the window's events through.
    QTimer::singleShot(0, [escape] {
        if (frmIMPORT* f = importWindow()) {
            if (escape)
                QTest::keyClick(f, Qt::Key_Escape);
            else
                f->close();
        }
    });
    m_w->findChild<QAction*>("mimport")->trigger();
    QVERIFY(mainHidden);
    QVERIFY(progressShown);
    QVERIFY(m_w->isVisible());
    QVERIFY(!importWindow());
    DataConnection c(m_app->dataFile(), DataConnection::Mode::ReadOnly);
    QCOMPARE(c.db().execAndGet("SELECT count(*) FROM Data").getInt(), stored);
    QCOMPARE(m_dialogs->messages,
             QStringList{stop ? QStringLiteral("The import was stopped at line 3 of the file: 1 person stored, 0 "
                                               "skipped.\rThe people from that line on were not imported.")
                              : QStringLiteral("The import is done: 3 people stored, 0 skipped.")});
}

void TestImportWindow::noFileNameDoesNothing() {
    m_dialogs->expectInput("file to import", QString());
    m_w->findChild<QAction*>("mimport")->trigger();
    QVERIFY(m_w->isVisible());
    QVERIFY(!importWindow());
}

void TestImportWindow::exportThroughTheMenu() {
    {
        DataConnection c(m_app->dataFile());
        c.db().exec("INSERT INTO Data (FIRST_NAME, LAST_NAME) VALUES ('Ann', 'Lee'), ('Bob', 'Ray')");
    }
    // The people of the keyword in the keyword box.
    m_w->findChild<QLineEdit*>("ZindoBox")->setText(" lee ");
    // In the home folder, as a menu starts the program: from "/".
    const QString before = QDir::currentPath();
    QVERIFY(QDir::setCurrent("/"));
    m_dialogs->expectInput("Enter filename for export file", "OUT");
    m_w->findChild<QAction*>("mexport")->trigger();
    QDir::setCurrent(before);
    QVERIFY(readFile(m_home->path() + "/OUT.CSV")
                .endsWith("\"\",\"Ann\",\"Lee\",\"\",\"\",\"\",\"\",\"\",\"\",\"\",\"\","
                          "\"\",\"\",\"\",\"\"\r\n"));

    // Again to the same name, with a title the file cannot write so that it reads back: the user is asked before
    // the file is replaced, and told afterwards who will not read back.
    {
        DataConnection c(m_app->dataFile());
        c.db().exec("UPDATE Data SET TITLE = 'Owner\",\"first' WHERE FIRST_NAME = 'Ann'");
    }
    QVERIFY(QDir::setCurrent(m_home->path()));
    m_dialogs->expectInput("Enter filename for export file", "OUT");
    m_dialogs->expectYesNo("OUT.CSV already exists.\rReplace it?", true);
    m_w->findChild<QAction*>("mexport")->trigger();
    QDir::setCurrent(before);
    QCOMPARE(m_dialogs->messages.size(), 1);
    QVERIFY2(m_dialogs->messages.front().endsWith("\rAnn Lee"), qPrintable(m_dialogs->messages.front()));
    QVERIFY(readFile(m_home->path() + "/OUT.CSV").contains("\"Owner\",\"first\""));
}

QTEST_MAIN(TestImportWindow)
#include "tst_import_window.moc"
