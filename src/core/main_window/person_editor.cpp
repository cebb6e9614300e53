// SPDX-License-Identifier: GPL-3.0-or-later
#include "core/main_window/person_editor.h"

#include "core/app/dialogs.h"
#include "core/db/data_connection.h"
#include "core/main_window/field_aids.h"
#include "core/main_window/navigator.h"
#include "core/records/record_source.h"
#include "core/records/refer_source.h"
#include "core/records/row_set.h"
#include "core/removed/removed_people.h"

#include <SQLiteCpp/Database.h>
#include <SQLiteCpp/Statement.h>
#include <SQLiteCpp/Transaction.h>

namespace {
// A name in a menu caption, on one line: its own ampersands are shown, not taken for an access key.
QString captionText(const QVariant& name) {
    QString s = FieldAids::oneLine(name.toString()).trimmed();
    s.replace(QLatin1Char('&'), QStringLiteral("&&"));
    return s;
}

// Why a write failed, in the words a user knows, as a sentence of its own.
QString reason(const std::exception& e) {
    const DataError d = toDataError(e, QStringLiteral("The data file could not be written"));
    const QString words = plainWords(d.sqliteCode());
    return words.isEmpty() ? d.message() : words.left(1).toUpper() + words.mid(1) + QLatin1Char('.');
}
} // namespace

PersonEditor::PersonEditor(RecordSource& data1, ReferSource& data2, Navigator& nav, Dialogs& dialogs, EditorView& view)
    : m_data1(data1), m_data2(data2), m_nav(nav), m_dialogs(dialogs), m_view(view) {}

bool PersonEditor::Update() {
    // A refused save is told: the text may have been dropped (the person was removed elsewhere) or stays, to be
    // mended; recounting would only hide it.
    if (!m_nav.storeOrTell())
        return false;
    if (m_view.lastNameEmpty())
        return true;
    RowSet* rs = m_data1.recordset();
    const qint64 id = rs && rs->hasCurrent() ? rs->current().id() : 0;
    m_nav.CalcRec();
    // Inside a keyword group the recount makes the group's first person current; the user is still editing
    // this one.
    rs = m_data1.recordset();
    if (id && rs && (!rs->hasCurrent() || rs->current().id() != id))
        rs->FindFirstId(id);
    m_nav.NextPrevCheck();
    return true;
}

void PersonEditor::DelPerson() {
    RowSet* rs = m_data1.recordset();
    if (rs && !(rs->isBOF() && rs->isEOF()) && rs->hasCurrent() && !rs->isAdding()) {
        // The person as the user sees it, typed changes included: that is what putting back restores.
        const PersonRecord shown = rs->current();
        const qint64 id = shown.id();
        std::vector<qint64> links;
        if (!removeCurrent(shown, links))
            return;
        m_nav.forgetNewPerson(id);
        // A person with nothing in it is not kept to be put back (it would come back as an empty person); the
        // person removed before it still can be.
        if (!shown.isEmpty()) {
            remember(shown, std::move(links));
            m_binId = m_lastBinId;
        }
        // Asks nothing after removing the only person of the group: it still sees the group counted before.
        m_nav.Rec_Check();
        rs = m_data1.recordset();
        rs->MoveNext();
        if (rs->isEOF())
            rs->MovePrevious();
    }
    // A keyword group the removal emptied is counted as empty, so that the recount shows all people instead of
    // a group of one that is no longer there.
    m_nav.countKeywordGroup();
    m_nav.CalcRec();
    m_nav.NextPrevCheck();
}

void PersonEditor::rememberMerge(MergeRecord merge) {
    m_nav.forgetNewPerson(merge.removed.id());
    remember(merge.removed, {});
    m_binId = merge.binId;
    m_merge = std::move(merge);
}

void PersonEditor::remember(const PersonRecord& removed, std::vector<qint64> links) {
    m_merge.reset();
    m_binId = 0;
    m_deleted = removed;
    m_links = std::move(links);
    m_marker = QStringLiteral("delete ") + m_deleted.text(Col::FIRST_NAME);
    m_caption = QStringLiteral("&Paste back ") + captionText(m_deleted[Col::FIRST_NAME]) + QLatin1Char(' ') +
                captionText(m_deleted[Col::LAST_NAME]);
    m_view.showPasteBack(m_caption, true);
    m_putBack = false;
}

