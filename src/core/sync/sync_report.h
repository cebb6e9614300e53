// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QDateTime>
#include <QString>
#include <QStringList>

#include <vector>

// What one sync did, for the sync window and the status line.
struct SyncReport {
    QDateTime at; // when it ended
    int sent = 0;
    int received = 0;
    int toDecide = 0; // conflicts left for a later sync
    int removedHere = 0;
    int removedThere = 0;
    int waiting = 0;           // changes to the person on screen, left for the next sync
    int later = 0;             // cards changed on the server while this sync wrote them, twice: the next sync goes on
    int joined = 0;            // people who had no card of this book's yet joined to the card they already have there
    std::vector<qint64> added; // the IDs of the people the roster took in as new
    QStringList kept;          // people removed on one side and changed on the other, kept: what the user is told
    QStringList refused;       // the cards the server refused, each naming its person: what the user is told
    QString error;             // why it stopped, in the user's words; empty when it ran through
    bool loginRefused = false;
    // This data file had never been synced with the book, both held people, and the user said no: nothing was
    // read or written, and no sync of this file runs until the user asks for one.
    bool declined = false;

    bool ok() const { return error.isEmpty(); }
    // "12 sent, 3 received, 1 to decide"
    QString summary() const {
        QString s = QStringLiteral("%1 sent, %2 received").arg(sent).arg(received);
        if (joined > 0)
            s += QStringLiteral(", %1 found on both sides").arg(joined);
        if (toDecide > 0)
            s += QStringLiteral(", %1 to decide").arg(toDecide);
        if (removedHere + removedThere > 0)
            s += QStringLiteral(", %1 removed").arg(removedHere + removedThere);
        if (later > 0)
            s += QStringLiteral(", %1 left for later").arg(later);
        if (!refused.isEmpty())
            s += QStringLiteral(", %1 refused by the server").arg(refused.size());
        return s;
    }
};
