// SPDX-License-Identifier: GPL-3.0-or-later
// The main window's layout and look, driven offscreen: where every control stands, the two heights, the tab
// order, the menus, the colours, fonts and pictures, and where the window is placed on a screen.
#include "core/db/data_connection.h"
#include "ui/app/click_label.h"
#include "ui/app/program_end.h"
#include "ui/app/twips.h"
#include "ui/main_window/desk.h"
#include "ui/main_window/frm_edit.h"
#include "ui/main_window/window_geometry.h"
#include "ui/main_window/window_placement.h"

#include <QAction>
#include <QApplication>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QMap>
#include <QMenuBar>
#include <QPlainTextEdit>
#include <QScrollBar>
#include <QSet>
#include <QTest>
#include <SQLiteCpp/Database.h>

class TestMainWindowLayout : public QObject {
    Q_OBJECT
private slots:
    void init() { ProgramEnd::reset(); }

    void controlsAtTheirPlaces_data();
    void controlsAtTheirPlaces();
    void idBoxShowsTheWholeId_data();
    void idBoxShowsTheWholeId();
    void compactAndFullHeight();
    void tabOrderAndFirstFocus();
    void menuTree();
    void lookOfTheWindow();
    void placement_data();
    void placement();
};

void TestMainWindowLayout::controlsAtTheirPlaces_data() {
    QTest::addColumn<QString>("name");
    QTest::addColumn<QRect>("twipsRect");
    struct Row {
        const char* name;
        int l, t, w, h;
    };
    const Row rows[] = {
        {"Text3", 135, 240, 615, 285},
        {"Text1", 840, 240, 1575, 285},
        {"Text2", 2520, 240, 1575, 285},
        {"Text4", 4200, 240, 615, 285},
        {"Text12", 5040, 240, 2535, 285},
        {"Text5", 135, 780, 4695, 285},
        {"Text6", 120, 1320, 4095, 285},
        {"Text9", 135, 1680, 2055, 285},
        {"Text10", 2400, 1680, 495, 285},
        {"Text7", 3000, 1680, 1215, 285},
        {"Text8", 5760, 720, 1815, 285},
        {"Text13", 5760, 1080, 1815, 285},
        {"Text11", 5760, 1440, 1815, 285},
        {"Text14", 4800, 1800, 2775, 285},
        {"DBCombo1", 1320, 2160, 6255, 315},
        {"Text15", 120, 2640, 7455, 975},
        {"IDtxt", 1440, 480, 180, 285},
        {"Label3", 135, 30, 615, 255},
        {"Label6", 5040, 0, 615, 255},
        {"Label2", 135, 570, 1215, 255},
        {"Label4", 5280, 720, 495, 255},
        {"Label5", 5310, 1095, 420, 255},
        {"Label1", 135, 1110, 1095, 255},
        {"Label10", 5175, 1470, 540, 255},
        {"Label9", 2160, 1680, 255, 255},
        {"Label12", 4260, 1815, 615, 255},
        {"Label7", 165, 2160, 1095, 255},
        {"Label8", 135, 2460, 735, 255},
        {"hlp", 120, 3660, 7095, 255},
        {"RecLook", 5790, 4665, 1575, 255},
        {"blankLAB", 2880, 4440, 2175, 255},
        {"Picture4", 120, 3960, 495, 495},
        {"Picture1", 600, 3960, 495, 495},
        {"Picture2", 2280, 3960, 495, 495},
        {"Picture3", 2760, 3960, 495, 495},
        {"Picture5", 4200, 3885, 1815, 615},
        {"Picture6", 7200, 3960, 495, 495},
        {"Label11", 240, 4680, 2655, 255},
        {"ZindoBox", 2880, 4680, 2160, 285},
        {"Command1", 5040, 4680, 615, 255},
        {"Label13", 240, 5040, 735, 255},
        {"Jmp_0", 960, 5040, 255, 255},
        {"Jmp_12", 960 + 240 * 12, 5040, 255, 255},
        {"Jmp_25", 6960, 5040, 255, 255},
    };
    for (const Row& r : rows)
        QTest::newRow(r.name) << QString::fromLatin1(r.name) << QRect(r.l, r.t, r.w, r.h);
}

