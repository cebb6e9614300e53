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
};
