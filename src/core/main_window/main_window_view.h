// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QString>

#include "core/db/person_record.h"

// What the navigation rules need of the main window, so that they can be run and tested without one. The window
// implements it over its controls; a test implements it by recording what it was told.
class MainWindowView {
public:
    virtual ~MainWindowView() = default;

    // What the keyword box (ZindoBox) shows.
    virtual QString keywordText() const = 0;
    // The keyword box says the group is everybody again.
    virtual void showAllPeople() = 0;
    // Every field is empty as typed (no text, no referrer picked), whether or not it has been stored.
    virtual bool nothingTyped() const = 0;
    // The position sentence on the help line (hlp) and its short form in RecLook.
    virtual void showPosition(const QString& sentence, const QString& shortForm) = 0;
    // The previous and next arrows (Picture2, Picture3).
    virtual void showArrows(bool previous, bool next) = 0;
    // Every bound field filled again from Data1's current row.
    virtual void refillFields() = 0;
    // What the bound fields show, as the values they would store (null for an empty field).
    virtual PersonRecord typedPerson() const = 0;
    // The keyboard focus to the first field (Text3), so that the user types a new person at once.
    virtual void focusFirstField() = 0;
    // The program's normal end: the window's placement is saved and the program ends.
    virtual void ExitEdit() = 0;
};