void TestMainWindowLayout::controlsAtTheirPlaces() {
    QFETCH(QString, name);
    QFETCH(QRect, twipsRect);
    Desk d;
    QVERIFY(d.open());
    QWidget* client = d.c("client");
    QWidget* control = d.w->findChild<QWidget*>(name);
    QVERIFY(control);
    QCOMPARE(control->parentWidget(), client); // positions are relative to the client area below the menu bar
    QCOMPARE(control->geometry(),
             QRect(px(twipsRect.left()), px(twipsRect.top()), px(twipsRect.width()), px(twipsRect.height())));
}

void TestMainWindowLayout::idBoxShowsTheWholeId_data() {
    QTest::addColumn<qint64>("id");
    QTest::newRow("one digit") << qint64(7);
    QTest::newRow("two digits") << qint64(11);
    QTest::newRow("the design's limit") << qint64(32767);
    QTest::newRow("ten digits") << qint64(2147483647);
}

// The ID box shows every digit of the ID: it grows to the right from where it stands, and no other control moves.
void TestMainWindowLayout::idBoxShowsTheWholeId() {
    QFETCH(qint64, id);
    QHash<QString, QRect> designed; // where every control stands on an empty data file
    {
        Desk empty;
        QVERIFY(empty.open());
        for (QWidget* w : empty.c("client")->findChildren<QWidget*>(Qt::FindDirectChildrenOnly))
            designed.insert(w->objectName(), w->geometry());
    }
    Desk d;
    d.conn().db().exec("INSERT INTO Data (ID, FIRST_NAME, LAST_NAME) VALUES (" + std::to_string(id) +
                       ", 'Ann', 'Lee')");
    QVERIFY(d.open());
    auto* box = d.c<QLineEdit>("IDtxt");
    const QString digits = QString::number(id);
    QCOMPARE(box->text(), digits);
    QCOMPARE(box->pos(), QPoint(px(1440), px(480)));
    QCOMPARE(box->height(), px(285));
    QVERIFY(box->width() >= px(180));
    // The digits as the box draws them when it is wide: their last ink lies inside the box's own frame.
    const QSize at = box->size();
    box->resize(px(6000), at.height());
    const QImage wide = box->grab().toImage();
    box->resize(at);
    // The middle of the wide box is far past the digits, and far from its frame: there is only paper.
    const QRgb paper = wide.pixel(wide.width() / 2, wide.height() / 2);
    int lastInk = -1; // in the image's pixels, which are the screen's (more than the window's when scaled)
    for (int x = 0; x < wide.width() / 2; ++x)
        for (int y = 3; y < wide.height() - 3; ++y)
            if (std::abs(qGray(wide.pixel(x, y)) - qGray(paper)) > 48) // clearly darker: a digit's ink
                lastInk = x;
    const qreal ink = lastInk / wide.devicePixelRatio();
    QVERIFY2(lastInk > 0 && ink < at.width() - 2,
             qPrintable(QStringLiteral("ink up to %1 in a box %2 px wide").arg(ink).arg(at.width())));
    for (QWidget* w : d.c("client")->findChildren<QWidget*>(Qt::FindDirectChildrenOnly))
        if (w != box)
            QCOMPARE(w->geometry(), designed.value(w->objectName()));
}

