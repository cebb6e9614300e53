#include "ui/start_up/app_windows.h"

#include "ui/app/app_context.h"
#include "ui/config/frm_flags.h"
#include "ui/main_window/button_images.h"
#include "ui/main_window/frm_edit.h"

AppWindows::AppWindows(AppContext& app) : m_app(app) {
    m_app.windows = this;
}

AppWindows::~AppWindows() {
    if (m_app.windows == this)
        m_app.windows = nullptr;
}

bool AppWindows::loadMain() {
    auto main = std::make_unique<frmEdit>(m_app);
    if (!main->load())
        return false;
    m_main = std::move(main);
    return true;
}

void AppWindows::loadConfiguration() {
    if (!m_flags)
        m_flags = std::make_unique<frmflags>(m_app, ButtonImages::exit(), ButtonImages::windowIcon());
    if (!m_flags->loaded())
        m_flags->load();
}

bool AppWindows::unloadForMove() {
    if (m_main && !m_main->storeBeforeUnload())
        return false;
    // Its close request does nothing more while the flag is up.
    m_app.settings.Relocating = -1;
    if (m_main) {
        m_main->close();
        m_main.reset();
    }
    return true;
}

bool AppWindows::reloadMain() {
    const bool loaded = loadMain();
    m_app.settings.Relocating = 0;
    return loaded;
}

void AppWindows::showMain() {
    if (!m_main)
        return;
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
