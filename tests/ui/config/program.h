// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// The whole program started on a program folder of its own, for the configuration window's tests: the windows
// as the start-up makes them, and what it takes to pick a folder in the configuration window.
#include "core/db/data_connection.h"
#include "core/db/schema.h"
#include "support/people_fixture.h"
#include "support/scripted_dialogs.h"
#include "support/test_home.h"
#include "ui/app/app_context.h"
#include "ui/app/program_end.h"
#include "ui/config/frm_flags.h"
#include "ui/main_window/frm_edit.h"
#include "ui/start_up/app_windows.h"
#include "ui/start_up/frm_splash.h"

#include <memory>

#include <QDir>
#include <QFileSystemModel>
#include <QTest>
#include <QTreeView>

struct Program {
    TestHome home;
    ScriptedDialogs dialogs;
    AppContext app{dialogs, home.programFolder()};
    std::unique_ptr<AppWindows> windows;

    // Starts the program on a data file of people in the program folder. False when it did not start.
    [[nodiscard]] bool start(int people) {
        ProgramEnd::reset();
        const QString file = home.programFolder() + "/roster.mdb";
        createEmptyDataFile(file);
        {
            DataConnection conn(file);
            addNumberedPeople(conn, people);
        }
        frmSplash splash{app};
        if (!splash.StartUP())
            return false;
        windows = splash.takeWindows();
        return windows && windows->main() && windows->configuration();
    }
    frmEdit* main() const { return windows->main(); }
    frmflags* flags() const { return windows->configuration(); }
    template <class T = QWidget> T* c(const char* name) const { return flags()->findChild<T*>(QLatin1String(name)); }
    QTreeView* dir1() const { return c<QTreeView>("Dir1"); }
    // Where a folder stands in Dir1 once the folder tree has listed it (an empty rectangle until then).
    QRect placeInDir1(const QString& folder) const {
        auto* model = qobject_cast<QFileSystemModel*>(dir1()->model());
        const QModelIndex index = model->index(folder);
        if (!index.isValid())
            return {};
        dir1()->scrollTo(index);
        return dir1()->visualRect(index);
    }
    // A folder beside the program folder, made for the test.
    QString folderBeside(const QString& name) const {
        const QString path = QDir::cleanPath(home.programFolder() + "/../" + name);
        QDir().mkpath(path);
        return path;
    }
};
