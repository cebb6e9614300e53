// SPDX-License-Identifier: GPL-3.0-or-later
// The referral network window over the main window: opened from the Reports menu, by Ctrl+R from any field and by
// the button at the end of the "Referred by:" row; the chain up with its links, the tree down with its counts,
// the dates, a double click that hands the person to the main window, the picture as PDF and PNG, and the
// best-referrals list with its options on the current printer.
#include "core/printing/recording_device.h"
#include "support/pdf_words.h"
#include "support/people_fixture.h"
#include "ui/app/program_end.h"
#include "ui/main_window/desk.h"
#include "ui/network/frm_network.h"
#include "ui/network/network_picture.h"
#include "ui/printing/report_actions.h"

#include <QCheckBox>
#include <QComboBox>
#include <QPushButton>
#include <QSpinBox>
#include <QTemporaryDir>
#include <QTreeWidget>

namespace {
// Ann Zed referred Bob Aaa (the first person shown), who referred Cy Mid and Di Mid; Cy referred Ed. Ann was
// stored before the dates were kept.
struct NetworkDesk : Desk {
    qint64 ann = 0, bob = 0, cy = 0;
    bool make() {
        DataConnection c = conn();
        c.db().exec("INSERT INTO Data (FIRST_NAME, LAST_NAME) VALUES ('Ann', 'Zed')");
        ann = c.db().getLastInsertRowid();
        bob = addPerson(c, {{Col::FIRST_NAME, "Bob"}, {Col::LAST_NAME, "Aaa"}, {Col::REFERRED, ann}});
        cy = addPerson(c, {{Col::FIRST_NAME, "Cy"}, {Col::LAST_NAME, "Mid"}, {Col::REFERRED, bob}});
        addPerson(c, {{Col::FIRST_NAME, "Di"}, {Col::LAST_NAME, "Mid"}, {Col::REFERRED, bob}});
        addPerson(c, {{Col::FIRST_NAME, "Ed"}, {Col::LAST_NAME, "Mid"}, {Col::REFERRED, cy}});
        return open();
    }
    QAction* menu(const char* name) const { return w->findChild<QAction*>(QLatin1String(name)); }
    frmNetwork* network() const { return w->findChild<frmNetwork*>(QStringLiteral("frmNetwork")); }
    template <class T = QWidget> T* n(const char* name) const {
        return network() ? network()->findChild<T*>(QLatin1String(name)) : nullptr;
    }
    QStringList treeLines() const {
        QStringList out;
        std::function<void(QTreeWidgetItem*, int)> walk = [&](QTreeWidgetItem* item, int level) {
            out << QString(2 * level, ' ') + item->text(0);
            for (int i = 0; i < item->childCount(); ++i)
                walk(item->child(i), level + 1);
        };
        auto* tree = n<QTreeWidget>("NetworkTree");
        for (int i = 0; tree && i < tree->topLevelItemCount(); ++i)
            walk(tree->topLevelItem(i), 0);
        return out;
    }
};
} // namespace

class TestNetworkWindow : public QObject {
    Q_OBJECT
private slots:
    void init() { ProgramEnd::reset(); }
    void opensForThePersonOnScreen_data();
    void opensForThePersonOnScreen();
    void chainLinksAndHandOver();
    void pictureAsPdfAndPng();
    void bestReferralsWithOptions();
    void widePictureOverPages();
};

void TestNetworkWindow::opensForThePersonOnScreen_data() {
    QTest::addColumn<QString>("how");
    QTest::newRow("Reports menu") << "menu";
    QTest::newRow("Ctrl+R in the first name") << "Text1";
    QTest::newRow("Ctrl+R in the notes") << "Text15";
    QTest::newRow("the button beside Referred by") << "NetworkButton";
}

