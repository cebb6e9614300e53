// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/sync/frm_sync.h"

#include "core/app/dialogs.h"
#include "core/sync/carddav_client.h"
#include "core/sync/sync_settings.h"
#include "ui/app/app_context.h"
#include "ui/sync/sync_password.h"
#include "ui/sync/sync_runner.h"

#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <QPushButton>
#include <QVBoxLayout>

// Edits the account of the address book and starts syncs through a SyncRunner that it only refers
// to, so the runner and the app context must outlive the window. Both buttons lead to
// takeAccount(), which checks and saves what is typed and hands it to the runner. The runner's
// started and finished signals both lead to showStatus(), so a sync begun by the runner's timer
// shows here as well.
frmSync::frmSync(AppContext& app, SyncRunner& runner, QWidget* parent) : QDialog(parent), m_app(app), m_runner(runner) {
    setObjectName(QStringLiteral("frmSync"));
    setWindowTitle(QStringLiteral("Address book server"));
    auto* layout = new QVBoxLayout(this);
    auto* intro = new QLabel(QStringLiteral("Zindo keeps its people in step with an address book on a CardDAV "
                                            "server, shared with the other desks and phones that use it."),
                             this);
    intro->setWordWrap(true);
    layout->addWidget(intro);
    auto* form = new QFormLayout;
    m_url = new QLineEdit(SyncSettings::url(app.settings), this);
    m_url->setObjectName(QStringLiteral("SyncUrl"));
    m_url->setPlaceholderText(QStringLiteral("https://server.example/dav/addressbooks/me/contacts/"));
    m_url->setMinimumWidth(380);
    m_user = new QLineEdit(SyncSettings::user(app.settings), this);
    m_user->setObjectName(QStringLiteral("SyncUser"));
    m_password = new QLineEdit(this);
    m_password->setObjectName(QStringLiteral("SyncPassword"));
    m_password->setEchoMode(QLineEdit::Password);
    // The field itself stays empty even when a password is held; takeAccount() reads an empty
    // field as "use the one kept".
    if (!runner.account().password.isEmpty())
        m_password->setPlaceholderText(QStringLiteral("(kept)"));
    auto* urlLabel = new QLabel(QStringLiteral("&Address:"), this);
    urlLabel->setBuddy(m_url);
    auto* userLabel = new QLabel(QStringLiteral("&User name:"), this);
    userLabel->setBuddy(m_user);
    auto* passwordLabel = new QLabel(QStringLiteral("&Password:"), this);
    passwordLabel->setBuddy(m_password);
    form->addRow(urlLabel, m_url);
    form->addRow(userLabel, m_user);
    form->addRow(passwordLabel, m_password);
    layout->addLayout(form);
    m_status = new QLabel(this);
    m_status->setObjectName(QStringLiteral("SyncStatus"));
    m_status->setWordWrap(true);
    // A status can carry error texts and the entries of a report, so tags in them are shown as
    // typed characters.
    m_status->setTextFormat(Qt::PlainText);
    // Room for three lines from the start, so the window need not grow when a short status gives
    // way to a longer one.
    m_status->setMinimumHeight(m_status->fontMetrics().lineSpacing() * 3);
    layout->addWidget(m_status);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    m_now = new QPushButton(QStringLiteral("Sync &now"), this);
    m_now->setObjectName(QStringLiteral("SyncNow"));
    m_now->setDefault(true);
    auto* close = new QPushButton(QStringLiteral("&Close"), this);
    close->setObjectName(QStringLiteral("SyncClose"));
    buttons->addWidget(m_now);
    buttons->addWidget(close);
    layout->addLayout(buttons);

    // With nothing changed, takeAccount() is skipped, and with it a settings write and a possible
    // wait for the secret store.
    connect(close, &QPushButton::clicked, this, [this] {
        // What is typed is kept for the syncs to come, even without a sync now.
        if (m_url->text().trimmed() != SyncSettings::url(m_app.settings) ||
            m_user->text().trimmed() != SyncSettings::user(m_app.settings) || !m_password->text().isEmpty())
            takeAccount();
        reject();
    });
    connect(m_now, &QPushButton::clicked, this, [this] {
        // The order matters: takeAccount() has the new account in the runner before syncNow()
        // looks at it. When it returned true the address is filled in, so a sync that neither
        // starts nor is already running lacks its password.
        if (takeAccount() && !m_runner.syncNow() && !m_runner.running())
            m_status->setText(QStringLiteral("Type the password of the address book server first."));
    });
    connect(&runner, &SyncRunner::started, this, [this] { showStatus(); });
    // The runner clears its thread and stores the report before it emits finished, so showStatus()
    // already sees the sync as ended.
    connect(&runner, &SyncRunner::finished, this, [this] { showStatus(); });
    showStatus();
}

// A declined sync is told first and alone. Otherwise the kept and refused entries follow on lines
// of their own, also after an error, since a sync that stopped partway may have done some of its
// work.
QString frmSync::statusOf(const SyncReport& report) {
    const QString when = QLocale().toString(report.at, QLocale::ShortFormat);
    if (report.declined)
        return QStringLiteral("Not synced (%1): this data file is kept apart from the address book until you choose "
                              "Sync now and answer Yes.")
            .arg(when);
    QString text = report.ok() ? QStringLiteral("Last sync %1: %2.").arg(when, report.summary())
                               : QStringLiteral("The sync of %1 stopped: %2").arg(when, report.error);
    for (const QString& k : report.kept)
        text += QLatin1Char('\n') + k;
    for (const QString& r : report.refused)
        text += QLatin1Char('\n') + r;
    if (report.waiting > 0)
        text += QStringLiteral("\nA change to the person on screen waits for the next sync.");
    return text;
}

// This text lasts until the next showStatus(), which runs when a sync starts or ends.
void frmSync::askForPassword() {
    m_status->setText(QStringLiteral("Type the password for the address book server, then Sync now."));
    m_password->setFocus();
}

// running() is tested first because last() still holds the previous report while a new sync is
// under way.
void frmSync::showStatus() {
    m_now->setEnabled(!m_runner.running());
    if (m_runner.running())
        m_status->setText(QStringLiteral("Syncing with the address book server..."));
    else if (m_runner.hasRun())
        m_status->setText(statusOf(m_runner.last()));
    else
        m_status->setText(QStringLiteral("No sync yet in this run."));
}

// A refused address returns before anything is saved or handed on. An empty address is saved and
// handed on, which leaves the runner unconfigured so that no sync starts, and the result is false.
bool frmSync::takeAccount() {
    const QString url = m_url->text().trimmed();
    const QString user = m_user->text().trimmed();
    if (!url.isEmpty()) {
        const QString why = CardDavClient::refusedAddress(QUrl(url));
        if (!why.isEmpty()) {
            m_status->setText(why);
            return false;
        }
    }
    SyncSettings::set(m_app.settings, url, user);
    m_app.files.SaveSettings(m_app.settings);
    QString password = m_password->text();
    // A typed password replaces the one held. The result of keep() is not needed here: it puts the
    // password in memory first, so this run has it either way.
    if (!password.isEmpty()) {
        SyncPassword::keep(url, user, password);
        m_password->clear();
        m_password->setPlaceholderText(QStringLiteral("(kept)"));
    } else {
        // Looked up for the address and user as now typed: after a change of either, the password
        // of the former pair is not carried over, and the result is empty unless the new pair has
        // its own.
        password = SyncPassword::load(url, user);
    }
    // A sync under way works on its own copy of the account, so this takes effect from the next
    // one.
    m_runner.setAccount({QUrl(url), user, password});
    return !url.isEmpty();
}
