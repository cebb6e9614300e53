// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <array>
#include <functional>
#include <memory>
#include <optional>

#include <QMainWindow>
#include <QPointer>

#include "core/db/data_error.h"
#include "core/main_window/keyword_search.h"
#include "core/main_window/main_window_view.h"
#include "core/main_window/navigator.h"
#include "core/main_window/person_editor.h"

namespace Ui {
class frmEdit;
}
struct AppContext;
class ClickLabel;
class FieldAidsFilter;
class FieldBinder;
class RecordSource;
class ReferSource;
class PeopleIndex;
class ReportActions;
class ExchangeActions;
class frmNetwork;
class frmDuplicates;
struct MergeRecord;
class frmRemoved;
class frmSync;
class SyncRunner;

// The main window: one person at a time, the buttons, the keyword row, the letter bar and the menus.
// Data1 is the current-person source every field is bound to; Data2 feeds the referred-by list. The window wires
// its controls to classes of their own: the navigation rules (Navigator), the look (MainWindowLook) and the
// placement (WindowPlacement), editing (PersonEditor), the field aids (FieldAidsFilter) and the keyword search
// (KeywordSearch, wired in frm_edit_search.cpp); the methods below that name a rule hand it on.
class frmEdit : public QMainWindow, private MainWindowView, private EditorView, private KeywordView {
    Q_OBJECT
public:
    explicit frmEdit(AppContext& app, QWidget* parent = nullptr);
    ~frmEdit() override;

    // The load step: placement, the record sources on the data file, the counts. False when the data file
    // cannot be opened: the user has been told, or, when failure is given, the error is put there instead.
    bool load(std::optional<DataError>* failure = nullptr);

    // The one way the program ends normally: drops an unnamed person, saves the pending edit and the
    // placement, then ends.
    void ExitEdit() override;
    // The desktop's session is about to end: the pending edit is stored and the placement saved, as ExitEdit
    // does, and the program goes on until the session ends it.
    void commitBeforeSessionEnd();

    // The navigation rules (see Navigator).
    void CalcRec();
    void HlpRedo();
    void NextPrevCheck();
    void GoNext();
    void GoPrev();
    bool Rec_Check();
    void AddPerson();
    void Discardo();
    // The keyword search (see KeywordSearch): the menus that print or export the keyword group call
    // reZINDO(ZindoBox's text) first and then pass state().SearchPattern on.
    void reZINDO(const QString& keyword);
    void reZINDOall();
    // The letter bar: the first person of the group whose last name begins with letter 0 ("A") .. 25 ("Z").
    void Jump(int letter);
    // Picture5: the keyword row and the letter bar shown (full height) or cut off (compact height).
    void Picture5Click();
    // The search window's people: the copy in memory behind the keyword search.
    std::shared_ptr<PeopleIndex> people();
    // Saving, removing and putting back (see PersonEditor).
    void Update();
    void DelPerson();
    void RedoPerson();
    // Before the window is closed for a change of the data folder: drops an unnamed person and stores the
    // pending edit. False when it could not be stored (the user has been told), and the folder must not change.
    bool storeBeforeUnload();
    // What the window does each time it becomes the active window.
    void Activate();
    // The maker's name and address.
    void AboutMessage();
    // Writes the people the pattern finds to a comma-separated file the user names.
    void PrintToFile(const QString& pattern);
    // Adds people from a comma-separated file the user names, then shows everybody.
    void ImportData();

    // Outer height in twips, as stored; setting it changes the client area below the menu bar.
    int outerHeight() const;
    void setOuterHeight(int twips);
    // Left and top of the window in twips.
    int leftTwips() const;
    int topTwips() const;

    EditState& state() { return m_nav->state(); }
    RecordSource& Data1() { return *m_data1; }
    ReferSource& Data2() { return *m_data2; }
    Ui::frmEdit& controls() { return *ui; }
    // The print menus' work (frm_edit_reports.cpp).
    ReportActions& reports() { return *m_reports; }

protected:
    void closeEvent(QCloseEvent* e) override;
    void changeEvent(QEvent* e) override;

private:
    // The placement into the settings and zindo.set.
    void savePlacement();
    // MainWindowView, over the controls.
    QString keywordText() const override;
    void showAllPeople() override;
    bool nothingTyped() const override;
    void showPosition(const QString& sentence, const QString& shortForm) override;
    void showArrows(bool previous, bool next) override;
    void refillFields() override;
    PersonRecord typedPerson() const override;
    // EditorView, over the controls.
    bool lastNameEmpty() const override;
    void showPasteBack(const QString& caption, bool available) override;
    // KeywordView, over the controls (focusFirstField serves MainWindowView too).
    void setKeywordText(const QString& text) override;
    void focusFirstField() override;
    void showNotice(const QString& caption) override;
    void hideNotice() override;

    void bindFields();
    void setUpFieldAids();
    void connectActions();
    void connectReports();
    void connectExchange();
    // The referral network window over this one (frm_edit_network.cpp).
    void connectNetwork();
    void NetworkOfPerson();
    // People entered twice: the Edit menu's entry and frmDuplicates over this window (frm_edit_duplicates.cpp).
    void connectDuplicates();
    void FindDuplicates();
    // After a merge there: Paste back offers to take it back, and the kept person is current.
    void showMerged(const MergeRecord& merged);
    // The Edit menu's mremoved: the bin window frmRemoved (see frm_edit_removed.cpp).
    void connectRemoved();
    void ShowRemoved();
    // The sync with an address book server (frm_edit_sync.cpp): the Options menu's entry, the syncs at start and
    // every few minutes, what the help line says of them.
    void connectSync();
    void SyncWindow(bool askPassword = false);
    // The pattern of the keyword group the export, the labels and the telephone list act on.
    QString groupPattern();
    // What is typed is stored before a menu entry reads the people from the data file; throws DataError.
    void storeTyped();
    void connectSearch();
    void connectIgnoreAccents();
    // Runs a user's action; a data-file error ends up in a message box instead of ending the action abruptly.
    void guarded(const std::function<void()>& action);
    // A picture button's action: white while it runs, light grey after.
    void pictureAction(ClickLabel* picture, const std::function<void()>& action);

    std::unique_ptr<Ui::frmEdit> ui;
    AppContext& m_app;
    RecordSource* m_data1 = nullptr;
    ReferSource* m_data2 = nullptr;
    FieldBinder* m_binder = nullptr;
    std::unique_ptr<Navigator> m_nav;
    std::unique_ptr<ReportActions> m_reports;
    std::unique_ptr<ExchangeActions> m_exchange;
    QPointer<frmNetwork> m_network;       // while it is open
    QPointer<frmDuplicates> m_duplicates; // while it is open
    QPointer<frmRemoved> m_removed;       // the bin window, while it is open
    std::unique_ptr<SyncRunner> m_syncRunner;
    QPointer<frmSync> m_syncWindow; // while it is open
    std::unique_ptr<PersonEditor> m_editor;
    std::unique_ptr<KeywordSearch> m_search;
    FieldAidsFilter* m_aids = nullptr;
    std::array<ClickLabel*, 26> m_jmp{};
    bool m_exiting = false;
    bool m_activating = false;
};
