// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <functional>
#include <vector>

#include <QString>
#include <QStringList>

#include "core/db/person_record.h"
#include "core/interchange/exchange_person.h"

class DataConnection;

// Stores the people read from another address book or a spreadsheet in table Data, in one transaction: a cancel
// or an error leaves the file as it was.
//
// - A person whose UID the program knows (from an earlier exchange) updates that person: a second import of the
//   same file updates people instead of doubling them.
// - Otherwise, when asked to, a person who matches one already there (DuplicateRules) is handed to the duplicate
//   question: skip it, update the one there, or keep both.
// - Every person stored gets its UID (the file's, or a new one) in table PersonUID.
// - People of one file that give the same UID are people of their own: the last takes the UID, each one before it
//   an identity made from it and its place among them (so a second import updates each of them), and the user is
//   told.
// - Then the links: a referrer named by UID (in the file or known from before) or by name (exactly one person of
//   that name, in the file or in the program) becomes REFERRED; a link is never cleared by a file that does not
//   name one, as other address books drop them.
// - Who each person is (added, updated, skipped) and the IDs of the people added (those the file would give them
//   one by one) are settled before anything is written, so each person is written once, with its link.
class ExchangeStore {
public:
    enum class LongValues { Cut, Refuse };
    enum class Answer { Skip, Update, KeepBoth };

    struct TooLong {
        int person; // index in the list
        Col column;
    };
    // The values longer than their column keeps, in file order.
    static std::vector<TooLong> tooLong(const std::vector<ExchangePerson>& people);
    // The person as the messages name it: "line 12 (Ann Lee)".
    static QString where(const ExchangePerson& p);
    // The column's name in the user's words ("last name").
    static QString columnWords(Col c);

    struct Result {
        int added = 0, updated = 0, skipped = 0, linked = 0;
        int valuesToNotes = 0;
        QStringList cut;       // the people whose values were cut at their column's limit
        QStringList unmatched; // referrers named in the file that match nobody
        QStringList ambiguous; // referrers whose name several people have
        // The UIDs several people of the file gave, with their lines ("u1 (lines 1, 7)"), and how many people gave
        // them: each of those people is kept as a person of its own.
        QStringList sharedUids;
        int sharingUids = 0;
        bool cancelled = false; // nothing is stored
    };

    explicit ExchangeStore(DataConnection& conn);
    // The duplicate question; unset, no person is taken for a duplicate.
    std::function<Answer(const ExchangePerson& incoming, const PersonRecord& existing)> askDuplicate;
    // Called now and then with the share done; false ends the import with nothing stored.
    std::function<bool(double share)> progress;

    // Stores the people (long values cut, or refused with DataError, as asked). Throws DataError naming the line of
    // the file and the value when the file refuses a person; nothing is then stored.
    Result store(std::vector<ExchangePerson>& people, LongValues longValues);

private:
    DataConnection& m_conn;
};
