// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/search/frm_find.h"

#include "ui_frm_find.h"

#include "core/app/dialogs.h"
#include "core/app/phone_format.h"
#include "core/db/data_error.h"
#include "core/search/finder_query.h"
#include "core/search/people_index.h"
#include "ui/app/app_context.h"
#include "ui/app/assistive_names.h"
#include "ui/app/busy_pointer.h"
#include "ui/app/program_windows.h"
#include "ui/app/twips.h"
#include "ui/search/choosing_click.h"
#include "ui/search/find_images.h"
#include "ui/search/finder_list.h"

#include <QApplication>
#include <QCloseEvent>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QScreen>

namespace {
const QColor kLightGrey(192, 192, 192);
// Far more than a screen of lines, and few enough to be laid out in a fraction of a millisecond.
constexpr int kLinesLaidOutAtOnce = 1000;

bool isEnter(const QEvent* e) {
    if (e->type() != QEvent::KeyPress)
        return false;
    const int key = static_cast<const QKeyEvent*>(e)->key();
    return key == Qt::Key_Return || key == Qt::Key_Enter;
}

// The focus moved to another control of the program, not away with a window or a menu.
bool leftForAnotherControl(const QEvent* e) {
    if (e->type() != QEvent::FocusOut)
        return false;
    const Qt::FocusReason reason = static_cast<const QFocusEvent*>(e)->reason();
    return reason != Qt::ActiveWindowFocusReason && reason != Qt::PopupFocusReason;
}
} // namespace

frmFind::frmFind(AppContext& app, std::shared_ptr<PeopleIndex> people, const QPixmap& exitImage, QWidget* parent)
    : QWidget(parent, Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint), ui(new Ui::frmFind), m_app(app),
      m_people(std::move(people)) {
    ui->setupUi(this);
    setFixedSize(size());
    setWindowIcon(FindImages::windowIcon());
    AssistiveNames::nameFindWindow(this);
    setFont(classicFont());
    // The desktop's button face behind the controls.
    QPalette pal = palette();
    pal.setColor(QPalette::Window, pal.color(QPalette::Button));
    setPalette(pal);
    setAutoFillBackground(true);

    QFont listFont(QStringLiteral("Arial"));
    listFont.setPointSizeF(9);
    listFont.setBold(false); // not the window's bold
    ui->DBList1->setFont(listFont);
    // The lines on screen are laid out at once and the rest in batches while the program waits for the user:
    // laying out all 32,767 lines before the first paint took most of the time of a new list.
    ui->DBList1->setLayoutMode(QListView::Batched);
    ui->DBList1->setBatchSize(kLinesLaidOutAtOnce);
    m_list = new FinderList(m_people, this);
    // The list of everybody is made when it is first shown or asked for: at start-up the window is made hidden,
    // and reading the people then would only make the user wait for the main window.
    m_list->fillWhenAsked([this] { fillLines(); });
    ui->DBList1->setModel(m_list);
    ui->Picture6->setPixmap(exitImage);
    ui->Picture1->setPixmap(FindImages::searchButton());
    for (ClickLabel* picture : {ui->Picture6, ui->Picture1}) {
        picture->setAlignment(Qt::AlignCenter);
        picture->setBackColor(kLightGrey);
    }

    // The list follows once the keys typed so far are in: keys typed faster than the list is made make it once.
    m_follow.setSingleShot(true);
    m_follow.setInterval(0);
    connect(&m_follow, &QTimer::timeout, this, [this] { followTyping(); });
    connect(ui->Text1, &QLineEdit::textChanged, this, [this] {
        m_changed = -1;
        if (!m_applying && isVisible())
            m_follow.start();
    });
    ui->Text1->installEventFilter(this);
    ui->DBList1->installEventFilter(this);
    ui->DBList1->viewport()->installEventFilter(this);
    connect(ui->DBList1, &QAbstractItemView::clicked, this, [this](const QModelIndex& line) {
        if (std::exchange(m_ignoreClick, false) || !line.isValid())
            return;
        ChoosingClick::swallowSecondClick(m_pressedAt);
        listCLICK(line);
    });
    connect(ui->Picture1, &ClickLabel::clicked, this, [this] { applySearch(); });
    connect(ui->Picture6, &ClickLabel::clicked, this, [this] { goBack(); });

    m_app.settings.PendingPersonID = -1;
}

