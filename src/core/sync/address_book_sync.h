// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <atomic>
#include <functional>

#include <QString>
#include <QStringList>
#include <QUrl>

#include "core/sync/sync_report.h"

class ConflictDecider;
class DataConnection;
class Dialogs;

struct SyncAccount {
    QUrl book;
    QString user;
    QString password;
};

// One sync of the roster with an address book on a CardDAV server, both ways, through its own connection to the
// data file (so it can run on a worker thread). The state of the last sync lives in tables SyncState, SyncKept and
// SyncBook of the data file; comparing it with table Data shows what changed here since, whoever changed it, and the
// server's sync token (or the cards' ETags) what changed there.
//
// In four steps, so a kill at any moment loses nothing: the server is read (no write anywhere); the roster takes
// what came from the server, each person with its state in the same transaction; the server takes what changed
// here, each card written only over the version read (If-Match) or only where none is (If-None-Match), several
// at once, its state written soon after in a short transaction (none is held open while the server works, so a
// save in the window waits for the sync's writes a moment at most); the sync token is kept last, and only when
// nothing was left for later.
class AddressBookSync {
public:
    // onScreen(): the ID of the person on screen (0 for none), so a change from the server to them waits for a
    // later sync; asked once a sync, when the changes are known.
    AddressBookSync(DataConnection& conn, SyncAccount account, ConflictDecider* decider,
                    std::function<qint64()> onScreen = {});
    ~AddressBookSync();

    // Runs the sync; a failure is in the report's error, in the user's words (never with the password).
    SyncReport run();
    // Called now and then with the requests done and those to do.
    void setProgress(std::function<void(int done, int total)> progress) { m_progress = std::move(progress); }
    // Once *stop is true (set from any thread), the request under way is stopped and the sync ends with what it
    // has done kept; the next sync finishes the work. stop outlives the sync.
    void setStop(const std::atomic<bool>* stop) { m_stop = stop; }
    // Who is asked before the first sync of this data file with the book puts their people together (both hold
    // some): firstMeetingQuestion, yes or no. Without, or on no, nothing is read or written past the listing and
    // the report says declined. Called on the sync's thread.
    void setDialogs(Dialogs* dialogs) { m_dialogs = dialogs; }

    // The question, in the user's words: the book, the data file, how many people and cards, what yes and no do.
    static QString firstMeetingQuestion(const QString& book, const QString& dataFile, int people, int cards);

    // The name a new card of this UID gets on the server.
    static QString cardName(const QString& uid);

private:
    struct Work;
    // One pass through the steps after the start; again: only the cards at these hrefs, read and decided again
    // (the writes over them found them changed on the server).
    struct Pass {
        bool leftForLater = false;
        QStringList changed; // the hrefs of the cards written over while they changed there
        QString token;       // the listing's
    };
    void sync(SyncReport& report);
    Pass pass(Work& work, SyncReport& report, const QStringList* again);

    DataConnection& m_conn;
    SyncAccount m_account;
    ConflictDecider* m_decider;
    std::function<qint64()> m_onScreen;
    std::function<void(int, int)> m_progress;
    const std::atomic<bool>* m_stop = nullptr;
    Dialogs* m_dialogs = nullptr;
};
