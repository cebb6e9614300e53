#pragma once

#include <QMainWindow>

struct AppContext;

// The main window: one person at a time, the buttons, the keyword row, the letter bar and the menus.
class frmEdit : public QMainWindow {
    Q_OBJECT
public:
    explicit frmEdit(AppContext& app, QWidget* parent = nullptr);
    ~frmEdit() override;

    // The load step: placement, the record sources on the data file, the counts. False when the data file
    // cannot be opened (the user has been told) and the program must end.
    bool load();

    // The one way the program ends normally: saves the pending edit and the placement, then ends.
    void ExitEdit();

    // Outer height in twips, as stored; setting it changes the client area below the menu bar.
    int outerHeight() const;
    void setOuterHeight(int twips);
    // Left and top of the window in twips.
    int leftTwips() const;
    int topTwips() const;

protected:
    void closeEvent(QCloseEvent* e) override;

private:
    void place();

    AppContext& m_app;
    QWidget* m_client = nullptr;
    bool m_exiting = false;
};
