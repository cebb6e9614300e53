// SPDX-License-Identifier: GPL-3.0-or-later
// The bin of removed people: the Edit menu's entry after the laid-out ones opens frmRemoved, which lists the bin
// and puts a person back through the editor (links and all).
#include "ui/main_window/frm_edit.h"

#include "ui_frm_edit.h"

#include "core/app/dialogs.h"
#include "core/db/data_connection.h"
#include "core/records/record_source.h"
#include "core/removed/removed_people.h"
#include "ui/app/app_context.h"
#include "ui/app/window_owner.h"
#include "ui/main_window/menu_extras.h"
#include "ui/removed/frm_removed.h"

#include <QAction>
#include <QMenu>
#include <QScreen>

// Adds the bin's menu entry and opens one window for it, which stays usable beside the main
// window. That window reaches the data only through two hooks: one lists the entries over Data1's
// connection, the other has m_editor put a person back and returns whether that worked. Both run
// inside guarded, so each starts from a result that stands for failure and overwrites it on
// success.
void frmEdit::connectRemoved() {
    auto* removed = addAfterSpecified(ui->mpeople, 8, new QAction(QStringLiteral("Remo&ved people..."), this));
    removed->setObjectName(QStringLiteral("mremoved"));
    connect(removed, &QAction::triggered, this, [this] { ShowRemoved(); });
}

// While m_removed is set, a further call refills that window and brings it forward instead of
// creating a second one.
void frmEdit::ShowRemoved() {
    if (m_removed) {
        m_removed->refill();
        m_removed->show();
        m_removed->activateWindow();
        return;
    }
    frmRemoved::Hooks hooks{
        [this] {
            QList<RemovedPeople::Entry> entries;
            guarded([&] {
                try {
                    entries = RemovedPeople::list(m_data1->connection()->db());
                } catch (const std::exception& e) {
                    // Gives a standard exception this caption as a data error before it reaches
                    // guarded.
                    throw toDataError(e, QStringLiteral("The removed people could not be read"));
                }
            });
            // Still empty when the read threw, so a failure absorbed by guarded shows as an empty
            // bin.
            return entries;
        },
        [this](qint64 binId) {
            bool back = false;
            guarded([&] { back = m_editor->PutBackRemoved(binId); });
            return back;
        },
    };
    m_removed = new frmRemoved(std::move(hooks), this);
    m_removed->setAttribute(Qt::WA_DeleteOnClose);
    keepWithOwner(*m_removed, this);
    // Over the main window, whole on its screen.
    QRect place(QPoint(), m_removed->size());
    place.moveCenter(frameGeometry().center());
    if (const QScreen* screen = this->screen()) {
        const QRect area = screen->availableGeometry();
        // With an area from 0 to 1039 and a window 600 high, the lowest top is 1039 - 600 - 40 =
        // 399, so a centred top of 500 becomes 399. The qMax keeps the upper bound from falling
        // below the lower one when the window is taller than the area, which qBound requires.
        place.moveTop(qBound(area.top(), place.top(), qMax(area.top(), area.bottom() - place.height() - 40)));
        place.moveLeft(qBound(area.left(), place.left(), qMax(area.left(), area.right() - place.width())));
    }
    m_removed->move(place.topLeft());
    m_removed->show();
    m_removed->activateWindow();
}