void TestNetworkWindow::opensForThePersonOnScreen() {
    QFETCH(QString, how);
    NetworkDesk d;
    QVERIFY(d.make());
    QCOMPARE(d.last(), QStringLiteral("Aaa"));
    if (how == "menu") {
        d.menu("mnetwork")->trigger();
    } else if (how == "NetworkButton") {
        QVERIFY(d.c("NetworkButton")->isVisible());
        d.click("NetworkButton");
    } else {
        d.c(how.toLatin1())->setFocus();
        QTest::keyClick(d.c(how.toLatin1()), Qt::Key_R, Qt::ControlModifier);
    }
    QVERIFY(d.network());
    QVERIFY(QTest::qWaitForWindowExposed(d.network()));
    QCOMPARE(d.n<QLabel>("NetworkChain")->text().contains(QStringLiteral("<b>Bob Aaa</b>")), true);
    QVERIFY(d.n<QLabel>("NetworkChain")->text().contains(QStringLiteral(">Ann Zed</a>")));
    QCOMPARE(d.treeLines(),
             (QStringList{"Bob Aaa (2 / 3)", "  Cy Mid (1 / 1)", "    Ed Mid (0 / 0)", "  Di Mid (0 / 0)"}));
    QCOMPARE(d.n<QLabel>("NetworkLevels")->text(),
             QStringLiteral("People referred, level 1: 2, level 2: 1; in all 3."));
    QVERIFY2(d.n<QLabel>("NetworkDates")->text().startsWith("Added: ") &&
                 !d.n<QLabel>("NetworkDates")->text().contains("before records began"),
             qPrintable(d.n<QLabel>("NetworkDates")->text()));
    QVERIFY(d.n("NetworkPicture") && d.n("NetworkDepth") && d.n("NetworkPrint") && d.n("ReferralChart") &&
            d.n("ChartPeriod"));
    QTest::mouseClick(d.n("NetworkClose"), Qt::LeftButton);
    QTRY_VERIFY(!d.network());
    QCOMPARE(d.last(), QStringLiteral("Aaa")); // closed, the main window stays on its person
    QVERIFY2(d.dialogs.allDone(), qPrintable(d.dialogs.report()));
}

// A link of the chain moves the window up to that person; a double click hands a person to the main window.
void TestNetworkWindow::chainLinksAndHandOver() {
    NetworkDesk d;
    QVERIFY(d.make());
    d.menu("mnetwork")->trigger();
    QVERIFY(d.network());
    QVERIFY(QMetaObject::invokeMethod(d.n<QLabel>("NetworkChain"), "linkActivated",
                                      Q_ARG(QString, QStringLiteral("person:%1").arg(d.ann))));
    QCOMPARE(d.network()->personId(), d.ann);
    QCOMPARE(d.n<QLabel>("NetworkChain")->text(), QStringLiteral("Referred by: <b>Ann Zed</b>"));
    QVERIFY(d.n<QLabel>("NetworkDates")->text().contains("Added: before records began"));
    QCOMPARE(d.treeLines().value(0), QStringLiteral("Ann Zed (1 / 4)"));
    auto* tree = d.n<QTreeWidget>("NetworkTree");
    QTreeWidgetItem* cy = tree->topLevelItem(0)->child(0)->child(0);
    QCOMPARE(cy->text(0), QStringLiteral("Cy Mid (1 / 1)"));
    tree->scrollToItem(cy);
    const QRect line = tree->visualItemRect(cy);
    // A double click as the mouse gives it: the first click, then the second.
    QTest::mouseClick(tree->viewport(), Qt::LeftButton, {}, line.center());
    QTest::mouseDClick(tree->viewport(), Qt::LeftButton, {}, line.center());
    QTRY_VERIFY(!d.network());
    QTRY_COMPARE(d.c<QLineEdit>("Text1")->text(), QStringLiteral("Cy"));
    QCOMPARE(d.app.settings.PendingPersonID, -1);
    QVERIFY2(d.dialogs.allDone(), qPrintable(d.dialogs.report()));
}