bool PersonEditor::removeCurrent(const PersonRecord& shown, std::vector<qint64>& links) {
    const qint64 id = shown.id();
    SQLite::Database& db = m_data1.connection()->db();
    m_lastBinId = 0;
    bool deleted = false;
    try {
        // The links and the person go together or not at all. On Data1's own connection, so that the row set and
        // the referred-by list follow the delete as their own write (no full read of the list). Immediate, so a
        // write of another connection's (a sync's) is waited for at the start, never refused half-way.
        SQLite::Transaction tx(db, SQLite::TransactionBehavior::IMMEDIATE);
        {
            // One pass over the people clears the links and names them for putting back.
            SQLite::Statement clear(db, "UPDATE Data SET REFERRED = 0 WHERE REFERRED = ? RETURNING ID");
            clear.bind(1, static_cast<int64_t>(id));
            while (clear.executeStep())
                if (const qint64 link = clear.getColumn(0).getInt64(); link != id)
                    links.push_back(link);
        }
        if (!shown.isEmpty())
            m_lastBinId = RemovedPeople::keep(db, shown, links);
        m_data1.recordset()->Delete();
        deleted = true;
        tx.commit();
    } catch (const std::exception& e) {
        // The transaction is rolled back: the person and every link are as they were.
        m_dialogs.message(QStringLiteral("This person could not be removed; nothing was changed.") + CR + reason(e));
        if (deleted)
            showAsStored(id);
        return false;
    }
    return true;
}

void PersonEditor::RedoPerson() {
    // Once put back, the person is not put back a second time (the menu entry is unavailable until the next
    // removal, and so is this).
    if (m_marker.isEmpty() || m_putBack)
        return;
    m_view.showPasteBack(m_caption, false);
    // A refused save of the person shown is told, and nothing is put back.
    const qint64 id = Update() ? restore() : 0;
    if (!id) {
        m_view.showPasteBack(m_caption, true);
        return;
    }
    m_putBack = true;
    if (m_merge)
        m_data2.personWritten(m_merge->kept.id());
    m_nav.reZINDOall();
    m_nav.CalcRec();
    // The restored person by its new ID, not the first person whose last name begins the same way.
    m_data1.recordset()->FindFirstId(id);
    m_nav.NextPrevCheck();
}

qint64 PersonEditor::restore() {
    RowSet* rs = m_data1.recordset();
    SQLite::Database& db = m_data1.connection()->db();
    qint64 id = 0;
    try {
        // The person and the links to it come back together or not at all; another connection's write waited for.
        SQLite::Transaction tx(db, SQLite::TransactionBehavior::IMMEDIATE);
        rs->AddNew();
        for (int i = 1; i < kColumnCount; ++i) {
            const QVariant& v = m_deleted.values[i];
            // Null and empty values stay null.
            if (!v.isNull() && !v.toString().isEmpty())
                rs->setField(static_cast<Col>(i), v);
        }
        id = rs->Update();
        RemovedPeople::relink(db, m_deleted.id(), id, m_links);
        if (m_merge)
            PersonMerge(*m_data1.connection()).takeBack(*m_merge, id);
        RemovedPeople::forget(db, m_binId);
        tx.commit();
    } catch (const std::exception& e) {
        m_dialogs.message(QStringLiteral("This person could not be put back; nothing was changed.") + CR + reason(e));
        if (rs->isAdding())
            rs->CancelUpdate();
        if (id)
            showAsStored(0);
        return 0;
    }
    return id;
}

bool PersonEditor::PutBackRemoved(qint64 binId) {
    // The last removal (or merge) goes back as Paste back puts it: a merge is taken back whole, never only the
    // person merged away.
    if (binId == m_binId && !m_putBack && !m_marker.isEmpty()) {
        RedoPerson();
        return m_putBack;
    }
    if (!Update())
        return false;
    qint64 id = 0;
    try {
        id = RemovedPeople::putBack(*m_data1.connection(), binId);
    } catch (const std::exception& e) {
        m_dialogs.message(QStringLiteral("This person could not be put back; nothing was changed.") + CR + reason(e));
        return false;
    }
    if (!id) {
        // Gone from the bin since the list was shown (another program, or the bin's expiry).
        m_dialogs.message(QStringLiteral("This person is no longer among the removed people; nothing was changed."));
        return false;
    }
    m_nav.reZINDOall();
    m_nav.CalcRec();
    m_data1.recordset()->FindFirstId(id);
    m_nav.NextPrevCheck();
    return true;
}

void PersonEditor::showAsStored(qint64 id) {
    try {
        RowSet* rs = m_data1.recordset();
        rs->reload();
        if (id)
            rs->FindFirstId(id);
        m_data2.Refresh();
    } catch (const DataError& e) {
        m_dialogs.message(e.message());
    }
}