void TestMainWindowLayout::compactAndFullHeight() {
    Desk d;
    QVERIFY(d.open());
    QWidget* client = d.c("client");
    QCOMPARE(d.w->outerHeight(), MainGeometry::kCompactHeight);
    QCOMPARE(client->height(), 304);
    QCOMPARE(client->width(), px(7755));
    QCOMPARE(client->mapTo(d.w.get(), QPoint(0, 0)).y(), d.w->menuBar()->height());
    // Compact: the keyword row and the letter bar lie below the client area; the buttons are inside it.
    const QRect area = client->rect();
    QVERIFY(area.contains(d.c("Picture6")->geometry()));
    QVERIFY(!area.intersects(d.c("ZindoBox")->geometry()));
    QVERIFY(!area.intersects(d.c("Jmp_0")->geometry()));
    const QRect zindo = d.c("ZindoBox")->geometry();

    d.w->setOuterHeight(MainGeometry::kFullHeight);
    QCOMPARE(d.w->outerHeight(), MainGeometry::kFullHeight);
    QCOMPARE(client->height(), 360);
    QCOMPARE(d.c("ZindoBox")->geometry(), zindo); // nothing moves
    for (int i = 0; i < 26; ++i) {
        auto* letter = d.w->findChild<QLabel*>(QStringLiteral("Jmp_%1").arg(i));
        QVERIFY(letter);
        QCOMPARE(letter->text(), QString(QChar('A' + i)));
        QCOMPARE(letter->property("index").toInt(), i);
        QVERIFY(client->rect().contains(letter->geometry()));
    }
    QCOMPARE(d.c("Jmp_25")->geometry().right() + 1, px(7215)); // Z ends at 7215 twips
    // The user cannot change the size.
    QCOMPARE(d.w->minimumSize(), d.w->maximumSize());
    QVERIFY(!(d.w->windowFlags() & (Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint |
                                    Qt::WindowMinimizeButtonHint | Qt::WindowMaximizeButtonHint)));
}

void TestMainWindowLayout::tabOrderAndFirstFocus() {
    Desk d;
    QVERIFY(d.open());
    QCOMPARE(QApplication::focusWidget(), d.c("Text3"));
    QStringList order;
    QWidget* start = d.c("Text3");
    QWidget* w = start;
    do {
        if ((w->focusPolicy() & Qt::TabFocus) && w->isEnabled() && w->parentWidget() == d.c("client"))
            order << w->objectName();
        w = w->nextInFocusChain();
    } while (w != start);
    QCOMPARE(order, QString("Text3 Text1 Text2 Text4 Text12 Text5 Text6 Text9 Text10 Text7 Text8 Text13 Text11 Text14 "
                            "DBCombo1 Text15 Picture2 Picture3 Picture6 Picture4 Picture1 ZindoBox Picture5 Command1")
                        .split(' '));
    QVERIFY(!d.c("IDtxt")->isEnabled());
    // Tab walks the same way.
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
    QCOMPARE(QApplication::focusWidget(), d.c("Text1"));
}

