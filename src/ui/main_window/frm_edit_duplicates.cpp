// SPDX-License-Identifier: GPL-3.0-or-later
// People entered twice: the Edit menu's entry opens frmDuplicates over the main window; each merge there is
// remembered for Paste back, and the kept person is shown.
#include "ui/main_window/frm_edit.h"

#include "ui_frm_edit.h"

#include "core/records/record_source.h"
#include "core/records/refer_source.h"
#include "core/records/row_set.h"
#include "ui/app/app_context.h"
#include "ui/duplicates/frm_duplicates.h"
#include "ui/main_window/menu_extras.h"

#include <QAction>
#include <QMenu>

namespace {
// The Edit menu as laid out: Cut, Copy, Paste, the separator, Add, Remove, Search, Paste back.
constexpr int kEditEntries = 8;
} // namespace

void frmEdit::connectDuplicates() {
    auto* find = addAfterSpecified(ui->mpeople, kEditEntries, new QAction(QStringLiteral("Find &duplicates..."), this));
    find->setObjectName(QStringLiteral("mduplicates"));
    connect(find, &QAction::triggered, this, [this] { FindDuplicates(); });
}

void frmEdit::FindDuplicates() {
    if (m_duplicates)
        return;
    guarded([this] {
        // The pairs are found among the people as stored: what is typed is stored first.
        storeTyped();
        m_duplicates = new frmDuplicates(
            m_data1->connection(), m_app.dialogs, [this](const MergeRecord& merged) { showMerged(merged); }, this);
        m_duplicates->setAttribute(Qt::WA_DeleteOnClose);
        m_duplicates->open();
    });
}

void frmEdit::showMerged(const MergeRecord& merged) {
    guarded([&] {
        m_editor->rememberMerge(merged);
        // The referred-by list names people: the removed one goes, the kept one may have a name it lacked.
        m_data2->personRemoved(merged.removed.id());
        m_data2->personWritten(merged.kept.id());
        m_nav->reZINDOall();
        m_nav->CalcRec();
        m_data1->recordset()->FindFirstId(merged.kept.id());
        m_nav->NextPrevCheck();
    });
}
