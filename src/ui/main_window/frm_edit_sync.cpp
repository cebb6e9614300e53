// SPDX-License-Identifier: GPL-3.0-or-later
// The sync with an address book server: the Options menu's entry opens frmSync; a sync runs at start, every few
// minutes and on "Sync now", on a worker thread, and the help line says when one runs and how it ended.
#include "ui/main_window/frm_edit.h"

#include "ui_frm_edit.h"

#include "core/sync/sync_settings.h"
#include "ui/app/app_context.h"
#include "ui/app/window_owner.h"
#include "ui/main_window/menu_extras.h"
#include "ui/sync/frm_sync.h"
#include "ui/sync/sync_password.h"
#include "ui/sync/sync_runner.h"

#include <QAction>
#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <QTimer>

#include <memory>

namespace {
constexpr int kEveryFewMinutes = 5 * 60 * 1000;
}

void frmEdit::connectSync() {
    m_syncRunner =
        std::make_unique<SyncRunner>([this] { return m_app.dataFile(); },
                                     [this] { return ui->IDtxt->text().trimmed().toLongLong(); }, this, &m_app.dialogs);
    SyncRunner& runner = *m_syncRunner;
    auto* entry = addAfterSpecified(ui->mpoptions, 2, new QAction(QStringLiteral("Address book &server..."), this));
    entry->setObjectName(QStringLiteral("msync"));
    connect(entry, &QAction::triggered, this, [this] { SyncWindow(); });
    connect(&runner, &SyncRunner::started, this,
            [this] { ui->hlp->setText(QStringLiteral("Syncing with the address book server...")); });
    // A change to the person on screen waited: it comes as soon as the user moves on.
    auto waitingFor = std::make_shared<qint64>(0);
    connect(ui->IDtxt, &QLineEdit::textChanged, this, [this, waitingFor](const QString& id) {
        if (*waitingFor != 0 && id.trimmed().toLongLong() != *waitingFor) {
            *waitingFor = 0;
            m_syncRunner->syncAutomatically();
        }
    });
    connect(&runner, &SyncRunner::finished, this, [this, waitingFor](const SyncReport& r) {
        *waitingFor = r.waiting > 0 ? ui->IDtxt->text().trimmed().toLongLong() : 0;
        if (r.loginRefused) {
            // A refused password is not tried again every few minutes: the next sync waits for the user's.
            const SyncAccount refused = m_syncRunner->account();
            SyncPassword::forget(SyncSettings::url(m_app.settings), refused.user);
            m_syncRunner->setAccount({refused.book, refused.user, QString()});
        }
        // People who came show at once, as people added here do; the person on screen and the group stay.
        guarded([this, &r] { m_nav->peopleArrived(r.added); });
        // One short line: the whole story is in the window (Options, Address book server).
        if (r.declined)
            ui->hlp->setText(QStringLiteral("This data file is not synced with the address book server: see Options, "
                                            "Address book server."));
        else
            ui->hlp->setText(r.ok() ? QStringLiteral("Last sync %1: %2.")
                                          .arg(QLocale().toString(r.at.time(), QLocale::ShortFormat), r.summary())
                                    : QStringLiteral("The last sync stopped: see Options, Address book server."));
    });
    // At start, once the window is up: with the address and the user name of zindo.ini and the password of the
    // secret store; where the store has none, the window asks for it once.
    const QString url = SyncSettings::url(m_app.settings);
    if (url.isEmpty())
        return;
    QTimer::singleShot(1000, this, [this, url] {
        const QString user = SyncSettings::user(m_app.settings);
        m_syncRunner->setAccount({QUrl(url), user, SyncPassword::load(url, user)});
        if (!m_syncRunner->configured())
            SyncWindow(true); // the secret store had no password
        else
            m_syncRunner->syncAutomatically();
        m_syncRunner->every(kEveryFewMinutes);
    });
}

void frmEdit::SyncWindow(bool askPassword) {
    if (!m_syncWindow) {
        m_syncWindow = new frmSync(m_app, *m_syncRunner, this);
        m_syncWindow->setAttribute(Qt::WA_DeleteOnClose);
        keepWithOwner(*m_syncWindow, this);
        m_syncWindow->show();
    }
    // The keys go to it, with or without a window manager to give it the focus.
    m_syncWindow->raise();
    m_syncWindow->activateWindow();
    if (askPassword)
        m_syncWindow->askForPassword();
}
