// SPDX-License-Identifier: GPL-3.0-or-later
#include "core/main_window/navigator.h"

#include "core/app/dialogs.h"
#include "core/db/data_error.h"
#include "core/db/saved_query.h"
#include "core/main_window/main_window_view.h"
#include "core/records/record_source.h"
#include "core/records/refer_source.h"
#include "core/records/row_set.h"

#include <algorithm>

Navigator::Navigator(RecordSource& data1, ReferSource& data2, Dialogs& dialogs, MainWindowView& view)
    : m_data1(data1), m_data2(data2), m_dialogs(dialogs), m_view(view) {
    m_editDropped = QObject::connect(&m_data1, &RecordSource::editDropped, [this] { m_removedElsewhere = true; });
}

Navigator::~Navigator() {
    QObject::disconnect(m_editDropped);
}

void Navigator::open(const QString& dataFile) {
    m_data1.setDatabaseName(dataFile);
    m_data1.setRecordSource(QStringLiteral("DATA"));
    m_data1.Refresh();
    m_data2.Refresh();
    m_state.SearchPattern = QStringLiteral("*");
    m_state.TotalCount = m_data1.peopleCount();
    m_state.GroupCount = m_state.TotalCount;
    m_state.CurrentPosition = m_data1.recordset()->AbsolutePosition();
    HlpRedo();
    // With nobody to page through the arrows are hidden from the start, as the first activation would hide them.
    if (m_state.GroupCount == 0)
        m_view.showArrows(false, false);
}

void Navigator::CalcRec() {
    if (m_state.SearchPattern == QLatin1String("*")) {
        m_state.TotalCount = m_data1.peopleCount();
        m_state.GroupCount = m_state.TotalCount;
        return;
    }
    if (m_state.GroupCount == 0) {
        // The keyword group has become empty: everybody again, the pattern stays.
        m_view.showAllPeople();
        setEverybody(m_data1.openRowSet(RowSourceName::Data));
    }
    RowSet* rs = m_data1.recordset();
    if (!rs->isEOF()) {
        rs->MoveLast();
        m_state.GroupCount = rs->RecordCount();
        rs->MoveFirst();
    }
    m_state.TotalCount = m_data1.peopleCount();
}

void Navigator::setGroup(std::shared_ptr<RowSet> group) {
    m_state.GroupSet = std::move(group);
    m_state.GroupCount = m_state.GroupSet->RecordCount();
    m_data1.setRecordset(m_state.GroupSet);
}

void Navigator::setEverybody(std::shared_ptr<RowSet> everybody) {
    m_state.GroupSet = std::move(everybody);
    m_data1.setRecordset(m_state.GroupSet);
    countEverybody();
    m_state.GroupCount = m_state.TotalCount;
}

void Navigator::peopleArrived(const std::vector<qint64>& ids) {
    if (ids.empty())
        return;
    RowSet* rs = m_data1.recordset();
    const bool everybody = m_state.SearchPattern == QLatin1String("*");
    if (everybody && rs)
        rs->adopt(ids);
    countEverybody();
    if (everybody)
        m_state.GroupCount = rs ? rs->RecordCount() : m_state.TotalCount;
    NextPrevCheck();
}

void Navigator::countEverybody() {
    m_state.TotalCount = m_data1.peopleCount();
}

void Navigator::countKeywordGroup() {
    if (m_state.SearchPattern != QLatin1String("*") && m_data1.recordset())
        m_state.GroupCount = m_data1.recordset()->RecordCount();
}

void Navigator::HlpRedo() {
    const PositionTexts t =
        positionTexts(m_state.CurrentPosition + 1, m_state.GroupCount, m_state.TotalCount, m_view.keywordText());
    m_state.PositionText = t.sentence;
    m_view.showPosition(t.sentence, t.shortForm);
}

void Navigator::NextPrevCheck() {
    RowSet* rs = m_data1.recordset();
    m_state.CurrentPosition = rs ? rs->AbsolutePosition() : -1;
    const int pos = m_state.CurrentPosition, g = m_state.GroupCount;
    m_view.showArrows(!(pos == 0 || g == 1) && g != 0, !(pos + 1 == g || g == 1) && g != 0);
    HlpRedo();
    m_data2.keepCurrent();
}

bool Navigator::Rec_Check() {
    if (m_state.GroupCount == 1)
        return false;
    RowSet* rs = m_data1.recordset();
    if (!rs || (rs->isBOF() && rs->isEOF())) {
        if (YesNo(m_dialogs, QStringLiteral("No data in system, exit?"), QStringLiteral("No data")))
            m_view.ExitEdit();
        else
            AddPerson();
        return false;
    }
    return true;
}

bool Navigator::discardUnnamed() {
    RowSet* rs = m_data1.recordset();
    if (!rs)
        return false;
    const qint64 id = rs->hasCurrent() ? rs->current().id() : 0;
    const bool isNew = id != 0 && m_state.NewPersonIDs.count(id) != 0;
    if (!m_view.nothingTyped()) {
        // Left with something in it (a name, or an organization only): from now on it is a person like any other.
        m_state.NewPersonIDs.erase(id);
        return false;
    }
    if (rs->isAdding()) {
        // A new row that was never stored: dropping it is all there is to do.
        rs->CancelUpdate();
        m_view.refillFields();
        return false;
    }
    if (!isNew)
        return false;
    m_state.NewPersonIDs.erase(id);
    try {
        rs->Delete();
    } catch (const std::exception&) {
        // Ignored: the person was removed elsewhere already.
        return false;
    }
    return true;
}

