// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <memory>

#include <QMetaObject>
#include <QString>

#include "core/main_window/edit_state.h"

class Dialogs;
class MainWindowView;
class RecordSource;
class ReferSource;
class RowSet;

// The main window's navigation rules: paging through the group with the arrows, the counts and the position
// texts, the empty-table question, adding a person and dropping an unnamed new one, and all people again. Data1 is the
// current-person source the window's fields are bound to, Data2 the referred-by list; the window itself is reached only
// through MainWindowView.
class Navigator {
public:
    Navigator(RecordSource& data1, ReferSource& data2, Dialogs& dialogs, MainWindowView& view);
    ~Navigator();
    Navigator(const Navigator&) = delete;
    Navigator& operator=(const Navigator&) = delete;

    // The load step's data part: Data1 on table Data of the data file, Data2's list, the counts and the position
    // texts. The people are always counted in the file Data1 is bound to. Throws DataError.
    void open(const QString& dataFile);

    // Recount the group and everybody; with a keyword group the first person of the group becomes current.
    void CalcRec();
    // The position sentence on the help line and the short position in RecLook.
    void HlpRedo();
    // Position, arrows, texts, and the referred-by list brought up to date.
    void NextPrevCheck();
    void GoNext();
    void GoPrev();
    // True when the group may be moved in; false for a group of one, and false after dealing with an empty
    // table (leave the program or start a new person).
    bool Rec_Check();
    // Stores a new, empty person and shows it among all people, where its empty last name sorts it (after any
    // people without a last name stored before it). A new person shown with nothing typed is dropped first.
    void AddPerson();
    // Drops the current person when it is the new person of this run and every field is empty. A person with
    // anything in it (an organization only, say) is kept, and a stored person is never dropped for being stepped
    // past.
    void Discardo();
    // All people again, read afresh from the data file, the first of them current.
    void reZINDOall();
    // People another connection added (the sync's arrivals) show as people added here do: in the list of all
    // people and its count at once; a keyword group and the person on screen stay as they are.
    void peopleArrived(const std::vector<qint64>& ids);
    // Stores the pending edit of the current person (update-record); false, after telling the user, when the data
    // file refused it. A new person typed into an empty table and stored here becomes the new person of this run.
    bool storeOrTell();
    // The activation's rule: with no people at all the fields stand for a new person.
    void Activate();
    // With no people at all (and no new person begun) a new person is begun with what the fields show: typing
    // into an empty table is typing a new person. False when there are people, or one is begun already.
    bool startTypedPerson();

    // The window's state is the navigator's: the other rules read it here and change it through the calls below
    // (tests set it up directly).
    const EditState& state() const { return m_state; }
    EditState& state() { return m_state; }
    // A keyword group put in force as Data1's row set, GroupCount its people.
    void setGroup(std::shared_ptr<RowSet> group);
    // All people put in force as Data1's row set, both counts those of the data file.
    void setEverybody(std::shared_ptr<RowSet> everybody);
    void setSearchPattern(const QString& pattern) { m_state.SearchPattern = pattern; }
    void setLastKeyword(const QString& keyword) { m_state.LastKeyword = keyword; }
    // TotalCount as the data file stands.
    void countEverybody();
    // GroupCount of a keyword group as Data1's row set now holds it (after a removal); all people are left alone.
    void countKeywordGroup();
    // The person of this ID is no new person of this run any more (it was removed).
    void forgetNewPerson(qint64 id) { m_state.NewPersonIDs.erase(id); }

private:
    // Removes the current person if it is new and has nothing in it; true when a stored person was removed.
    bool discardUnnamed();
    // The counts as the file and the group now stand: after a person was dropped on the way to another one,
    // found removed elsewhere, or stored.
    void recount();
    // Stores the new person typed into an empty table (the pending new row, when anything was typed) and
    // recounts. A store the data file refuses is told to the user (Refused), and what was typed stays.
    enum class NewPerson { None, Stored, Refused };
    NewPerson storeTypedNewPerson();
    void step(bool forward);
    // storeOrTell() without the telling: throws DataError.
    void storeRecord();

    RecordSource& m_data1;
    ReferSource& m_data2;
    Dialogs& m_dialogs;
    MainWindowView& m_view;
    EditState m_state;
    // The person being edited was found removed elsewhere during the current step (Data1's editDropped).
    bool m_removedElsewhere = false;
    QMetaObject::Connection m_editDropped;
};
