// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/config/frm_flags.h"

#include "ui_frm_flags.h"

#include "core/app/dialogs.h"
#include "core/app/settings_files.h"
#include "core/data_file/backups/backup_history.h"
#include "core/data_file/backups/backup_restore.h"
#include "core/data_file/relocation/data_folder_change.h"
#include "ui/app/app_context.h"
#include "ui/app/assistive_names.h"
#include "ui/app/busy_pointer.h"
#include "ui/app/click_label.h"
#include "ui/app/program_windows.h"
#include "ui/app/twips.h"

#include <QCloseEvent>
#include <QDesktopServices>
#include <QDir>
#include <QFileInfo>
#include <QFileSystemModel>
#include <QListWidget>
#include <QLocale>
#include <QScreen>
#include <QScrollBar>
#include <QStorageInfo>
#include <QUrl>

frmflags::frmflags(AppContext& app, const QPixmap& exitImage, const QIcon& icon, QWidget* parent)
    : QWidget(parent, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint), ui(new Ui::frmflags), m_app(app) {
    ui->setupUi(this);
    setFixedSize(size());
    setWindowIcon(icon);
    AssistiveNames::nameConfigWindow(this);
    setFont(classicFont());
    // The desktop's button face behind every control.
    QPalette pal = palette();
    pal.setColor(QPalette::Window, pal.color(QPalette::Button));
    setPalette(pal);
    setAutoFillBackground(true);
    ui->Fpath->setFont(classicFont(8.25, false));
    // The caption was laid out beside the small classic box; today's box is wider, so the caption is set a little
    // narrower to stay whole within the designed width.
    QFont narrow = classicFont();
    narrow.setStretch(90);
    ui->Check2->setFont(narrow);
    ui->Picture6->setPixmap(exitImage);
    ui->Picture6->setBackColor(QColor(192, 192, 192));

    m_folders = new QFileSystemModel(this);
    // Hidden folders too: the program's own (~/.local/share/Zindo) is one, and a user must be able to go back to it.
    m_folders->setFilter(QDir::AllDirs | QDir::NoDotAndDotDot | QDir::Hidden);
    m_folders->setReadOnly(true);
    ui->Dir1->setModel(m_folders);
    for (int column = 1; column < m_folders->columnCount(); ++column)
        ui->Dir1->hideColumn(column);

    connect(ui->Drive1, &QComboBox::activated, this, [this](int index) {
        // The user chose a volume: its root is the folder to apply.
        setDrive(ui->Drive1->itemData(index).toString());
        showFolder(drive());
        ui->Command1->setEnabled(true);
    });
    // The tree lists a folder's contents a moment after it is asked for them, in pieces, and sorts them later
    // still: the folder shown is scrolled to again at each of these, until the user scrolls the tree or picks
    // another folder.
    const auto reveal = [this] {
        if (m_reveal.isEmpty())
            return;
        const QModelIndex index = m_folders->index(m_reveal);
        if (index.isValid())
            ui->Dir1->scrollTo(index, QAbstractItemView::PositionAtCenter);
    };
    connect(m_folders, &QFileSystemModel::directoryLoaded, this, reveal);
    connect(m_folders, &QAbstractItemModel::rowsInserted, this, reveal);
    connect(m_folders, &QAbstractItemModel::layoutChanged, this, reveal);
    connect(ui->Dir1->verticalScrollBar(), &QScrollBar::actionTriggered, this, [this] { m_reveal.clear(); });
    connect(ui->Dir1->selectionModel(), &QItemSelectionModel::currentChanged, this, [this](const QModelIndex& now) {
        if (m_setting || !now.isValid())
            return;
        m_reveal.clear();
        ui->Fpath->setText(m_folders->filePath(now));
        ui->Command1->setEnabled(true);
    });
    // A typed path is applied like a picked folder once it names one: a full path of a folder that is there.
    connect(ui->Fpath, &QLineEdit::textEdited, this, [this](const QString& typed) {
        const QFileInfo folder(typed.trimmed());
        ui->Command1->setEnabled(!typed.trimmed().isEmpty() && folder.isAbsolute() && folder.isDir());
    });
    connect(ui->Check2, &QCheckBox::clicked, this,
            [this](bool checked) { m_app.settings.PrintReturnAddress = TextOrNumber::fromNumber(checked ? 1 : 0); });
    connect(ui->Command1, &QPushButton::clicked, this, [this] { Command1Click(); });
    connect(ui->RestoreBackup, &QPushButton::clicked, this, [this] { RestoreBackupClick(); });
    connect(ui->OpenBackupFolder, &QPushButton::clicked, this, [this] { OpenBackupFolderClick(); });
    connect(ui->BackupList, &QListWidget::currentRowChanged, this,
            [this](int row) { ui->RestoreBackup->setEnabled(row >= 0); });
    connect(ui->Picture6, &ClickLabel::clicked, this, [this] {
        BusyPointer busy;
        ExitArea();
    });
}

