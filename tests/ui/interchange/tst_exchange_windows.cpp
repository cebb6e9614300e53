// SPDX-License-Identifier: GPL-3.0-or-later
// The mapping window and the duplicate question as a keyboard user and a small screen meet them: Tab reaches
// every column's choice, each scrolled into sight, then the table and the buttons; long header names are shown
// whole in their tips; neither window is wider than the screen, whatever the file's header or names.
#include "core/interchange/exchange_person.h"
#include "core/interchange/table/table_file.h"
#include "ui/interchange/frm_duplicate.h"
#include "ui/interchange/frm_map_columns.h"

#include <QApplication>
#include <QComboBox>
#include <QHeaderView>
#include <QPushButton>
#include <QScreen>
#include <QTableWidget>
#include <QTest>

namespace {
constexpr int kColumns = 20;

// A spreadsheet with kColumns columns whose header names are far longer than a column is wide.
TableFile::Source wideFile() {
    QStringList header, row;
    for (int c = 0; c < kColumns; ++c) {
        header << QStringLiteral("Column %1 with a header name longer than any column is wide").arg(c);
        row << QStringLiteral("value %1").arg(c);
    }
    return TableFile::Source::of((header.join(',') + "\r\n" + row.join(',') + "\r\n").toUtf8());
}

QWidget* tabFrom(QWidget* w) {
    QTest::keyClick(w, Qt::Key_Tab);
    return QApplication::focusWidget();
}
} // namespace

class TestExchangeWindows : public QObject {
    Q_OBJECT
private slots:
    void tabReachesEveryColumnChoice();
    void headerNamesWholeInTheirTips();
    void windowsFitTheScreen();
};

void TestExchangeWindows::tabReachesEveryColumnChoice() {
    frmMapColumns w(wideFile());
    w.show();
    QVERIFY(QTest::qWaitForWindowActive(&w));
    auto* table = w.findChild<QTableWidget*>("MapTable");
    QWidget* at = w.findChild<QComboBox*>("MapSeparator");
    at->setFocus();
    QTRY_VERIFY(at->hasFocus());
    for (int c = 0; c < kColumns; ++c) {
        at = tabFrom(at);
        QVERIFY(at);
        QCOMPARE(at->objectName(), QString("MapColumn_%1").arg(c));
        // The choice focused is in sight, inside the table's visible part.
        const QRect place(at->mapTo(table->viewport(), QPoint(0, 0)), at->size());
        QVERIFY2(table->viewport()->rect().contains(place.center()), qPrintable(at->objectName()));
    }
    QCOMPARE(tabFrom(at), table);
    QCOMPARE(tabFrom(table), w.findChild<QPushButton*>("MapOK"));
}

void TestExchangeWindows::headerNamesWholeInTheirTips() {
    frmMapColumns w(wideFile());
    auto* table = w.findChild<QTableWidget*>("MapTable");
    for (int c : {0, kColumns - 1}) {
        const QString name = QStringLiteral("Column %1 with a header name longer than any column is wide").arg(c);
        QCOMPARE(table->horizontalHeaderItem(c)->text(), name);
        QCOMPARE(table->horizontalHeaderItem(c)->toolTip(), name);
        QCOMPARE(w.findChild<QComboBox*>(QString("MapColumn_%1").arg(c))->toolTip(), name);
    }
    QCOMPARE(table->horizontalHeader()->defaultAlignment() & Qt::AlignHorizontal_Mask, Qt::AlignLeft);
}

void TestExchangeWindows::windowsFitTheScreen() {
    const QSize screen = QGuiApplication::primaryScreen()->availableGeometry().size();
    frmMapColumns map(wideFile());
    map.show();
    QVERIFY(QTest::qWaitForWindowExposed(&map));
    QVERIFY2(map.frameGeometry().width() <= screen.width(), qPrintable(QString::number(map.width())));
    QVERIFY(map.frameGeometry().height() <= screen.height());

    ExchangePerson incoming;
    incoming.set(Col::FIRST_NAME, QString(20, QChar(u'é')) + QStringLiteral(" Marie-Thérèse"));
    incoming.set(Col::LAST_NAME, QStringLiteral("Castañeda-Smithson ").repeated(6).trimmed());
    incoming.line = 2;
    PersonRecord there;
    there[Col::FIRST_NAME] = incoming.text(Col::FIRST_NAME);
    there[Col::LAST_NAME] = incoming.text(Col::LAST_NAME);
    frmDuplicate question(incoming, there);
    question.show();
    QVERIFY(QTest::qWaitForWindowExposed(&question));
    QVERIFY2(question.frameGeometry().width() <= screen.width(), qPrintable(QString::number(question.width())));
}

QTEST_MAIN(TestExchangeWindows)
#include "tst_exchange_windows.moc"
