// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// The main window's rules without any window: a view that records what it was told, scripted message boxes and
// a real data file, shared by the navigation and editing tests.
#include "core/db/data_connection.h"
#include "core/db/data_error.h"
#include "core/main_window/main_window_view.h"
#include "core/main_window/navigator.h"
#include "core/main_window/person_editor.h"
#include "core/records/record_source.h"
#include "core/records/refer_list.h"
#include "core/records/refer_source.h"
#include "core/records/row_set.h"
#include "support/people_fixture.h"
#include "support/scripted_dialogs.h"
#include "support/temp_data_file.h"

#include <SQLiteCpp/Database.h>

#include <QStringList>

// What the window would show. The fields are bound to Data1's current row, so they read as its values.
class RecordingView : public MainWindowView, public EditorView {
public:
    explicit RecordingView(RecordSource& data1) : m_data1(data1) {}

    QString keywordText() const override { return keyword; }
    void showAllPeople() override { keyword = QStringLiteral("<all>"); }
    bool nothingTyped() const override {
        const RowSet* rs = m_data1.recordset();
        return !rs || rs->current().isEmpty();
    }
    bool lastNameEmpty() const override { return name(Col::LAST_NAME).isEmpty(); }
    void showPosition(const QString& s, const QString& shortForm) override {
        sentence = s;
        shortPosition = shortForm;
    }
    void showArrows(bool previous, bool next) override {
        prevShown = previous;
        nextShown = next;
    }
    void refillFields() override { ++refills; }
    PersonRecord typedPerson() const override { return typed; }
    void focusFirstField() override { ++firstFieldFocused; }
    void ExitEdit() override { ++exits; }
    void showPasteBack(const QString& caption, bool available) override {
        undoCaption = caption;
        undoAvailable = available;
    }

    QString keyword = QStringLiteral("<all>");
    QString sentence, shortPosition;
    bool prevShown = true, nextShown = true; // as the window starts
    int refills = 0, exits = 0, firstFieldFocused = 0;
    PersonRecord typed; // what the fields show
    QString undoCaption = QStringLiteral("&Undo");
    bool undoAvailable = false;

private:
    QString name(Col c) const {
        const RowSet* rs = m_data1.recordset();
        return rs ? rs->current().text(c) : QString();
    }
    RecordSource& m_data1;
};

// The rules over Data1 and Data2 on a data file of their own.
struct Rules {
    TempDataFile file;
    ScriptedDialogs dialogs;
    RecordSource data1;
    ReferSource data2;
    RecordingView view{data1};
    Navigator nav{data1, data2, dialogs, view};
    PersonEditor editor{data1, data2, nav, dialogs, view};
    QByteArray error;

    // Stores people with these last names ("" for a person without any name) and opens the rules on the file,
    // as the window's load step does. False, with error set, when that fails.
    [[nodiscard]] bool open(const QStringList& lastNames = {}) {
        if (!file.ok()) {
            error = file.error();
            return false;
        }
        try {
            for (const QString& last : lastNames)
                addPerson(file.conn(), {{Col::LAST_NAME, last}});
            data2.follow(data1);
            nav.open(file.path());
        } catch (const std::exception& e) {
            error = e.what();
            return false;
        }
        return true;
    }
    RowSet& rs() const { return *data1.recordset(); }
    // One value read from the file as it stands, through a connection of the test's own.
    qint64 number(const std::string& sql) const { return file.conn().db().execAndGet(sql).getInt64(); }
    QString text(const std::string& sql) const {
        return QString::fromStdString(file.conn().db().execAndGet(sql).getString());
    }
    QString last() const { return rs().current().text(Col::LAST_NAME); }
    qint64 currentId() const { return rs().current().id(); }
    // Makes the keyword group of pattern Data1's group, as the keyword search does.
    void useKeyword(const QString& keyword) {
        const QString pattern = QLatin1Char('*') + keyword + QLatin1Char('*');
        nav.state().GroupSet = data1.openRowSet(QStringLiteral("ZindoIT"), {{QStringLiteral("f"), pattern}});
        data1.setRecordset(nav.state().GroupSet);
        nav.state().SearchPattern = pattern;
        view.keyword = keyword;
        nav.CalcRec();
        nav.NextPrevCheck();
    }
};
