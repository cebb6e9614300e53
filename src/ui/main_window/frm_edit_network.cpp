// SPDX-License-Identifier: GPL-3.0-or-later
// The referral network of the person on screen: the Reports menu's entry and the small button at the end of the
// "Referred by:" row open frmNetwork over the main window.
#include "ui/main_window/frm_edit.h"

#include "ui_frm_edit.h"

#include "core/db/data_error.h"
#include "ui/app/app_context.h"
#include "ui/app/click_label.h"
#include "ui/app/twips.h"
#include "ui/main_window/main_window_look.h"
#include "ui/network/frm_network.h"
#include "ui/printing/report_actions.h"

#include "core/app/dialogs.h"

#include <QPainter>
#include <QPixmap>

namespace {
// Three people, one above two, joined: what the button opens.
QPixmap networkGlyph(QSize size) {
    QPixmap pm(size);
    pm.fill(Qt::transparent);
    QPainter p(&pm);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(QPen(Qt::black, 1));
    const qreal w = size.width(), h = size.height();
    const QPointF top(w / 2, h * 0.3), left(w * 0.2, h * 0.72), right(w * 0.8, h * 0.72);
    p.drawLine(top, left);
    p.drawLine(top, right);
    p.setBrush(Qt::black);
    for (const QPointF& at : {top, left, right})
        p.drawEllipse(at, 1.6, 1.6);
    return pm;
}
} // namespace

void frmEdit::connectNetwork() {
    auto* button = new ClickLabel(ui->client);
    button->setObjectName(QStringLiteral("NetworkButton"));
    // In the free strip at the end of the "Referred by:" row, so no control of the laid-out window moves.
    button->setGeometry(px(7590), px(2160), px(150), px(315));
    button->setBackColor(MainWindowLook::kLightGrey);
    button->setAlignment(Qt::AlignCenter);
    button->setPixmap(networkGlyph(button->size()));
    button->setToolTip(QStringLiteral("Referral network of this person"));
    button->setAccessibleName(QStringLiteral("Referral network of this person"));
    button->setAccessibleDescription(QStringLiteral("who referred this person, and whom they referred"));
    button->show();
    connect(button, &ClickLabel::clicked, this, [this] { NetworkOfPerson(); });
    connect(ui->mnetwork, &QAction::triggered, this, [this] { NetworkOfPerson(); });
}

void frmEdit::NetworkOfPerson() {
    if (m_network)
        return;
    guarded([this] {
        // The network counts the referrals as stored: a referrer just chosen counts too.
        storeTyped();
        const qint64 id = ui->IDtxt->text().toLongLong();
        if (id <= 0) {
            m_app.dialogs.message(QStringLiteral("This person is not stored yet."));
            return;
        }
        m_network = new frmNetwork(
            m_app, id,
            [this](const std::vector<ReportRows::Referrer>& lines) { m_reports->PrnBestReferalLines(lines); }, this);
        m_network->setAttribute(Qt::WA_DeleteOnClose);
        // Back in the main window, a person chosen there is handed over as from the search window.
        connect(m_network, &QDialog::finished, this, [this] { Activate(); });
        m_network->open();
    });
}