void TestMainWindowLayout::menuTree() {
    Desk d;
    QVERIFY(d.open());
    // The entries of each menu as the window has them, up to the number the menu is laid out with; what comes
    // after them (entries beyond the laid-out ones) is checked below.
    const auto entry = [](QAction* a) {
        return a->isSeparator()
                   ? "  " + a->objectName() + "|-"
                   : "  " + a->objectName() + "|" + a->text() + "|" +
                         a->shortcut().toString(QKeySequence::PortableText) + (a->isEnabled() ? "" : "|off");
    };
    const QMap<QString, int> laidOut = {{"mpeople", 8}, {"mdata", 2}, {"mpoptions", 2},
                                        {"mprreps", 2}, {"mrep", 3},  {"minfo", 3}};
    QStringList tree;
    for (QAction* top : d.w->menuBar()->actions()) {
        QMenu* menu = top->menu();
        QVERIFY(menu);
        tree << menu->objectName() + "|" + menu->title();
        const QList<QAction*> actions = menu->actions();
        const int n = laidOut.value(menu->objectName(), int(actions.size()));
        for (int i = 0; i < std::min<int>(n, int(actions.size())); ++i)
            tree << entry(actions[i]);
        // Entries beyond the laid-out ones come after them behind one separator, each named for scripting, with an
        // access key of its own in its menu.
        if (actions.size() > n) {
            QVERIFY2(actions[n]->isSeparator(),
                     qPrintable(menu->objectName() + ": no separator before the entries added"));
            QSet<QChar> keys;
            for (int i = 0; i < n; ++i)
                if (const qsizetype amp = actions[i]->text().indexOf('&'); amp >= 0)
                    keys.insert(actions[i]->text().at(amp + 1).toLower());
            for (int i = n + 1; i < actions.size(); ++i) {
                QAction* a = actions[i];
                if (a->isSeparator())
                    continue;
                QVERIFY2(a->objectName().startsWith('m'), qPrintable(a->text()));
                const qsizetype amp = a->text().indexOf('&');
                QVERIFY2(amp >= 0 && amp + 1 < a->text().size(), qPrintable(a->objectName() + " has no access key"));
                const QChar key = a->text().at(amp + 1).toLower();
                QVERIFY2(!keys.contains(key), qPrintable(a->objectName() + ": its access key is taken in its menu"));
                keys.insert(key);
            }
        }
    }
    const QStringList expected = {
        "mpeople|&Edit",
        "  mcut|Cu&t|Ctrl+X",
        "  mcopy|&Copy|Ctrl+C",
        "  mpaste|&Paste|Ctrl+V",
        "  line|-",
        "  mnuadd|&Add a new person|",
        "  mdel|&Remove this person|",
        "  mfindme|&Search for people|",
        "  mundo|&Undo||off",
        "mdata|&Data",
        "  mimport|&Import Data|",
        "  mexport|&Export Data|",
        "mpoptions|&Options",
        "  mchdef|Change &Default printer|",
        "  mconfig|&Configure Zindo|",
        "mprreps|&Print",
        "  prninfo|Print &Summary of this person|Ctrl+P",
        "  mprnenv|Print &Envelope|Ctrl+E",
        "mrep|&Reports",
        "  mprefs|Print list of &best referrals|",
        "  mlabs|Print &Avery 5160 labels|",
        "  mprntele|Print &telephone list|",
        "minfo|&Info",
        "  mchaddr|&Change Return address|",
        "  ll|-",
        "  mabout|&About Brisol|Ctrl+I",
    };
    QCOMPARE(tree, expected);
    // The entries beyond the laid-out ones, in their menus with their captions and shortcuts.
    const auto beyond = [&](const char* menu, const char* name) {
        auto* m = d.w->findChild<QMenu*>(QLatin1String(menu));
        auto* a = d.w->findChild<QAction*>(QLatin1String(name));
        return m && a && m->actions().indexOf(a) > laidOut.value(QLatin1String(menu)) ? a : nullptr;
    };
    QAction* network = beyond("mrep", "mnetwork");
    QVERIFY(network);
    QCOMPARE(network->text(), QStringLiteral("Referral &network of this person"));
    QCOMPARE(network->shortcut(), QKeySequence(QStringLiteral("Ctrl+R")));
    QAction* sheet = beyond("mrep", "mlabelsheet");
    QVERIFY(sheet);
    QCOMPARE(sheet->text(), QStringLiteral("Label &sheet and calibration..."));
    QAction* preview = beyond("mpoptions", "mpreview");
    QVERIFY(preview && preview->isCheckable());
    QCOMPARE(preview->text(), QStringLiteral("Pre&view before printing"));
    QAction* duplicates = beyond("mpeople", "mduplicates");
    QVERIFY(duplicates && duplicates->isEnabled());
    QCOMPARE(duplicates->text(), QStringLiteral("Find &duplicates..."));
    QAction* accents = beyond("mpoptions", "maccents");
    QVERIFY(accents && accents->isCheckable());
    QCOMPARE(accents->text(), QStringLiteral("Keyword search ignores &accents"));
    QAction* sync = beyond("mpoptions", "msync");
    QVERIFY(sync);
    QCOMPARE(sync->text(), QStringLiteral("Address book &server..."));
}