frmflags::~frmflags() = default;

void frmflags::fillDrives() {
    ui->Drive1->clear();
    for (const QStorageInfo& volume : QStorageInfo::mountedVolumes()) {
        const QFileInfo root(volume.rootPath());
        if (volume.isValid() && volume.isReady() && root.isDir() && root.isReadable())
            ui->Drive1->addItem(volume.rootPath(), volume.rootPath());
    }
}

void frmflags::load() {
    if (const QScreen* screen = this->screen()) {
        const QRect area = screen->geometry();
        move(area.center().x() - width() / 2, area.center().y() - height() / 2);
    }
    ui->Check2->setChecked(m_app.settings.PrintReturnAddress.toNumber() != 0);
    // A data folder the lists cannot show (it is gone) gives way to the program folder, which is saved when the
    // window closes.
    if (!QFileInfo(m_app.settings.DataFolder).isDir())
        m_app.settings.DataFolder = m_app.programFolder;
    // The volumes, the folder tree and the backups are filled when the window is shown: the start loads it
    // hidden, and listing the folders (with their watches and icons) would hold up the main window for nothing.
    m_listsStale = true;
    m_loaded = true;
}

void frmflags::setDrive(const QString& root) {
    m_setting = true;
    int index = ui->Drive1->findData(root);
    if (index < 0) {
        ui->Drive1->addItem(root, root);
        index = ui->Drive1->count() - 1;
    }
    ui->Drive1->setCurrentIndex(index);
    m_folders->setRootPath(root);
    ui->Dir1->setRootIndex(m_folders->index(root));
    m_setting = false;
}

void frmflags::showFolder(const QString& folder) {
    const QString clean = QDir::cleanPath(QFileInfo(folder).absoluteFilePath());
    const QString root = QStorageInfo(clean).rootPath();
    setDrive(root.isEmpty() ? QStringLiteral("/") : root);
    m_setting = true;
    m_reveal = clean;
    const QModelIndex index = m_folders->index(clean);
    ui->Dir1->setCurrentIndex(index);
    if (index.isValid())
        ui->Dir1->scrollTo(index, QAbstractItemView::PositionAtCenter);
    m_setting = false;
    ui->Fpath->setText(folder);
}

QString frmflags::dirPath() const {
    const QModelIndex current = ui->Dir1->currentIndex();
    return current.isValid() ? m_folders->filePath(current) : drive();
}

QString frmflags::drive() const {
    return ui->Drive1->currentData().toString();
}

void frmflags::showEvent(QShowEvent* e) {
    QWidget::showEvent(e);
    if (m_listsStale) {
        m_listsStale = false;
        fillDrives();
        showFolder(m_app.settings.DataFolder);
    }
    ui->Command1->setEnabled(false);
    // A start, a restore or the user's own hand may have changed them since the window was loaded.
    fillBackups();
}

void frmflags::Command1Click() {
    LockMove();
    showFolder(m_app.settings.DataFolder);
    ui->Command1->setEnabled(false);
}

