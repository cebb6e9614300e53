// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/exchange/frm_import.h"

#include "ui_frm_import.h"

#include "ui/app/twips.h"
#include "ui/app/window_owner.h"

#include <QApplication>
#include <QCloseEvent>
#include <QFontMetrics>
#include <QKeyEvent>
#include <QScreen>

namespace {
// What a title bar needs beside its caption: the icon, up to three buttons and the margins.
constexpr int kTitleBarRoom = 140;
} // namespace

frmIMPORT::frmIMPORT(QWidget* mainWindow)
    : QWidget(nullptr, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint),
      ui(new Ui::frmIMPORT) {
    ui->setupUi(this);
    // The caption's letters stand apart, and the title bar also holds the icon and the buttons: the window is as
    // wide as the caption needs there, at least as designed; the name and the bar below take the width.
    QFont titleFont = QApplication::font();
    titleFont.setBold(true);
    const int wide = qMax(width(), QFontMetrics(titleFont).horizontalAdvance(windowTitle()) + kTitleBarRoom);
    const int more = wide - width();
    for (QWidget* w : {static_cast<QWidget*>(ui->whatIMP), static_cast<QWidget*>(ui->progress)})
        w->resize(w->width() + more, w->height());
    setFixedSize(wide, height());
    setFont(classicFont());
    ui->whatIMP->setFont(classicFont(13.5, false));
    // The load step centres the window on the screen.
    if (const QScreen* screen = this->screen()) {
        const QRect area = screen->geometry();
        move(area.center().x() - width() / 2, area.center().y() - height() / 2);
    }
    keepWithOwner(*this, mainWindow);
}

frmIMPORT::~frmIMPORT() = default;

void frmIMPORT::showPerson(const QString& name, double share) {
    ui->whatIMP->setText(name);
    ui->progress->setValue(qBound(0, qRound(share * ui->progress->maximum()), ui->progress->maximum()));
    repaint();
}

QLabel* frmIMPORT::whatIMP() const {
    return ui->whatIMP;
}

int frmIMPORT::progressValue() const {
    return ui->progress->value();
}

void frmIMPORT::closeEvent(QCloseEvent* e) {
    // Only the import ends the window, when it is done; the user's close is a wish to stop, which it asks about.
    e->ignore();
    m_stopRequested = true;
}

void frmIMPORT::keyPressEvent(QKeyEvent* e) {
    if (e->key() == Qt::Key_Escape) {
        m_stopRequested = true;
        return;
    }
    QWidget::keyPressEvent(e);
}
