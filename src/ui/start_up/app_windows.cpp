// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/start_up/app_windows.h"

#include "core/app/dialogs.h"
#include "core/app/kept_settings.h"
#include "core/data_file/data_file_preparation.h"
#include "ui/app/app_context.h"
#include "ui/app/program_end.h"
#include "ui/config/frm_flags.h"
#include "ui/main_window/button_images.h"
#include "ui/main_window/frm_edit.h"
#include "ui/search/frm_find.h"

#include <sqlite3.h>

// Makes, shows and destroys the main, configuration and search windows, and enters itself in the
// context, through which other windows reach it. The search window borrows the main window's
// people, so it is made only once there is a main window and is deleted before it. A change of
// data folder calls unloadForMove and then reloadMain, with Relocating set in between.
AppWindows::AppWindows(AppContext& app) : m_app(app) {
    m_app.windows = this;
}

AppWindows::~AppWindows() {
    // The search window has no parent to delete it. If it has already closed, the QPointer is null
    // and nothing happens.
    delete m_find.data();
    if (m_app.windows == this)
        m_app.windows = nullptr;
}

bool AppWindows::loadMain() {
    std::optional<DataError> failure;
    for (int attempt = 0; attempt < 2; ++attempt) {
        auto main = std::make_unique<frmEdit>(m_app);
        if (main->load(&failure)) {
            m_main = std::move(main);
            return true;
        }
        main.reset(); // its connections to the data file are closed before a repair
        // The low byte of an extended SQLite code is its primary code: 267 & 0xff is 11,
        // SQLITE_CORRUPT.
        const int code = failure->sqliteCode() & 0xff;
        // Only damage is worth a repair, and only once: a second failure, or another kind of
        // error, goes straight to the message.
        if (attempt > 0 || (code != SQLITE_CORRUPT && code != SQLITE_NOTADB))
            break;
        PreparationSteps steps;
        steps.backupsKept = backupsKept(m_app.settings);
        steps.removedDaysKept = removedDaysKept(m_app.settings);
        if (repairUnreadDataFile(m_app.settings.DataFolder, m_app.dialogs, steps, m_app.dataLock) !=
            PreparedFile::Ready)
            return false; // told by the repair
    }
    m_app.dialogs.message(failure->message());
    return false;
}

void AppWindows::loadConfiguration() {
    if (!m_flags)
        m_flags = std::make_unique<frmflags>(m_app, ButtonImages::exit(), ButtonImages::windowIcon());
    if (!m_flags->loaded())
        m_flags->load();
}

void AppWindows::loadFind() {
    if (m_find || !m_main)
        return;
    m_find = new frmFind(m_app, m_main->people(), ButtonImages::exit());
    // Closing deletes the window and so clears m_find, and the next loadFind makes a new one.
    m_find->setAttribute(Qt::WA_DeleteOnClose);
}

void AppWindows::showFind() {
    loadFind();
    if (!m_find)
        return;
    m_find->show();
    m_find->activateWindow();
    if (m_main)
        m_main->hide();
}

bool AppWindows::unloadForMove() {
    // Storing comes first: if it fails, no window has been closed and the flag is not yet up.
    if (m_main && !m_main->storeBeforeUnload())
        return false;
    // Its close request does nothing more while the flag is up.
    m_app.settings.Relocating = -1;
    // The search window reads the data file through the main window's connection: both go now, not later.
    delete m_find.data();
    if (m_main) {
        m_main->close();
        m_main.reset();
    }
    return true;
}

bool AppWindows::reloadMain() {
    const bool loaded = loadMain();
    // Cleared even when loading failed; while it is set, a closing search window does not bring up
    // the main window.
    m_app.settings.Relocating = 0;
    return loaded;
}

void AppWindows::showMain() {
    // With no main window the resume function takes over, if one was given.
    if (!m_main) {
        if (m_resume)
            m_resume();
        return;
    }
    m_main->setEnabled(true);
    m_main->show();
    m_main->activateWindow();
}

void AppWindows::showConfiguration() {
    if (m_main)
        m_main->hide();
    loadConfiguration();
    m_flags->show();
    m_flags->activateWindow();
}

frmFind* AppWindows::find() const {
    return m_find.data();
}

void AppWindows::endProgram() {
    // The main window runs its own way out; the program is ended directly only when there is none.
    if (m_main)
        m_main->ExitEdit();
    else
        ProgramEnd::end(0);
}

void AppWindows::commitBeforeSessionEnd() {
    if (m_main)
        m_main->commitBeforeSessionEnd();
}