void frmflags::LockMove() {
    BusyPointer busy;
    // The settings file names the folder the data file is in before the old folder gives it up: a program that
    // ends before this window closes must not start on the old folder, which no longer holds it.
    const FolderChangeResult r = changeDataFolder(
        ui->Fpath->text(), m_app.settings, m_app.dataLock, m_app.dialogs,
        [this] { return !m_app.windows || m_app.windows->unloadForMove(); },
        [this] { return m_app.files.SaveSettings(m_app.settings); },
        [this] { return !m_app.windows || m_app.windows->reloadMain(); });
    // A data file there that cannot be used (told by the reload) leaves this window open to choose another
    // folder; closing it goes on with the start on the folder it leaves (see AppWindows::showMain).
    if (r.windowsClosed && !r.windowsReopened && m_app.windows && !m_app.windows->reloadMain())
        m_app.dialogs.message(QStringLiteral("Choose another folder for the data file."));
    show();
    activateWindow();
}

namespace {
constexpr int kPathRole = Qt::UserRole + 1;
constexpr int kPeopleRole = Qt::UserRole + 2;

QString backupLine(const BackupEntry& b) {
    const QLocale locale;
    const QString people = b.people < 0    ? QStringLiteral("damaged, does not read")
                           : b.people == 1 ? QStringLiteral("1 person")
                                           : QStringLiteral("%1 people").arg(locale.toString(b.people));
    return QStringLiteral("%1   %2   %3")
        .arg(b.when.toString(QStringLiteral("yyyy-MM-dd HH:mm")), locale.formattedDataSize(b.size), people);
}
} // namespace

void frmflags::fillBackups() {
    ui->BackupList->clear();
    for (const BackupEntry& b : listBackups(m_app.settings.DataFolder)) {
        auto* item = new QListWidgetItem(backupLine(b), ui->BackupList);
        item->setData(kPathRole, b.path);
        item->setData(kPeopleRole, b.people);
        item->setToolTip(QDir::toNativeSeparators(b.path));
    }
    ui->RestoreBackup->setEnabled(ui->BackupList->currentRow() >= 0);
}

void frmflags::RestoreBackupClick() {
    const QListWidgetItem* item = ui->BackupList->currentItem();
    if (!item)
        return;
    const QString path = item->data(kPathRole).toString();
    const qint64 people = item->data(kPeopleRole).toLongLong();
    const QString name = QDir::toNativeSeparators(path);
    if (people < 0) {
        m_app.dialogs.message(
            QStringLiteral("The backup %1 is damaged: it does not read, so it cannot be restored.").arg(name));
        return;
    }
    if (!m_app.dialogs.yesNo(
            QStringLiteral("Put the backup %1 (%2) in the place of the data file?")
                    .arg(name, people == 1 ? QStringLiteral("1 person") : QStringLiteral("%1 people").arg(people)) +
                CR + QStringLiteral("The data file as it is now is kept beside it."),
            QStringLiteral("Restore a backup")))
        return;
    BusyPointer busy;
    if (m_app.windows && !m_app.windows->unloadForMove())
        return;
    const RestoreOutcome r = restoreBackup(m_app.settings.DataFolder, path, m_app.dataLock);
    const bool reloaded = !m_app.windows || m_app.windows->reloadMain();
    if (r.restored)
        m_app.dialogs.message(
            QStringLiteral("The backup %1 is the data file now.").arg(name) + CR +
            QStringLiteral("The data file as it was is kept as %1.").arg(QDir::toNativeSeparators(r.keptAside)));
    else
        m_app.dialogs.message(QStringLiteral("The backup was not restored: %1.").arg(r.problem));
    if (!reloaded)
        m_app.dialogs.message(QStringLiteral("Choose another folder for the data file."));
    fillBackups();
    show();
    activateWindow();
}

void frmflags::OpenBackupFolderClick() {
    // Where the desktop has no program to show a folder, the user is told where the backups are instead.
    if (!QDesktopServices::openUrl(QUrl::fromLocalFile(m_app.settings.DataFolder)))
        m_app.dialogs.message(
            QStringLiteral("The folder could not be opened: no program to show folders is set up.") + CR +
            QStringLiteral("The backups are in %1.").arg(QDir::toNativeSeparators(m_app.settings.DataFolder)));
}

void frmflags::ExitArea() {
    m_app.files.SaveSettings(m_app.settings);
    m_loaded = false;
    hide();
    if (m_app.windows)
        m_app.windows->showMain();
}

void frmflags::closeEvent(QCloseEvent* e) {
    if (m_loaded) {
        BusyPointer busy;
        ExitArea();
    }
    e->accept();
}
