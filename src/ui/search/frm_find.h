// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <memory>

#include <QPixmap>
#include <QTimer>
#include <QWidget>

namespace Ui {
class frmFind;
}
struct AppContext;
class FinderList;
class PeopleIndex;
class QModelIndex;

// The search window "Zindo people": people whose first name, last name, organization or business telephone
// begins with the search text, one line each, and a click on a line hands that person to the main window. The
// rows come from the main window's copy of the people in memory (PeopleIndex); the window closes itself (it is
// destroyed) when a person is chosen or the user goes back, and the main window is shown unless the data folder
// is being changed.
class frmFind : public QWidget {
    Q_OBJECT
public:
    // The creation steps: the list of everybody (made when first shown or asked for), no person chosen. exitImage: the
    // main window's exit picture.
    frmFind(AppContext& app, std::shared_ptr<PeopleIndex> people, const QPixmap& exitImage, QWidget* parent = nullptr);
    ~frmFind() override;

    // Runs the result query for the search text (everybody for an empty one) and shows its rows.
    void finder();
    // Enter in Text1, leaving Text1 and Picture1: the telephone layout, then finder(), when the text changed since
    // the last search.
    void applySearch();
    // A click on a line: that person and the search text handed to the main window, and the window closed.
    void listCLICK(const QModelIndex& line);
    // Picture6: back to the main window without choosing.
    void goBack();

    // The text changed since the last applied search.
    bool changed() const { return m_changed != 0; }
    FinderList* list() const { return m_list; }

signals:
    // The window has closed (it is about to be destroyed).
    void closed();

protected:
    bool event(QEvent* e) override;
    bool eventFilter(QObject* watched, QEvent* e) override;
    void closeEvent(QCloseEvent* e) override;

private:
    // Each activation: centred, focus in the search text, nothing changed yet.
    void activated();
    // The lines for the search text (everybody for an empty one), errors told to the user.
    void fillLines();
    // The list follows what is typed, letter by letter; the search itself still runs on Enter and on leaving.
    void followTyping();
    // Showing: the list filled again for the search text when the people changed since it was filled.
    void refillWhenChanged();

    std::unique_ptr<Ui::frmFind> ui;
    AppContext& m_app;
    std::shared_ptr<PeopleIndex> m_people;
    FinderList* m_list = nullptr;
    qint16 m_changed = 0; // -1 / 0
    // The copy's generation the list was filled from: a window shown long after it was made (at start-up) fills
    // its list again when people changed meanwhile.
    qint64 m_filledFrom = -1;
    // A search run by the mouse press that took the focus from Text1 to the list: the list changed under the
    // pointer, so that press does not choose whatever line now lies there.
    bool m_refilledByPress = false;
    bool m_applying = false; // the search is laying out the search text
    QTimer m_follow;         // the list to follow what was typed
    bool m_ignoreClick = false;
    QPoint m_pressedAt; // on the screen, of the last press on the list
};
