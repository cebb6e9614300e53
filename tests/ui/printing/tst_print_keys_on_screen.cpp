// SPDX-License-Identifier: GPL-3.0-or-later
// The print shortcuts on a real X server, where a line edit takes some control keys for itself (Ctrl+E moves to
// the end of the line there): the envelope's Ctrl+E and the summary's Ctrl+P print from every kind of field.
// Run through xvfb-run (CTest does); without an X server it is skipped.
#include "core/printing/recording_device.h"
#include "support/people_fixture.h"
#include "ui/main_window/desk.h"
#include "ui/printing/report_actions.h"

#include <QApplication>
#include <QPlainTextEdit>

class TestPrintKeysOnScreen : public QObject {
    Q_OBJECT
private slots:
    void shortcutFromEveryField_data();
    void shortcutFromEveryField();
};

void TestPrintKeysOnScreen::shortcutFromEveryField_data() {
    QTest::addColumn<QString>("field");
    QTest::addColumn<int>("key");
    QTest::addColumn<QString>("printed"); // the first text the report prints
    for (const char* field : {"Text1", "Text6", "ZindoBox", "Text15"}) {
        QTest::addRow("envelope from %s", field) << field << int(Qt::Key_E) << "Ann Lee";
        QTest::addRow("summary from %s", field) << field << int(Qt::Key_P) << " Ann Lee ";
    }
}

void TestPrintKeysOnScreen::shortcutFromEveryField() {
    QFETCH(QString, field);
    QFETCH(int, key);
    QFETCH(QString, printed);
    if (QGuiApplication::platformName() != QLatin1String("xcb"))
        QSKIP("needs an X server: run through xvfb-run");
    Desk d;
    {
        DataConnection c = d.conn();
        addPerson(c, {{Col::FIRST_NAME, "Ann"}, {Col::LAST_NAME, "Lee"}, {Col::ADDR, "1 Main St"}});
    }
    QVERIFY(d.open());
    auto device = std::make_shared<RecordingDevice>();
    d.w->reports().setDeviceFactory([device] { return device; });
    QWidget* w = d.c(field.toLatin1().constData());
    QVERIFY(w);
    w->setFocus();
    QTRY_COMPARE(QApplication::focusWidget(), w);
    QTest::keyClick(w, Qt::Key(key), Qt::ControlModifier);
    QCOMPARE(device->jobsEnded, 1);
    QCOMPARE(device->texts().front().text, printed);
    QVERIFY2(d.dialogs.allDone(), qPrintable(d.dialogs.report()));
}

QTEST_MAIN(TestPrintKeysOnScreen)
#include "tst_print_keys_on_screen.moc"
