// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/printing/frm_printer.h"

#include "ui/app/app_context.h"
#include "ui/app/twips.h"
#include "ui/app/window_owner.h"

#include <QCloseEvent>
#include <QEvent>
#include <QGuiApplication>
#include <QLabel>
#include <QListWidget>
#include <QScreen>
#include <QTimer>

frmPrinter::frmPrinter(AppContext& app, const PrinterCatalog& catalog, QWidget* mainWindow)
    : QWidget(nullptr, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint), m_app(app),
      m_choice(app.settings, catalog, app.printer, app.dialogs), m_main(mainWindow) {
    setObjectName(QStringLiteral("frmPrinter"));
    setWindowTitle(QStringLiteral("Select Zindo Printer"));
    setFixedSize(px(3150), px(3090));
    setFont(classicFont());
    QPalette pal = palette();
    pal.setColor(QPalette::Window, QColor(128, 255, 255));
    setPalette(pal);
    setAutoFillBackground(true);

    m_list = new QListWidget(this);
    m_list->setObjectName(QStringLiteral("List1"));
    m_list->setGeometry(px(135), px(225), px(2865), px(2790));
    m_list->setFont(classicFont(8.25, true));
    QPalette listPal = m_list->palette();
    listPal.setColor(QPalette::Base, Qt::white);
    m_list->setPalette(listPal);
    m_list->setSelectionMode(QAbstractItemView::SingleSelection);

    m_label = new QLabel(QStringLiteral("Select Default Printer"), this);
    m_label->setObjectName(QStringLiteral("Label1"));
    m_label->setGeometry(px(0), px(-15), px(3060), px(375));
    // Centred across, at the top: the list overlaps the lower part of the label.
    m_label->setAlignment(Qt::AlignHCenter | Qt::AlignTop);
    m_label->setFont(classicFont(9.75, true));
    m_label->setAttribute(Qt::WA_TransparentForMouseEvents);
    m_label->lower();

    // A selection, by mouse or keys, is the choice; the current entry the list takes with the focus is not.
    connect(m_list, &QListWidget::itemSelectionChanged, this, [this] {
        if (m_filling || m_list->selectedItems().isEmpty())
            return;
        listCLICK(m_list->row(m_list->selectedItems().first()) + 1);
        chosen();
    });
    // Enter chooses the entry with the focus: with one entry (no printer installed) no arrow key changes the
    // selection, and the window is still never a dead end for the keyboard.
    connect(m_list, &QListWidget::itemActivated, this, [this](QListWidgetItem* item) {
        if (m_filling || !isVisible())
            return;
        listCLICK(m_list->row(item) + 1);
        chosen();
    });
}

void frmPrinter::open() {
    if (m_main)
        m_main->setEnabled(false);
    if (const QScreen* screen = QGuiApplication::primaryScreen()) {
        const QRect s = screen->geometry();
        move(s.left() + (s.width() - width()) / 2, s.top() + (s.height() - height()) / 2);
    }
    loadLIST();
    keepWithOwner(*this, m_main);
    show();
    raise();
    activateWindow();
}

void frmPrinter::loadLIST() {
    m_choice.LoadPrinterNames();
    m_filling = true;
    m_list->clear();
    m_list->addItems(m_choice.entries());
    m_filling = false;
}

void frmPrinter::chosen() {
    hide();
    if (m_main) {
        m_main->setEnabled(true);
        m_main->show();
        m_main->activateWindow();
    }
}

void frmPrinter::closeEvent(QCloseEvent* e) {
    QWidget::closeEvent(e);
    chosen();
}

void frmPrinter::changeEvent(QEvent* e) {
    QWidget::changeEvent(e);
    if (e->type() == QEvent::ActivationChange && isActiveWindow() && isVisible())
        loadLIST();
    // The main window waits disabled for a choice here: minimised (a window manager may offer it whatever the
    // window asks for), the window comes straight back, or the program would seem to hang.
    if (e->type() == QEvent::WindowStateChange && isMinimized() && isVisible())
        QTimer::singleShot(0, this, [this] {
            if (isVisible() && isMinimized()) {
                showNormal();
                raise();
                activateWindow();
            }
        });
}
