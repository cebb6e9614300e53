// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <optional>
#include <vector>

#include <QString>

#include "core/db/person_record.h"
#include "core/duplicates/person_merge.h"

class Dialogs;
class Navigator;
class RecordSource;
class ReferSource;

// What the editing rules need of the main window beyond what the navigation rules do.
class EditorView {
public:
    virtual ~EditorView() = default;
    // The last-name field (Text2) is empty as typed.
    virtual bool lastNameEmpty() const = 0;
    // The Edit menu entry that puts the removed person back (mundo): its caption and whether it can be chosen.
    virtual void showPasteBack(const QString& caption, bool available) = 0;
};

// Saving, removing and putting back people on the main window. Data1 is the current-person source, Data2 the
// referred-by list; the counts, position and arrows are the navigator's. Errors of the data file are told to the
// user in plain words; a removal or a putting back that fails leaves the file as it was.
class PersonEditor {
public:
    PersonEditor(RecordSource& data1, ReferSource& data2, Navigator& nav, Dialogs& dialogs, EditorView& view);

    // Saves the current person; unless the last name is empty, recounts and brings position, arrows and the
    // referred-by list up to date, the same person staying current also inside a keyword group. False (after
    // telling the user) when the data file refused the save.
    bool Update();
    // Removes the current person together with the referral links to it, in one transaction, and remembers
    // both so that RedoPerson can put them back (a person with nothing in it is not remembered). In the same
    // transaction both go to the bin (RemovedPeople).
    void DelPerson();
    // Puts the last removed person back (with a new ID) and the links that still point nowhere, then shows all
    // people with the restored person current.
    void RedoPerson();
    // Puts an entry of the bin back (see RemovedPeople::putBack) and shows all people with it current. When it is
    // the last removed person, Paste back no longer offers it. False (after telling the user) when it failed.
    bool PutBackRemoved(qint64 binId);

    // Two people entered twice were merged (see PersonMerge): the removed one is offered to be put back as a
    // removed person is, and putting it back also sets the kept one and the links as they were before.
    void rememberMerge(MergeRecord merge);

    // The last removed person as it was shown, and "delete " + its first name once a person was removed.
    const PersonRecord& DeletedPerson() const { return m_deleted; }
    const QString& DeletedMarker() const { return m_marker; }

private:
    // The current person's removal in the file and in Data1, with the people whose link to it was cleared;
    // false (after telling the user) when it failed.
    bool removeCurrent(const PersonRecord& shown, std::vector<qint64>& links);
    // The removed person and the links cleared, kept to be put back; the menu entry offers it.
    void remember(const PersonRecord& removed, std::vector<qint64> links);
    // The restored person in the file and in Data1; its new ID, or 0 (after telling the user) when it failed.
    qint64 restore();
    // After a failed write: Data1 and the list read again, with the person of this ID current when there.
    void showAsStored(qint64 id);

    RecordSource& m_data1;
    ReferSource& m_data2;
    Navigator& m_nav;
    Dialogs& m_dialogs;
    EditorView& m_view;
    PersonRecord m_deleted;
    QString m_marker;
    QString m_caption;
    bool m_putBack = false;
    // The people whose referral link the last removal cleared.
    std::vector<qint64> m_links;
    // When the last removal was a merge: what it changed besides.
    std::optional<MergeRecord> m_merge;
    // The bin's entry of the last removal (0 for none), taken out of the bin when Paste back puts it back.
    qint64 m_binId = 0;
    qint64 m_lastBinId = 0; // of the removal just made
};
