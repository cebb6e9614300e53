// SPDX-License-Identifier: GPL-3.0-or-later
// The referral network window on a real X server: Ctrl+R typed in a field opens it over the main window, the
// picture shows the person's box in view, and a double click on a box there hands that person to the main window.
#include "support/people_fixture.h"
#include "ui/app/program_end.h"
#include "ui/main_window/desk.h"
#include "ui/network/frm_network.h"
#include "ui/network/network_picture.h"

#include <QScrollArea>
#include <QTabWidget>

class TestNetworkOnScreen : public QObject {
    Q_OBJECT
private slots:
    void init() { ProgramEnd::reset(); }
    void openChooseAndHandOver();
};

void TestNetworkOnScreen::openChooseAndHandOver() {
    Desk d;
    qint64 top = 0;
    {
        DataConnection c = d.conn();
        const qint64 root = addPerson(c, {{Col::FIRST_NAME, "Root"}, {Col::LAST_NAME, "Zed"}});
        top = addPerson(c, {{Col::FIRST_NAME, "Top"}, {Col::LAST_NAME, "Aaa"}, {Col::REFERRED, root}});
        for (int i = 0; i < 40; ++i)
            addPerson(c, {{Col::FIRST_NAME, "P"},
                          {Col::LAST_NAME, QString("M%1").arg(i, 2, 10, QChar('0'))},
                          {Col::REFERRED, top}});
    }
    QVERIFY(d.open());
    QTest::keyClick(d.c("Text1"), Qt::Key_R, Qt::ControlModifier);
    auto* network = d.w->findChild<frmNetwork*>(QStringLiteral("frmNetwork"));
    QVERIFY(network);
    QVERIFY(QTest::qWaitForWindowActive(network));
    network->findChild<QTabWidget*>(QStringLiteral("NetworkTabs"))->setCurrentIndex(1);
    auto* picture = network->findChild<NetworkPicture*>(QStringLiteral("NetworkPicture"));
    auto* area = network->findChild<QScrollArea*>(QStringLiteral("NetworkPictureArea"));
    QTRY_VERIFY(picture->isVisible());
    // The person's box is in view, not the picture's left edge.
    const NetworkLayout& layout = picture->networkLayout();
    QRectF mine, rootBox;
    for (const NetworkLayout::Box& b : layout.boxes) {
        if (b.centre)
            mine = b.rect;
        if (b.title == QLatin1String("Root Zed"))
            rootBox = b.rect;
    }
    QVERIFY(!mine.isEmpty() && !rootBox.isEmpty());
    const QRect shown(picture->mapFrom(area->viewport(), QPoint(0, 0)), area->viewport()->size());
    QVERIFY2(shown.contains(mine.toRect()), "the person's box is out of view");
    // The referrer above, chosen with a double click in the picture.
    QTest::mouseClick(picture, Qt::LeftButton, {}, rootBox.center().toPoint());
    QTest::mouseDClick(picture, Qt::LeftButton, {}, rootBox.center().toPoint());
    QTRY_VERIFY(!d.w->findChild<frmNetwork*>(QStringLiteral("frmNetwork")));
    QTRY_COMPARE(d.last(), QStringLiteral("Zed"));
    QVERIFY(QTest::qWaitForWindowActive(d.w.get()));
    QVERIFY2(d.dialogs.allDone(), qPrintable(d.dialogs.report()));
}

QTEST_MAIN(TestNetworkOnScreen)
#include "tst_network_on_screen.moc"
