// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// The program's windows as the start-up made them, for a window that closes, opens or shows another: the
// configuration window closes the main window and the search window for a change of the data folder and opens
// the main window again on the new folder; the main window's menu opens the configuration window and the search
// window. The one place
// that makes the windows implements it, so every window that has the data file open joins the change there.
class ProgramWindows {
public:
    virtual ~ProgramWindows() = default;

    // Closes every window that has the data file open (the search window and the main window, which first
    // stores its pending edit). False when the pending edit could not be stored (the user has been told): then
    // nothing is closed.
    virtual bool unloadForMove() = 0;
    // Opens the main window again on the data folder, hidden. False when its data file does not open (told).
    virtual bool reloadMain() = 0;
    // Enables and shows the main window.
    virtual void showMain() = 0;
    // Hides the main window and shows the configuration window, loading it again when it was closed.
    virtual void showConfiguration() = 0;
    // Shows the search window (made again when it was closed) and hides the main window.
    virtual void showFind() = 0;
    // Ends the program as the main window's exit button does (the pending edit stored, the placement saved), or at
    // once when there is no main window: what a shutdown signal does.
    virtual void endProgram() = 0;
    // Stores the pending edit and saves the placement, and goes on: the desktop's session is about to end.
    virtual void commitBeforeSessionEnd() = 0;
};
