// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <functional>
#include <memory>

#include <QPointer>

#include "ui/app/program_windows.h"

struct AppContext;
class frmEdit;
class frmFind;
class frmflags;

// The program's windows: the one place that makes, closes and opens them again. The start-up loads them; a
// change of the data folder closes and reopens the main window here (and every other window that has the data
// file open).
class AppWindows : public ProgramWindows {
public:
    explicit AppWindows(AppContext& app);
    ~AppWindows() override;

    // The main window's load step (hidden). People that do not read although the data file passed its
    // preparation are damage the preparation did not see: the file is repaired and the window loaded again.
    // False when it still does not load (the user has been told why).
    bool loadMain();
    // What runs when the main window is to be shown but there is none (the configuration window closed while no
    // data file could be used): the start-up goes on with the data folder chosen.
    void whenNoMain(std::function<void()> resume) { m_resume = std::move(resume); }
    // The configuration window's load step (hidden).
    void loadConfiguration();
    // The search window's creation (hidden), when there is none; it lists everybody.
    void loadFind();

    frmEdit* main() const { return m_main.get(); }
    frmflags* configuration() const { return m_flags.get(); }
    // Null once it has closed, until it is made again.
    frmFind* find() const;

    bool unloadForMove() override;
    bool reloadMain() override;
    void showMain() override;
    void showConfiguration() override;
    void showFind() override;
    void endProgram() override;
    void commitBeforeSessionEnd() override;

private:
    AppContext& m_app;
    std::unique_ptr<frmEdit> m_main;
    std::unique_ptr<frmflags> m_flags;
    // It destroys itself when it closes.
    QPointer<frmFind> m_find;
    std::function<void()> m_resume;
};