void TestMainWindowLayout::lookOfTheWindow() {
    Desk d;
    QVERIFY(d.open());
    QCOMPARE(d.w->windowTitle(), QString("Enter/Edit Zindo Data"));
    const QColor grey(192, 192, 192);
    QCOMPARE(d.c("client")->palette().color(QPalette::Window), grey);
    QVERIFY(d.c("Text3")->font().bold());
    QVERIFY(!d.c("Text14")->font().bold());
    QVERIFY(!d.c("hlp")->font().bold());
    QVERIFY(!d.c("Command1")->font().bold());
    QCOMPARE(d.c("Jmp_3")->font().pointSizeF(), 9.75);
    QVERIFY(!d.c("blankLAB")->isVisibleTo(d.w.get()));
    QCOMPARE(d.c<QLabel>("blankLAB")->text(), QString("no records found"));
    QCOMPARE(d.c("blankLAB")->palette().color(QPalette::WindowText), QColor(255, 0, 0));
    QCOMPARE(d.c<QLineEdit>("ZindoBox")->text(), QString("<all>"));
    QCOMPARE(d.c<QLabel>("Label11")->text(), QString("Search all people records for:"));
    QVERIFY(d.c<QPlainTextEdit>("Text15")->verticalScrollBar()->isVisibleTo(d.w.get()));
    for (const char* p : {"Picture1", "Picture2", "Picture3", "Picture4", "Picture5", "Picture6"}) {
        auto* pic = d.c<ClickLabel>(p);
        QCOMPARE(pic->backColor(), grey);
        QVERIFY(!pic->pixmap().isNull());
    }
    QCOMPARE(d.c<ClickLabel>("Picture5")->pixmap().size(), QSize(120, 40));
    QCOMPARE(d.c<ClickLabel>("Picture4")->pixmap().size(), QSize(32, 32));
    // On screen the window is light grey and the picture of the next arrow differs from the previous one.
    const QImage shot = d.w->grab().toImage();
    const QPoint inClient = d.c("client")->mapTo(d.w.get(), QPoint(px(1500), px(4200)));
    QCOMPARE(shot.pixelColor(inClient * shot.devicePixelRatio()), grey);
    QVERIFY(d.c("Picture2")->grab().toImage() != d.c("Picture3")->grab().toImage());
}

void TestMainWindowLayout::placement_data() {
    QTest::addColumn<QRect>("screen");   // available area, pixels
    QTest::addColumn<qlonglong>("left"); // stored, twips; 0 = centred
    QTest::addColumn<qlonglong>("top");
    QTest::addColumn<int>("height"); // stored outer height, twips; 0 = none stored
    QTest::addColumn<int>("usedHeight");
    QTest::addColumn<QPoint>("topLeft"); // pixels
    // 1024 x 768 pixels are 15360 x 11520 twips; the window is 7845 twips wide, so centred it starts at
    // 7680 - 3922 = 3758 twips (251 pixels), and 5760 - 2610 = 3150 twips (210 pixels) down when compact.
    const QRect screen(0, 0, 1024, 768);
    QTest::newRow("nothing stored") << screen << 0LL << 0LL << 0 << 5220 << QPoint(251, 210);
    QTest::newRow("stored place, full height") << screen << 900LL << 1500LL << 6060 << 6060 << QPoint(60, 100);
    // 5760 - 2750 = 3010 twips (201 pixels) down for a stored 5500.
    QTest::newRow("left stored, top centred") << screen << 900LL << 0LL << 5500 << 5500 << QPoint(60, 201);
    QTest::newRow("too low a height") << screen << 900LL << 1500LL << 100 << 5220 << QPoint(60, 100);
    QTest::newRow("negative height") << screen << 900LL << 1500LL << -5 << 5220 << QPoint(60, 100);
    QTest::newRow("too high a height") << screen << 900LL << 1500LL << 99999 << 6060 << QPoint(60, 100);
    QTest::newRow("partly off the screen stays") << screen << -3000LL << 1500LL << 0 << 5220 << QPoint(-200, 100);
    // Centred at full height: 5760 - 3030 = 2730 twips (182 pixels) down.
    QTest::newRow("off every screen") << screen << -200000LL << 1500LL << 6060 << 6060 << QPoint(251, 182);
    QTest::newRow("below the screen") << screen << 900LL << 12000LL << 6060 << 6060 << QPoint(251, 182);
    // A screen to the right of the first: 15360 + 6000 - 3922 = 17438 twips (1163 pixels) across,
    // 4500 - 2610 = 1890 twips (126 pixels) down.
    QTest::newRow("second screen") << QRect(1024, 0, 800, 600) << 0LL << 0LL << 0 << 5220 << QPoint(1163, 126);
}

void TestMainWindowLayout::placement() {
    QFETCH(QRect, screen);
    QFETCH(qlonglong, left);
    QFETCH(qlonglong, top);
    QFETCH(int, height);
    QFETCH(int, usedHeight);
    QCOMPARE(WindowPlacement::usableHeight(height), usedHeight);
    QTEST(WindowPlacement::position(left, top, usedHeight, screen), "topLeft");
}

QTEST_MAIN(TestMainWindowLayout)
#include "tst_main_window_layout.moc"
