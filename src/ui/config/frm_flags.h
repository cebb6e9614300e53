// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <memory>

#include <QIcon>
#include <QPixmap>
#include <QWidget>

namespace Ui {
class frmflags;
}
struct AppContext;
class QFileSystemModel;

// The configuration window: the folder of the data file (a list of the volumes, a folder tree of the chosen one,
// and the path to apply) and the return-address option of the envelopes. Moving the data file is the work of
// changeDataFolder; the window picks the folder, hands it on and opens the windows again.
class frmflags : public QWidget {
    Q_OBJECT
public:
    // exitImage: the picture of the exit button, the same as the main window's.
    frmflags(AppContext& app, const QPixmap& exitImage, const QIcon& icon, QWidget* parent = nullptr);
    ~frmflags() override;

    // The load step, each time the window is loaded: centred, the option set, and the data folder shown in the
    // lists once the window is shown. A data folder that does not exist gives way to the program folder.
    void load();
    bool loaded() const { return m_loaded; }
    // Applies the folder in Fpath as the data folder (see changeDataFolder).
    void LockMove();
    // Saves the settings, closes this window and shows the main window.
    void ExitArea();

    // The backups of the data folder, one line each in BackupList (date, size, people), newest first.
    void fillBackups();
    // RestoreBackup: the chosen backup in the data file's place (the file as it was kept beside it), after asking;
    // the main window is closed for it and opened again on the restored file.
    void RestoreBackupClick();
    // OpenBackupFolder: the data folder in the desktop's file manager.
    void OpenBackupFolderClick();

    // The folder shown in Dir1 (empty when none is chosen).
    QString dirPath() const;
    // The volume chosen in Drive1.
    QString drive() const;

protected:
    void showEvent(QShowEvent* e) override;
    void closeEvent(QCloseEvent* e) override;

private:
    // What the program sets, as opposed to what the user picks: neither enables Command1.
    void showFolder(const QString& folder);
    void setDrive(const QString& root);
    void fillDrives();
    void Command1Click();

    std::unique_ptr<Ui::frmflags> ui;
    AppContext& m_app;
    QFileSystemModel* m_folders = nullptr;
    bool m_loaded = false;
    bool m_listsStale = false; // loaded since the lists were last filled
    bool m_setting = false;    // the program is setting Drive1 or Dir1
    QString m_reveal;          // the folder Dir1 keeps in sight while the tree lists it, until the user moves
};
