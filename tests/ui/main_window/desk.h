// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// The main window on a data file of its own, for the window tests.
#include "core/db/data_connection.h"
#include "core/db/schema.h"
#include "support/scripted_dialogs.h"
#include "support/test_home.h"
#include "ui/app/app_context.h"
#include "ui/main_window/frm_edit.h"

#include <memory>

#include <SQLiteCpp/Database.h>

#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QTest>

// A program folder with a data file in it, the context every window shares, and the main window on top.
struct Desk {
    TestHome home;
    ScriptedDialogs dialogs;
    AppContext app{dialogs, home.programFolder()};
    std::unique_ptr<frmEdit> w;

    Desk() {
        app.settings.DataFolder = home.programFolder();
        createEmptyDataFile(app.dataFile());
    }
    DataConnection conn() const { return DataConnection(app.dataFile()); }
    // The data file made again as another tool might have made it, with a text column that holds fewer
    // characters than the window's field lets the user type.
    void narrowColumn(Col column, int size) {
        QFile::remove(app.dataFile());
        DataConnection c(app.dataFile(), DataConnection::Mode::Create);
        const QString check = QStringLiteral("length(%1) <= ").arg(QLatin1String(columnInfo(column).name));
        for (QString statement : schemaStatements()) {
            statement.replace(check + QString::number(columnInfo(column).size), check + QString::number(size));
            c.db().exec(statement.toStdString());
        }
    }
    int stored(const char* sql) const {
        DataConnection c(app.dataFile(), DataConnection::Mode::ReadOnly);
        return c.db().execAndGet(sql).getInt();
    }
    // Loads the window, shows it and makes it the active window, as the start-up does.
    [[nodiscard]] bool open() {
        w = std::make_unique<frmEdit>(app);
        if (!w->load())
            return false;
        w->show();
        w->activateWindow();
        return QTest::qWaitForWindowActive(w.get());
    }
    template <class T = QWidget> T* c(const char* name) const { return w->findChild<T*>(QLatin1String(name)); }
    QString hlp() const { return c<QLabel>("hlp")->text(); }
    QString recLook() const { return c<QLabel>("RecLook")->text(); }
    QString last() const { return c<QLineEdit>("Text2")->text(); }
    bool prevShown() const { return c("Picture2")->isVisibleTo(w.get()); }
    bool nextShown() const { return c("Picture3")->isVisibleTo(w.get()); }
    void click(const char* picture) const { QTest::mouseClick(c(picture), Qt::LeftButton); }

    // A first person typed into the name fields: "Mr John Smith".
    void typeFirstPerson() const {
        QTest::keyClicks(c("Text3"), "Mr");
        QTest::keyClicks(c("Text1"), "John");
        QTest::keyClicks(c("Text2"), "Smith");
    }
    // The fields still show that person, and the next arrow stores it as the only person with no question
    // asked. Empty when so; otherwise what is wrong.
    QString firstPersonKeptAndStored() {
        const QString shown = c<QLineEdit>("Text3")->text() + ' ' + c<QLineEdit>("Text1")->text() + ' ' + last();
        if (shown != QLatin1String("Mr John Smith"))
            return QStringLiteral("the fields show \"%1\"").arg(shown);
        click("Picture3");
        if (!dialogs.allDone())
            return dialogs.report();
        if (stored("SELECT count(*) FROM Data WHERE PREFIX = 'Mr' AND FIRST_NAME = 'John' AND LAST_NAME = 'Smith'") !=
                1 ||
            stored("SELECT count(*) FROM Data") != 1)
            return QStringLiteral("the person was not stored as the only one");
        return {};
    }
};
