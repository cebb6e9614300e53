#include "frm_edit.h"

#include "app/app_context.h"
#include "app/busy_pointer.h"
#include "app/program_end.h"
#include "app/twips.h"
#include "window_geometry.h"

#include <QCloseEvent>
#include <QMenuBar>
#include <QScreen>

using namespace MainGeometry;

frmEdit::frmEdit(AppContext& app, QWidget* parent)
    : QMainWindow(parent, Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint), m_app(app) {
    setObjectName(QStringLiteral("frmEdit"));
    setWindowTitle(QStringLiteral("Enter/Edit Zindo Data"));
    setFont(classicFont());
    m_client = new QWidget(this);
    m_client->setObjectName(QStringLiteral("client"));
    m_client->setAutoFillBackground(true);
    QPalette pal = m_client->palette();
    pal.setColor(QPalette::Window, QColor(192, 192, 192));
    m_client->setPalette(pal);
    setCentralWidget(m_client);
    menuBar()->setNativeMenuBar(false);
    setOuterHeight(kCompactHeight);
}

frmEdit::~frmEdit() = default;

int frmEdit::outerHeight() const {
    return twips(m_client->height()) + kNonClient;
}

void frmEdit::setOuterHeight(int heightTwips) {
    const int clientPx = std::max(0, px(heightTwips - kNonClient));
    m_client->setFixedSize(px(kClientWidth), clientPx);
    setFixedSize(px(kClientWidth), clientPx + menuBar()->sizeHint().height());
}

int frmEdit::leftTwips() const {
    return twips(frameGeometry().left());
}

int frmEdit::topTwips() const {
    return twips(frameGeometry().top());
}

void frmEdit::place() {
    const AppSettings& s = m_app.settings;
    setOuterHeight(s.MainHeight == 0 ? kCompactHeight : s.MainHeight);
    const QRect screen = this->screen() ? this->screen()->geometry() : QRect(0, 0, 1024, 768);
    const int screenW = twips(screen.width()), screenH = twips(screen.height());
    const long long left = s.MainLeft == 0 ? screenW / 2 - kOuterWidth / 2 : s.MainLeft;
    const long long top = s.MainTop == 0 ? screenH / 2 - outerHeight() / 2 : s.MainTop;
    move(px(static_cast<double>(left)), px(static_cast<double>(top)));
}

bool frmEdit::load() {
    place();
    m_app.settings.Relocating = 0;
    return true;
}

void frmEdit::ExitEdit() {
    {
        BusyPointer busy;
        AppSettings& s = m_app.settings;
        s.MainTop = topTwips();
        s.MainLeft = leftTwips();
        s.MainHeight = outerHeight();
        m_app.files.SaveWindowPlace(s);
        m_exiting = true;
        close();
    }
    ProgramEnd::end(0);
}

void frmEdit::closeEvent(QCloseEvent* e) {
    if (!m_exiting && m_app.settings.Relocating == 0) {
        e->ignore();
        ExitEdit();
        return;
    }
    e->accept();
}
