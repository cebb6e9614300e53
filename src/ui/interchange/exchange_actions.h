// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <functional>

#include <QString>
#include <QStringList>

#include <vector>

#include "core/interchange/exchange_file_names.h"
#include "core/interchange/exchange_person.h"

class DataConnection;
class QWidget;
struct AppContext;

// The Data menu's exchange with other address books and spreadsheets, for the main window: the vCard file and the
// spreadsheet, each way. Files are chosen in the desktop's file dialog (the folder used last comes up again), the
// program's own files are refused, an import is one transaction with a progress window whose Cancel leaves the
// file as it was, and the user is told what came of it.
class ExchangeActions {
public:
    struct Window {
        std::function<void()> storeTyped;            // what is typed is stored first
        std::function<QString()> pattern;            // the keyword search's pattern, "*" for everybody
        std::function<DataConnection&()> connection; // the main window's own
        std::function<void()> reloadAll;             // the main window shows everybody again
    };
    ExchangeActions(AppContext& app, QWidget* window, Window hooks);

    void ImportVCard();
    void ExportVCard();
    void ImportTable();
    void ExportTable();

private:
    // Stores what was read, with the progress window, and tells the outcome with what of the file did not read as
    // expected.
    void storeAndTell(std::vector<ExchangePerson>& people, bool askDuplicates, const QStringList& fileProblems);

    AppContext& m_app;
    QWidget* m_window;
    Window m_hooks;
    ExchangeFileNames m_names;
};