void Navigator::Discardo() {
    discardUnnamed();
}

void Navigator::recount() {
    m_state.TotalCount = m_data1.peopleCount();
    const RowSet* rs = m_data1.recordset();
    m_state.GroupCount = m_state.SearchPattern == QLatin1String("*") || !rs ? m_state.TotalCount : rs->RecordCount();
}

Navigator::NewPerson Navigator::storeTypedNewPerson() {
    RowSet* rs = m_data1.recordset();
    if (!rs || !rs->isAdding() || !rs->isDirty())
        return NewPerson::None;
    if (!storeOrTell())
        return NewPerson::Refused;
    recount();
    return NewPerson::Stored;
}

void Navigator::step(bool forward) {
    m_removedElsewhere = false;
    const bool dropped = discardUnnamed();
    // A person typed into an empty table is stored and counted before anything asks about an empty table.
    const NewPerson typed = storeTypedNewPerson();
    if (typed == NewPerson::Refused)
        return;
    const bool groupOfOne = m_state.GroupCount == 1;
    if (!Rec_Check()) {
        // The only person of the group had no name and is gone, or is the one just stored: the display says so.
        if ((dropped && groupOfOne) || typed == NewPerson::Stored) {
            recount();
            NextPrevCheck();
        }
        return;
    }
    RowSet* rs = m_data1.recordset();
    if (forward)
        rs->MoveNext();
    else
        rs->MovePrevious();
    if (forward ? rs->isEOF() : rs->isBOF()) {
        // Past either end: back to the person at that end, and the display stays as it was.
        if (forward)
            rs->MovePrevious();
        else
            rs->MoveNext();
        if (!dropped && !m_removedElsewhere)
            return;
    }
    if (dropped || m_removedElsewhere)
        recount();
    NextPrevCheck();
}

void Navigator::GoNext() {
    step(true);
}

void Navigator::GoPrev() {
    step(false);
}

void Navigator::AddPerson() {
    // A new person left with nothing typed is not kept for a second one: adding again is moving on from it.
    discardUnnamed();
    // The person being edited is stored first. When that fails (a value the data file refuses, a full disk)
    // the user is told and stays on the person, with what they typed still there.
    if (!storeOrTell())
        return;
    m_state.GroupSet = m_data1.openRowSet(RowSourceName::Data);
    m_state.GroupSet->AddNew();
    m_state.GroupSet->setField(Col::LAST_NAME, QStringLiteral(""));
    const qint64 id = m_state.GroupSet->Update();
    m_data2.personWritten(id);
    // All people read again, so that the new person stands in its place among them.
    m_data1.Refresh();
    m_state.GroupSet = m_data1.recordsetShared();
    CalcRec();
    // The empty last name sorts the new person before every named one, but after the people stored before it
    // without a last name: it is found by its ID, so that what the user types next goes to it and to no other.
    m_data1.recordset()->FindFirstId(id);
    m_state.NewPersonIDs.insert(id);
    NextPrevCheck();
    m_view.focusFirstField();
}

void Navigator::reZINDOall() {
    Discardo();
    // Reading the people again would drop what was typed and refused: the user is told and stays on the person.
    if (!storeOrTell())
        return;
    m_data1.setRecordSource(QStringLiteral("DATA"));
    m_data1.Refresh();
    m_state.GroupSet = m_data1.recordsetShared();
    m_state.SearchPattern = QStringLiteral("*");
    m_state.TotalCount = m_data1.peopleCount();
    m_state.GroupCount = m_state.TotalCount;
    m_view.showAllPeople();
    NextPrevCheck();
}

void Navigator::Activate() {
    startTypedPerson();
    // The search window's hand-over follows in the window's activation (KeywordSearch::handOver), which ends
    // with the position texts of its own.
    HlpRedo();
}

bool Navigator::startTypedPerson() {
    RowSet* rs = m_data1.recordset();
    if (!rs || !rs->isBOF() || !rs->isEOF() || rs->isAdding())
        return false;
    // No people: the fields stand for a new person, stored when it is saved. What was typed into them already
    // belongs to that person. Counted first: after a keyword that found nobody the recount puts a new row set on
    // all people in force, which the new person must belong to.
    const PersonRecord typed = m_view.typedPerson();
    CalcRec();
    rs = m_data1.recordset();
    rs->AddNew();
    for (int i = 0; i < kColumnCount; ++i) {
        const Col column = static_cast<Col>(i);
        if (column != Col::ID && !typed[column].isNull())
            rs->setField(column, typed[column]);
    }
    m_view.refillFields();
    NextPrevCheck();
    return true;
}

void Navigator::storeRecord() {
    const RowSet* rs = m_data1.recordset();
    const bool adding = rs && rs->isAdding();
    const qint64 id = m_data1.UpdateRecord();
    if (adding && id) {
        m_state.NewPersonIDs.insert(id);
        // The first person of an empty table (whatever its name) is counted, so that what follows knows it is
        // there: a removal of the only person asks nothing.
        recount();
    }
}

bool Navigator::storeOrTell() {
    try {
        storeRecord();
        return true;
    } catch (const DataError& e) {
        m_dialogs.message(e.message());
        return false;
    }
}
