// SPDX-License-Identifier: GPL-3.0-or-later
// The main window on a real X server without a window manager, where the window takes keys before it is first
// activated, and where keys typed on the keyboard (through the X server, by xdotool) reach it while it works.
// Run through xvfb-run (CTest does); without an X server it is skipped.
#include "core/db/data_connection.h"
#include "support/people_fixture.h"
#include "ui/app/program_end.h"
#include "ui/main_window/desk.h"
#include "ui/main_window/window_geometry.h"

#include <QApplication>
#include <QDeadlineTimer>
#include <QProcess>
#include <QStandardPaths>

class TestMainWindowOnScreen : public QObject {
    Q_OBJECT
private slots:
    void typedBeforeFirstActivationKept();
    void keywordPhraseTypedOnTheKeyboard();
};

// Keys typed into the fields of a window shown but not yet activated stay there when the window is first
// activated on an empty table, and are the first person.
void TestMainWindowOnScreen::typedBeforeFirstActivationKept() {
    if (QGuiApplication::platformName() != QLatin1String("xcb"))
        QSKIP("needs an X server: run through xvfb-run");
    ProgramEnd::reset();
    Desk d;
    d.w = std::make_unique<frmEdit>(d.app);
    QVERIFY(d.w->load());
    d.w->show();
    QVERIFY(QTest::qWaitForWindowExposed(d.w.get()));
    QVERIFY(!d.w->isActiveWindow());
    d.typeFirstPerson();
    d.w->activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(d.w.get()));
    const QString wrong = d.firstPersonKeptAndStored();
    QVERIFY2(wrong.isEmpty(), qPrintable(wrong));
}

namespace {
// Keys typed on the X server's keyboard into the window that has the focus, the events handled meanwhile.
bool typeOnTheKeyboard(const QStringList& xdotoolArguments) {
    QProcess typing;
    typing.start(QStandardPaths::findExecutable(QStringLiteral("xdotool")), xdotoolArguments);
    if (!typing.waitForStarted())
        return false;
    for (QDeadlineTimer deadline(20000); typing.state() != QProcess::NotRunning && !deadline.hasExpired();)
        QTest::qWait(10);
    return typing.state() == QProcess::NotRunning && typing.exitStatus() == QProcess::NormalExit &&
           typing.exitCode() == 0;
}
} // namespace

// A phrase typed fast into the keyword box: the space searches for the first word while the keys go on arriving,
// the second word extends the keyword in the box, nothing typed reaches a person, and Enter searches for the whole
// phrase, its space included.
void TestMainWindowOnScreen::keywordPhraseTypedOnTheKeyboard() {
    if (QGuiApplication::platformName() != QLatin1String("xcb"))
        QSKIP("needs an X server: run through xvfb-run");
    QVERIFY2(!QStandardPaths::findExecutable(QStringLiteral("xdotool")).isEmpty(),
             "xdotool is not installed (scripts/deps.txt)");
    ProgramEnd::reset();
    Desk d;
    {
        DataConnection c = d.conn();
        addPerson(c, {{Col::FIRST_NAME, "Ann"}, {Col::LAST_NAME, "Adams"}, {Col::COMPANY, "Kendford Steel"}});
        addPerson(c, {{Col::FIRST_NAME, "Bob"}, {Col::LAST_NAME, "Baker"}, {Col::COMPANY, "Kendford Paper"}});
        addPerson(c, {{Col::FIRST_NAME, "Cy"}, {Col::LAST_NAME, "Cole"}});
    }
    QVERIFY(d.open());
    d.w->setOuterHeight(MainGeometry::kFullHeight);
    auto* box = d.c<QLineEdit>("ZindoBox");
    QTest::mouseClick(box, Qt::LeftButton);
    QTRY_COMPARE(QApplication::focusWidget(), box);

    QVERIFY(typeOnTheKeyboard({"type", "--delay", "15", "Kendford Paper"}));
    QTRY_COMPARE(box->text(), QString("Kendford Paper"));
    QCOMPARE(QApplication::focusWidget(), box);
    QCOMPARE(d.w->state().SearchPattern, QString("*Kendford*")); // the space's search
    QCOMPARE(d.w->state().GroupCount, 2);
    QCOMPARE(d.c<QLineEdit>("Text3")->text(), QString());

    QVERIFY(typeOnTheKeyboard({"key", "Return"}));
    QTRY_COMPARE(d.w->state().SearchPattern, QString("*Kendford Paper*"));
    QCOMPARE(d.w->state().GroupCount, 1);
    QCOMPARE(d.last(), QString("Baker"));
    QCOMPARE(d.hlp(), QString("Person 1 of 'Kendford Paper' group of 1 out of 3 total persons."));
    d.click("Picture6");
    QVERIFY(ProgramEnd::ended());
    QCOMPARE(d.stored("SELECT count(*) FROM Data WHERE PREFIX IS NOT NULL OR SUFFIX IS NOT NULL OR TITLE IS NOT NULL"),
             0);
    QVERIFY2(d.dialogs.shown.isEmpty(), qPrintable(d.dialogs.shown.join('\n')));
}

QTEST_MAIN(TestMainWindowOnScreen)
#include "tst_main_window_on_screen.moc"
