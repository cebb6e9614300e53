// SPDX-License-Identifier: GPL-3.0-or-later
// The main window's keyword row, letter bar and search window entry: the wiring of KeywordSearch.
#include "ui/main_window/frm_edit.h"

#include "ui_frm_edit.h"

#include "core/main_window/keyword_search.h"

#include "ui/app/app_context.h"
#include "ui/app/busy_pointer.h"
#include "ui/app/click_label.h"
#include "ui/app/program_windows.h"
#include "ui/main_window/keyword_box.h"
#include "ui/main_window/main_window_look.h"
#include "ui/main_window/menu_extras.h"
#include "ui/main_window/window_geometry.h"

// Routes the keyword box, the "<all>" button, the letters and the accents option to m_search,
// which does the searching. Text that ends the typing goes through reZINDO, and text before a
// space goes to searchAsTyped; both run inside guarded under a busy pointer. The search window's
// entry stores what is typed before it opens anything. The short methods at the end give other
// code the people index, the keyword text, the first field and the notice label.
void frmEdit::connectSearch() {
    new KeywordBox(
        ui->ZindoBox, [this](const QString& text) { reZINDO(text); },
        [this](const QString& text) {
            guarded([&] {
                BusyPointer busy;
                m_search->searchAsTyped(text);
            });
        },
        this);
    // Setting the text starts no search, since KeywordBox reacts to focus, keys and double clicks,
    // so the full list is asked for explicitly.
    connect(ui->Command1, &QPushButton::clicked, this, [this] {
        ui->ZindoBox->setText(QStringLiteral("<all>"));
        guarded([this] { reZINDOall(); });
    });
    connect(ui->Picture5, &ClickLabel::clicked, this, [this] { Picture5Click(); });
    // The index is captured by value, so each label keeps its own: the fourth one calls Jump(3).
    for (int i = 0; i < static_cast<int>(m_jmp.size()); ++i)
        connect(m_jmp[static_cast<size_t>(i)], &ClickLabel::pressed, this, [this, i] { Jump(i); });
    connectIgnoreAccents();
    connect(ui->mfindme, &QAction::triggered, this, [this] {
        BusyPointer busy;
        guarded([this] {
            // The search window finds people as stored: what is typed is stored first.
            storeTyped();
            // Not reached if storing the typed data throws, so the search window does not open
            // over unsaved input.
            if (m_app.windows)
                m_app.windows->showFind();
        });
    });
}

// The keyword search's option beside the pattern match, after the Options menu's own entries, kept in the settings.
void frmEdit::connectIgnoreAccents() {
    auto* accents = new QAction(QStringLiteral("Keyword search ignores &accents"), this);
    accents->setObjectName(QStringLiteral("maccents"));
    accents->setCheckable(true);
    // Only the exact text "1" switches the option on; a missing key reads as off, which is why
    // switching it off below removes the key.
    const bool on = m_app.settings.More.value(kIgnoreAccentsSetting) == QLatin1String("1");
    accents->setChecked(on);
    m_search->setIgnoreAccents(on);
    addAfterSpecified(ui->mpoptions, 2, accents);
    // Connected after setChecked, so restoring the stored state neither runs this handler nor
    // writes the settings again.
    connect(accents, &QAction::toggled, this, [this](bool now) {
        m_search->setIgnoreAccents(now);
        if (now)
            m_app.settings.More.insert(kIgnoreAccentsSetting, QStringLiteral("1"));
        else
            m_app.settings.More.remove(kIgnoreAccentsSetting);
        BusyPointer busy;
        m_app.files.SaveSettings(m_app.settings);
    });
}

void frmEdit::reZINDO(const QString& keyword) {
    guarded([&] {
        BusyPointer busy;
        m_search->reZINDO(keyword);
    });
}

void frmEdit::Jump(int letter) {
    guarded([&] {
        BusyPointer busy;
        m_search->Jump(letter);
    });
}

void frmEdit::Picture5Click() {
    BusyPointer busy;
    // Holds the state before the toggle: at 5220 twips the window grows to 6060 and the button
    // turns white. From any other height it goes to 5220 and the button to light grey.
    const bool compact = outerHeight() == MainGeometry::kCompactHeight;
    setOuterHeight(compact ? MainGeometry::kFullHeight : MainGeometry::kCompactHeight);
    ui->Picture5->setBackColor(compact ? MainWindowLook::kWhite : MainWindowLook::kLightGrey);
}

std::shared_ptr<PeopleIndex> frmEdit::people() {
    return m_search->index();
}

void frmEdit::setKeywordText(const QString& text) {
    ui->ZindoBox->setText(text);
}

void frmEdit::focusFirstField() {
    ui->Text3->setFocus();
}

void frmEdit::showNotice(const QString& caption) {
    ui->blankLAB->setText(caption);
    ui->blankLAB->show();
    // Paints at once, so the caption is visible even if the caller keeps the event loop waiting
    // afterwards.
    ui->blankLAB->repaint();
}

void frmEdit::hideNotice() {
    ui->blankLAB->hide();
}
