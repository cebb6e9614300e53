// SPDX-License-Identifier: GPL-3.0-or-later
// The windows as a screen reader finds them: walked through Qt's accessibility tree, every control a user can reach
// has a name in words (never its object name), the picture buttons are buttons that can be pressed, and pressing
// one through the tree does what a click does.
#include "core/search/people_index.h"
#include "ui/config/frm_flags.h"
#include "ui/main_window/desk.h"
#include "ui/network/frm_network.h"
#include "ui/search/frm_find.h"

#include <QAccessible>
#include <QComboBox>
#include <QTest>

namespace {

struct Found {
    QString objectName;
    QAccessible::Role role;
    QString name;
    QString description;
};

// Every interface below root whose object is a named widget, depth first.
void walk(QAccessibleInterface* node, QList<Found>& out, int depth = 0) {
    if (!node || depth > 20)
        return;
    if (QObject* o = node->object(); o && o->isWidgetType() && !o->objectName().isEmpty())
        out.append(
            {o->objectName(), node->role(), node->text(QAccessible::Name), node->text(QAccessible::Description)});
    for (int i = 0; i < node->childCount(); ++i)
        walk(node->child(i), out, depth + 1);
}

QList<Found> tree(QWidget* window) {
    QList<Found> out;
    walk(QAccessible::queryAccessibleInterface(window), out);
    return out;
}

// The named controls a user reaches: those that take the focus, the picture buttons and the letters.
QStringList unnamed(QWidget* window, const QList<Found>& found) {
    QStringList out;
    for (const Found& f : found) {
        auto* w = window->findChild<QWidget*>(f.objectName);
        if (!w || w->isWindow())
            continue;
        const bool reached = (w->focusPolicy() & Qt::TabFocus) || w->inherits("ClickLabel");
        if (reached && (f.name.trimmed().isEmpty() || f.name == f.objectName))
            out << f.objectName;
    }
    return out;
}

const Found* find(const QList<Found>& found, const QString& objectName) {
    for (const Found& f : found)
        if (f.objectName == objectName)
            return &f;
    return nullptr;
}

} // namespace

class TestAccessibility : public QObject {
    Q_OBJECT
private slots:
    void initTestCase() { QAccessible::setActive(true); }

    void mainWindowControls_data() {
        QTest::addColumn<QString>("objectName");
        QTest::addColumn<int>("role");
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("description");
        QTest::newRow("add") << "Picture4" << int(QAccessible::Button) << "Add a new person"
                             << "add a new person";
        QTest::newRow("exit") << "Picture6" << int(QAccessible::Button) << "Exit Zindo"
                              << "Exit Zindo";
        QTest::newRow("envelope") << "Picture1" << int(QAccessible::Button) << "Print an envelope for this person"
                                 << "prints current person's information";
        QTest::newRow("keyword") << "Picture5" << int(QAccessible::Button) << "Search by keyword"
                                 << "zindo people based on keyword";
        QTest::newRow("letter A") << "Jmp_0" << int(QAccessible::Button) << "Jump to last names starting with A"
                                  << "Jump to last name 'A'";
        QTest::newRow("letter Z") << "Jmp_25" << int(QAccessible::Button) << "Jump to last names starting with Z"
                                  << "Jump to last name 'Z'";
        QTest::newRow("prefix") << "Text3" << int(QAccessible::EditableText) << "Prefix"
                                << "prefix for person's name, ie: Mr, Ms, Dr";
        QTest::newRow("referred by") << "DBCombo1" << int(QAccessible::ComboBox) << "Referred by"
                                     << "person who referred this person to you";
        QTest::newRow("keyword box") << "ZindoBox" << int(QAccessible::EditableText) << "Search all people for"
                                     << "show records containing this word";
    }
    void mainWindowControls() {
        QFETCH(QString, objectName);
        QFETCH(int, role);
        QFETCH(QString, name);
        QFETCH(QString, description);
        Desk d;
        QVERIFY(d.open());
        const QList<Found> found = tree(d.w.get());
        const Found* f = find(found, objectName);
        QVERIFY2(f, qPrintable(objectName + " is not in the accessibility tree"));
        QCOMPARE(int(f->role), role);
        QCOMPARE(f->name, name);
        QCOMPARE(f->description, description);
    }

    // Nothing a user reaches is left without a name, in any of the windows with controls.
    void everyReachedControlIsNamed() {
        Desk d;
        QVERIFY(d.open());
        QCOMPARE(unnamed(d.w.get(), tree(d.w.get())), QStringList());

        auto conn = std::make_shared<DataConnection>(d.app.dataFile());
        frmFind find(d.app, std::make_shared<PeopleIndex>(conn), QPixmap());
        find.show();
        QCOMPARE(unnamed(&find, tree(&find)), QStringList());

        frmflags flags(d.app, QPixmap(), QIcon());
        flags.show();
        QCOMPARE(unnamed(&flags, tree(&flags)), QStringList());

        frmNetwork network(d.app, 1, {});
        network.show();
        QCOMPARE(unnamed(&network, tree(&network)), QStringList());
    }

    // The press action of a picture button does what its click does: here, a new person is begun.
    void pressActionAddsAPerson() {
        Desk d;
        QVERIFY(d.open());
        d.typeFirstPerson();
        QAccessibleInterface* next = QAccessible::queryAccessibleInterface(d.c("Picture3"));
        QVERIFY(next && next->actionInterface());
        QVERIFY(next->actionInterface()->actionNames().contains(QAccessibleActionInterface::pressAction()));
        next->actionInterface()->doAction(QAccessibleActionInterface::pressAction());
        QCOMPARE(d.stored("SELECT count(*) FROM Data WHERE LAST_NAME = 'Smith'"), 1);
    }
};

QTEST_MAIN(TestAccessibility)
#include "tst_accessibility.moc"
