// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QDialog>

struct AppContext;
class QLabel;
class QLineEdit;
class QPushButton;
class SyncRunner;
struct SyncReport;

// frmSync, the address book server window: the address (SyncUrl), the user name (SyncUser), the password
// (SyncPassword, never shown), "Sync now" (SyncNow), the time of the last sync and what it did (SyncStatus), and
// SyncClose. The address and the user name go to zindo.ini, the password to the desktop's secret store (or to
// memory for this run).
class frmSync : public QDialog {
    Q_OBJECT
public:
    frmSync(AppContext& app, SyncRunner& runner, QWidget* parent = nullptr);

    // Where the program has the address but not the password (none in the secret store): it is asked for here.
    void askForPassword();

    // The status text for a sync that ended: "Last sync 21/12/2026 12:40: 12 sent, 3 received, 1 to decide".
    static QString statusOf(const SyncReport& report);

private:
    // Takes what is typed: false (and the reason shown) when it cannot be used.
    bool takeAccount();
    void showStatus();

    AppContext& m_app;
    SyncRunner& m_runner;
    QLineEdit* m_url;
    QLineEdit* m_user;
    QLineEdit* m_password;
    QPushButton* m_now;
    QLabel* m_status;
};
