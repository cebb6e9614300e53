// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QWidget>

#include "core/printing/printer_choice.h"

class QLabel;
class QListWidget;
struct AppContext;
class PrinterCatalog;

// The printer choice window: the installed printers and "PDF file". Choosing an entry makes it the current
// printer, closes the window and gives the main window back. It has no close button: choosing is the way out,
// and the "PDF file" entry is always there, so the window is never a dead end. It stays with the main window (a
// window of its own above it) and cannot be minimised away from it.
class frmPrinter : public QWidget {
    Q_OBJECT
public:
    // mainWindow is disabled while this window is shown.
    frmPrinter(AppContext& app, const PrinterCatalog& catalog, QWidget* mainWindow);

    // Disables the main window and shows this one, centred on the screen.
    void open();
    // The printers installed now, into PrinterNames and the list.
    void loadLIST();
    void listCLICK(int Y) { m_choice.listCLICK(Y); }

    QListWidget* List1() const { return m_list; }

protected:
    void changeEvent(QEvent* e) override;
    // Closed without a choice (the window manager's close key): the main window is given back all the same.
    void closeEvent(QCloseEvent* e) override;

private:
    void chosen();

    AppContext& m_app;
    PrinterChoice m_choice;
    QWidget* m_main;
    QListWidget* m_list;
    QLabel* m_label;
    bool m_filling = false;
};