frmFind::~frmFind() = default;

void frmFind::finder() {
    BusyPointer busy;
    fillLines();
    // The list is drawn now; what the user does meanwhile waits.
    QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
}

void frmFind::fillLines() {
    QString P = ui->Text1->text();
    if (P.isEmpty())
        P = QStringLiteral("*");
    try {
        m_list->setLines(finderHits(*m_people, P));
        m_filledFrom = m_people->generation();
    } catch (const DataError& e) {
        m_list->setLines({});
        m_app.dialogs.message(e.message());
    }
}

void frmFind::followTyping() {
    QString P = ui->Text1->text();
    if (P.isEmpty())
        P = QStringLiteral("*");
    try {
        m_list->setLines(finderHits(*m_people, P));
        m_filledFrom = m_people->generation();
    } catch (const DataError&) {
        // The search on Enter or on leaving the box tells the user.
    }
}

void frmFind::applySearch() {
    if (!m_changed)
        return;
    // The search makes the list itself, for the text laid out (a telephone number).
    m_follow.stop();
    m_applying = true;
    ui->Text1->setText(FormatPhone(ui->Text1->text()));
    m_applying = false;
    m_changed = 0;
    finder();
}

void frmFind::listCLICK(const QModelIndex& line) {
    // A click beside the lines chooses nobody, and the window stays.
    if (!line.isValid())
        return;
    m_app.settings.PendingPersonID = line.data(FinderList::IdRole).toLongLong();
    m_app.settings.PendingKeyword = ui->Text1->text();
    close();
}

void frmFind::goBack() {
    m_app.settings.PendingPersonID = -1;
    m_app.settings.PendingKeyword = ui->Text1->text();
    close();
}

void frmFind::refillWhenChanged() {
    try {
        m_people->catchUp();
    } catch (const DataError&) {
        // finder() tells the user.
        m_filledFrom = -1;
    }
    if (m_people->generation() != m_filledFrom)
        finder();
}

void frmFind::activated() {
    if (const QScreen* screen = this->screen()) {
        const QRect area = screen->geometry();
        const QSize outer = frameGeometry().size();
        move(area.center().x() - outer.width() / 2, area.center().y() - outer.height() / 2);
    }
    ui->Text1->setFocus();
    m_changed = 0;
}

bool frmFind::event(QEvent* e) {
    if (e->type() == QEvent::Show)
        refillWhenChanged();
    if (e->type() == QEvent::WindowActivate)
        activated();
    return QWidget::event(e);
}

bool frmFind::eventFilter(QObject* watched, QEvent* e) {
    if (watched == ui->Text1) {
        if (isEnter(e)) {
            applySearch();
            return true;
        }
        if (leftForAnotherControl(e)) {
            const bool searches = changed();
            applySearch();
            // Pressed on the list: the lines under the pointer are new.
            m_refilledByPress = searches && static_cast<QFocusEvent*>(e)->reason() == Qt::MouseFocusReason &&
                                QApplication::focusWidget() == ui->DBList1;
        }
    } else if (watched == ui->DBList1->viewport()) {
        if (e->type() == QEvent::MouseButtonPress) {
            m_ignoreClick = std::exchange(m_refilledByPress, false);
            m_pressedAt = static_cast<QMouseEvent*>(e)->globalPosition().toPoint();
        }
    } else if (watched == ui->DBList1 && isEnter(e)) {
        // Enter on the line the arrow keys went to chooses it, as a click does.
        listCLICK(ui->DBList1->currentIndex());
        return true;
    }
    return QWidget::eventFilter(watched, e);
}

void frmFind::closeEvent(QCloseEvent* e) {
    e->accept();
    emit closed();
    if (m_app.settings.Relocating == 0 && m_app.windows)
        m_app.windows->showMain();
}
