// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <functional>
#include <memory>
#include <vector>

#include <QWidget>

namespace Ui {
class frmSplash;
}
struct AppContext;
class AppWindows;

// The start-up window: the maker's details and a progress bar, shown while StartUP prepares everything.
class frmSplash : public QWidget {
    Q_OBJECT
public:
    explicit frmSplash(AppContext& app, QWidget* parent = nullptr);
    ~frmSplash() override;

    // Shows the window and runs sequence once the window is on screen and painted, so the user sees the
    // progress from the first step on (a window manager maps and exposes a new window some time after show()).
    void startWhenShown(std::function<void()> sequence);
    // Moves the progress bar's right end to Per percent and repaints at once, together with whatever else of
    // the window is waiting to be drawn.
    void RefBar(int Per);
    // The whole start-up: settings, data file, the main window. Returns false when the program ended on the way.
    // Where no data file can be used, the configuration window is shown instead of the main window (see
    // startOnDataFolder).
    bool StartUP();

    // The windows StartUP made (the main window shown); the caller owns them from then on.
    std::unique_ptr<AppWindows> takeWindows();
    // Every progress value in the order reported, and the bar's right end in twips.
    const std::vector<int>& progressValues() const { return m_progress; }
    double barEndTwips() const { return m_x2; }
    // The bar's right end as last painted; negative before the first paint.
    double paintedBarEndTwips() const { return m_paintedX2; }

protected:
    void paintEvent(QPaintEvent* e) override;

private:
    static void showWindows(AppContext& app, AppWindows& windows, const std::function<void(int)>& progress);

    std::unique_ptr<Ui::frmSplash> ui;
    AppContext& m_app;
    std::unique_ptr<AppWindows> m_windows;
    std::vector<int> m_progress;
    double m_x2 = 255; // Prog1's right end, twips
    double m_paintedX2 = -1;
    std::function<void()> m_sequence; // waiting for the first paint
};
