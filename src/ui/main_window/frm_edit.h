#pragma once

#include <array>
#include <functional>
#include <memory>

#include <QMainWindow>

#include "core/main_window/edit_state.h"

namespace Ui {
class frmEdit;
}
struct AppContext;
class ClickLabel;
class FieldBinder;
class RecordSource;
class ReferSource;

// The main window: one person at a time, the buttons, the keyword row, the letter bar and the menus.
// Data1 is the current-person source every field is bound to; Data2 feeds the referred-by list.
class frmEdit : public QMainWindow {
    Q_OBJECT
public:
    explicit frmEdit(AppContext& app, QWidget* parent = nullptr);
    ~frmEdit() override;

    // The load step: placement, the record sources on the data file, the counts. False when the data file
    // cannot be opened (the user has been told) and the program must end.
    bool load();

    // The one way the program ends normally: drops an unnamed person, saves the pending edit and the
    // placement, then ends.
    void ExitEdit();

    // Recount the group and everybody; with a keyword group the first person of the group becomes current.
    void CalcRec();
    // The position sentence on the help line and the short position in RecLook.
    void HlpRedo();
    // Position, arrows, texts, and the referred-by list brought up to date.
    void NextPrevCheck();
    void GoNext();
    void GoPrev();
    // True when the group may be moved in; false for a group of one, and false after dealing with an empty
    // table (leave the program or start a new person).
    bool Rec_Check();
    // Stores a new, empty person and shows it, first among all people.
    void AddPerson();
    // Drops the current person when both name fields are empty.
    void Discardo();
    // What the window does each time it becomes the active window.
    void Activate();
    // The maker's name and address.
    void AboutMessage();

    // Outer height in twips, as stored; setting it changes the client area below the menu bar.
    int outerHeight() const;
    void setOuterHeight(int twips);
    // Left and top of the window in twips.
    int leftTwips() const;
    int topTwips() const;

    EditState& state() { return m_state; }
    RecordSource& Data1() { return *m_data1; }
    ReferSource& Data2() { return *m_data2; }
    Ui::frmEdit& controls() { return *ui; }

protected:
    void closeEvent(QCloseEvent* e) override;
    void changeEvent(QEvent* e) override;

private:
    void bindFields();
    void connectActions();
    // Runs a user's action; a data-file error ends up in a message box instead of ending the action abruptly.
    void guarded(const std::function<void()>& action);
    // A picture button's action: white while it runs, light grey after.
    void pictureAction(ClickLabel* picture, const std::function<void()>& action);
    // Removes the current person if it has no name; true when a stored person was removed.
    bool discardUnnamed();
    // After a person was dropped on the way to another one: the counts lose that person.
    void recountAfterDiscard();
    void step(bool forward);
    // Stores the pending edit of the current person; false (after telling the user) when it was refused.
    bool storeOrTell();

    std::unique_ptr<Ui::frmEdit> ui;
    AppContext& m_app;
    RecordSource* m_data1 = nullptr;
    ReferSource* m_data2 = nullptr;
    FieldBinder* m_binder = nullptr;
    std::array<ClickLabel*, 26> m_jmp{};
    EditState m_state;
    bool m_exiting = false;
    bool m_activating = false;
};
