// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <memory>
#include <set>

#include <QString>
#include <QtGlobal>

class RowSet;

// The main window's own state for the whole run: which people are being paged through and where we are.
struct EditState {
    // "*" for all people, otherwise "*" + keyword + "*".
    QString SearchPattern = QStringLiteral("*");
    // The row set the window code opened last and handed to Data1.
    std::shared_ptr<RowSet> GroupSet;
    // People in the group, and rows of table Data.
    int GroupCount = 0;
    int TotalCount = 0;
    // 0-based position of Data1's current row; -1 when there is none.
    int CurrentPosition = 0;
    // The sentence HlpRedo built last.
    QString PositionText;
    // The trimmed keyword of the last keyword search.
    QString LastKeyword;
    // The new people started in this run (by AddPerson, or typed into an empty table) until each is left with
    // something in it: the only people a step past drops again when nothing was typed into them. Every way on from
    // a new person (a step, an add, a search, a jump, all people, the exit) drops or keeps it first.
    std::set<qint64> NewPersonIDs;
};

// The two position texts: the sentence for the help line and the short form for RecLook. n is the 1-based
// number of the current person, g the group size, t the number of all people; keyword is what the keyword box
// shows, named only when the group is smaller than everybody.
struct PositionTexts {
    QString sentence;
    QString shortForm;
};
PositionTexts positionTexts(int n, int g, int t, const QString& keyword);