void TestNetworkWindow::pictureAsPdfAndPng() {
    NetworkDesk d;
    QVERIFY(d.make());
    d.menu("mnetwork")->trigger();
    QVERIFY(d.network());
    const NetworkLayout& layout = d.n<NetworkPicture>("NetworkPicture")->networkLayout();
    QStringList titles;
    for (const NetworkLayout::Box& b : layout.boxes)
        titles << b.title;
    titles.sort();
    QCOMPARE(titles, (QStringList{"Ann Zed", "Bob Aaa", "Cy Mid", "Di Mid", "Ed Mid"}));
    // Folded past the first level: Cy's box says there is more below.
    d.n<QSpinBox>("NetworkDepth")->setValue(1);
    QCOMPARE(d.n<NetworkPicture>("NetworkPicture")->networkLayout().boxes.size(), size_t(4));
    QTemporaryDir dir;
    const QString pdf = dir.filePath("network.pdf"), png = dir.filePath("network.png");
    QVERIFY(d.network()->savePicture(pdf));
    QVERIFY(d.network()->savePicture(png));
    const PdfText text = readPdfWords(pdf);
    QVERIFY2(text.error.isEmpty(), qPrintable(text.error));
    QCOMPARE(text.pages.size(), 1);
    for (const char* word : {"Referral", "Ann", "Bob", "Cy", "Di"})
        QVERIFY2(text.find(1, word), word);
    QVERIFY(!text.find(1, "Ed"));
    const QImage image(png);
    QVERIFY(!image.isNull());
    QCOMPARE(image.size(), (layout.bounds.size() * 2).toSize());
    QVERIFY(!d.network()->savePicture(dir.filePath("no such folder/network.pdf")));
}

void TestNetworkWindow::bestReferralsWithOptions() {
    NetworkDesk d;
    QVERIFY(d.make());
    auto device = std::make_shared<RecordingDevice>();
    d.w->reports().setDeviceFactory([device] { return device; });
    d.menu("mnetwork")->trigger();
    QVERIFY(d.network());
    d.n<QCheckBox>("BestAllLevels")->setChecked(true);
    QTest::mouseClick(d.n("BestPrint"), Qt::LeftButton);
    QStringList texts;
    for (const auto& e : device->texts())
        texts << e.text;
    // Ann's line counts all four below her; Bob's three; Cy's one.
    QCOMPARE(texts.mid(3), (QStringList{"Ann Zed", "", " 4 ", "Bob Aaa", "", " 3 ", "Cy Mid", "", " 1 "}));
    QVERIFY(d.network()); // the window stays for more
    QVERIFY2(d.dialogs.allDone(), qPrintable(d.dialogs.report()));
}

// A referrer of hundreds stays readable on paper: the picture goes over pages side by side, each with its title.
void TestNetworkWindow::widePictureOverPages() {
    NetworkDesk d;
    {
        DataConnection c = d.conn();
        const qint64 top = addPerson(c, {{Col::FIRST_NAME, "Top"}, {Col::LAST_NAME, "Aaa"}});
        for (int i = 0; i < 300; ++i)
            addPerson(c, {{Col::FIRST_NAME, "P"},
                          {Col::LAST_NAME, QString("Z%1").arg(i, 3, 10, QChar('0'))},
                          {Col::REFERRED, top}});
    }
    QVERIFY(d.open());
    d.menu("mnetwork")->trigger();
    QVERIFY(d.network());
    QTemporaryDir dir;
    const QString pdf = dir.filePath("wide.pdf");
    QVERIFY(d.network()->savePicture(pdf));
    const PdfText text = readPdfWords(pdf);
    QVERIFY2(text.error.isEmpty(), qPrintable(text.error));
    // 24 boxes and the fold of the other 276 in a row: wider than a page at a readable size.
    QVERIFY(text.pages.size() >= 2);
    for (int page = 1; page <= text.pages.size(); ++page)
        QVERIFY2(text.pageText(page).contains(QStringLiteral("page %1 of %2").arg(page).arg(text.pages.size())),
                 qPrintable(text.pageText(page)));
    QVERIFY(text.find(text.pages.size(), "276"));
}

QTEST_MAIN(TestNetworkWindow)
#include "tst_network_window.moc"
