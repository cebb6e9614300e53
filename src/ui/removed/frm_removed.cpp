// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/removed/frm_removed.h"

#include <QDateTime>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QPushButton>
#include <QTreeWidget>
#include <QVBoxLayout>

namespace {
// Lists the removed people and puts the chosen one back. refill reads the entries through the list
// hook and stores the bin id on each row; the button, a double click and Enter in the list lead to
// PutBackClick, which passes that id to the putBack hook and fills the list anew.
constexpr int kBinIdRole = Qt::UserRole + 1;

// A time the bin keeps in UTC, shown in local time.
QString localTime(const QString& utc) {
    QDateTime t = QDateTime::fromString(utc, QStringLiteral("yyyy-MM-dd HH:mm:ss"));
    // Text in another form is shown as it is, not as an empty cell.
    if (!t.isValid())
        return utc;
    // The parsed time counts as local until marked as UTC, and toLocalTime would then change
    // nothing. One hour ahead of UTC, 23:30:00 shows as 00:30 of the next day.
    t.setTimeSpec(Qt::UTC);
    return t.toLocalTime().toString(QStringLiteral("yyyy-MM-dd HH:mm"));
}
} // namespace

frmRemoved::frmRemoved(Hooks hooks, QWidget* parent) : QWidget(parent, Qt::Window), m_hooks(std::move(hooks)) {
    setObjectName(QStringLiteral("frmRemoved"));
    setWindowTitle(QStringLiteral("Removed people"));
    m_list = new QTreeWidget(this);
    m_list->setObjectName(QStringLiteral("RemovedList"));
    m_list->setHeaderLabels({QStringLiteral("Name"), QStringLiteral("Organization"), QStringLiteral("Removed")});
    m_list->setRootIsDecorated(false);
    m_list->setAllColumnsShowFocus(true);
    m_list->setSelectionMode(QAbstractItemView::SingleSelection);
    m_list->setAccessibleName(QStringLiteral("Removed people"));
    m_putBack = new QPushButton(QStringLiteral("&Put back"), this);
    m_putBack->setObjectName(QStringLiteral("PutBack"));
    auto* close = new QPushButton(QStringLiteral("&Close"), this);
    close->setObjectName(QStringLiteral("CloseRemoved"));
    // Enter on a focused button presses it, as in every dialog (a plain window's buttons do not take it).
    m_putBack->setAutoDefault(true);
    close->setAutoDefault(true);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(m_putBack);
    buttons->addWidget(close);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(m_list);
    layout->addLayout(buttons);
    resize(520, 320);
    connect(m_putBack, &QPushButton::clicked, this, [this] { PutBackClick(); });
    connect(close, &QPushButton::clicked, this, &QWidget::close);
    connect(m_list, &QTreeWidget::itemSelectionChanged, this,
            [this] { m_putBack->setEnabled(!m_list->selectedItems().isEmpty()); });
    connect(m_list, &QTreeWidget::itemDoubleClicked, this, [this] { PutBackClick(); });
    // Comes last because refill uses both the list and the button.
    refill();
}

void frmRemoved::refill() {
    m_list->clear();
    for (const RemovedPeople::Entry& e : m_hooks.list()) {
        auto* item = new QTreeWidgetItem(m_list, {e.name, e.organization, localTime(e.removed)});
        item->setData(0, kBinIdRole, e.binId);
    }
    for (int c = 0; c < m_list->columnCount(); ++c)
        m_list->resizeColumnToContents(c);
    // With the first row current, Enter in the list works without choosing a row; an empty bin has
    // no current row and disables the button.
    if (m_list->topLevelItemCount() > 0)
        m_list->setCurrentItem(m_list->topLevelItem(0));
    m_putBack->setEnabled(m_list->currentItem() != nullptr);
}

void frmRemoved::keyPressEvent(QKeyEvent* e) {
    // A plain window, unlike a dialog, does not close on Escape by itself.
    if (e->key() == Qt::Key_Escape && e->modifiers() == Qt::NoModifier) {
        close();
        return;
    }
    // Limited to the list's focus, so Enter on the Close button does not put anybody back.
    if ((e->key() == Qt::Key_Return || e->key() == Qt::Key_Enter) && m_list->hasFocus()) {
        PutBackClick();
        return;
    }
    QWidget::keyPressEvent(e);
}

void frmRemoved::PutBackClick() {
    QTreeWidgetItem* item = m_list->currentItem();
    if (!item)
        return;
    // Listed again either way: a put back that found its entry gone shows the bin as it is now.
    m_hooks.putBack(item->data(0, kBinIdRole).toLongLong());
    refill();
}
