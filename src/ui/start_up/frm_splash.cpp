// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/start_up/frm_splash.h"

#include "ui_frm_splash.h"

#include "core/app/dialogs.h"
#include "core/app/freed_memory.h"
#include "core/app/maker_info.h"
#include "core/app/paths.h"
#include "core/app/program_folder.h"
#include "core/data_file/relocation/start_during_move.h"
#include "core/db/data_connection.h"
#include "core/printing/print_job_files.h"
#include "core/records/record_source.h"
#include "ui/app/app_context.h"
#include "ui/app/busy_pointer.h"
#include "ui/app/program_end.h"
#include "ui/app/twips.h"
#include "ui/main_window/frm_edit.h"
#include "ui/start_up/app_windows.h"
#include "ui/start_up/data_folder_start.h"
#include "ui/start_up/splash_logo.h"

#include <utility>

#include <QCoreApplication>
#include <QPainter>
#include <QScreen>

namespace {
// How long a start waits for another copy's move of the data files (a large file on a slow disk takes a while).
constexpr int kMoveWaitMs = 60000;
} // namespace

frmSplash::frmSplash(AppContext& app, QWidget* parent)
    : QWidget(parent, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint), ui(new Ui::frmSplash), m_app(app) {
    ui->setupUi(this);
    setFixedSize(size());
    setFont(classicFont());
    ui->Label1->setFont(classicFont(24, false));
    ui->Label1->setText(QStringLiteral("Zindo"));
    ui->Label2->setText(QString::fromUtf8(maker::street));
    ui->Label3->setText(QString::fromUtf8(maker::street2));
    ui->Label4->setText(QString::fromUtf8(maker::city));
    ui->Label5->setText(QString::fromUtf8(maker::phone));
    ui->Label6->setText(QString::fromUtf8(maker::email));
    ui->Label7->setText(QString::fromUtf8(maker::web));
    ui->Picture1->setPixmap(splashLogo());
    ui->Picture1->setAlignment(Qt::AlignCenter);
    // Centred on the screen.
    if (const QScreen* screen = this->screen()) {
        const QRect avail = screen->geometry();
        move(avail.center().x() - width() / 2, avail.center().y() - height() / 2);
    }
}

frmSplash::~frmSplash() = default;

void frmSplash::startWhenShown(std::function<void()> sequence) {
    m_sequence = std::move(sequence);
    show();
}

void frmSplash::RefBar(int Per) {
    m_progress.push_back(Per);
    m_x2 = Per / 100.0 * 5280 + 240;
    repaint();
    // The sequence holds the event loop for seconds: what the window system asked to be drawn meanwhile (the
    // frame, a part uncovered) is drawn now. Nothing the user does is taken in here.
    QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
}

void frmSplash::paintEvent(QPaintEvent*) {
    QPainter p(this);
    // Shape1, the frame of the bar, and Prog1, the 12-pixel light grey line inside it.
    p.setPen(QPen(palette().windowText().color(), 1));
    p.setBrush(Qt::NoBrush);
    p.drawRect(QRect(px(120), px(3600), px(5535) - 1, px(255) - 1));
    const int y = px(3720);
    p.fillRect(QRect(px(240), y - 6 + 1, std::max(1, px(m_x2) - px(240)), 12), QColor(192, 192, 192));
    m_paintedX2 = m_x2;
    if (m_sequence) {
        // Run from the event loop, after this paint has reached the screen.
        QMetaObject::invokeMethod(this, std::exchange(m_sequence, {}), Qt::QueuedConnection);
    }
}

bool frmSplash::StartUP() {
    BusyPointer busy;
    RefBar(2);
    if (!m_app.files.LoadSettings(m_app.settings))
        return false;
    // Another copy of Zindo may be moving the data files: the start waits, then takes the folder named by then.
    if (!settleDataFolder(m_app.files, m_app.settings, m_app.dataLock, m_app.dialogs, kMoveWaitMs))
        return false;
    // Print jobs a killed run left (names and addresses) go; those of a copy printing now stay.
    PrintJobFiles::removeLeftovers();
    repaint();
    RefBar(20);

    m_windows = std::make_unique<AppWindows>(m_app);
    AppContext& app = m_app;
    AppWindows* windows = m_windows.get();
    // The configuration window closed while there was no main window: the start goes on with its folder.
    windows->whenNoMain([&app, windows] {
        BusyPointer busy;
        switch (startOnDataFolder(app, *windows, {})) {
        case DataStart::MainLoaded:
            showWindows(app, *windows, {});
            break;
        case DataStart::ChoosingFolder:
            break;
        case DataStart::Left:
            ProgramEnd::end(0);
            break;
        }
    });
    switch (startOnDataFolder(m_app, *m_windows, [this](int n) { RefBar(n); })) {
    case DataStart::MainLoaded:
        break;
    case DataStart::ChoosingFolder:
        hide();
        return true;
    case DataStart::Left:
        m_windows.reset();
        return false;
    }
    showWindows(m_app, *m_windows, [this](int n) { RefBar(n); });
    hide();
    return true;
}

// The rest of the start once the main window is loaded: the search and configuration windows, then the main
// window shown.
void frmSplash::showWindows(AppContext& app, AppWindows& windows, const std::function<void(int)>& progress) {
    const auto report = [&](int n) {
        if (progress)
            progress(n);
    };
    report(85);
    windows.loadFind();
    // The sequence shows the search window's load as two steps, 90 and 95, with nothing between them.
    report(90);
    report(95);
    windows.loadConfiguration();
    report(100);
    app.settings.PendingPersonID = -1;
    app.settings.PendingKeyword.clear();
    // What the load read and no longer needs goes back to the system before the program waits for the user: the
    // data file's pages its connection kept (read again from the file when needed) and the memory freed while
    // the lists were made.
    if (const std::shared_ptr<DataConnection> conn = windows.main()->Data1().connection())
        conn->releaseCache();
    giveBackFreedMemory();
    windows.main()->show();
}

std::unique_ptr<AppWindows> frmSplash::takeWindows() {
    return std::move(m_windows);
}
