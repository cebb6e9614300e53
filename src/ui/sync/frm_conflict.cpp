// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/sync/frm_conflict.h"

#include "ui/app/side_by_side.h"

#include <QCheckBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

// Lays out one row for each differing field and turns a click on either keep button into an answer
// followed by accept(). The answer is stored before the dialog closes, so a caller that gets
// Accepted from exec() can read answer() at once. Escape or the close box ends in reject() and
// leaves m_answer untouched; the decider in SyncRunner then returns a default Answer instead of
// reading it.
frmConflict::frmConflict(const QString& person, const QList<SyncConflict>& fields, QWidget* parent) : QDialog(parent) {
    setObjectName(QStringLiteral("frmConflict"));
    setWindowTitle(QStringLiteral("Changed on both sides"));
    auto* layout = new QVBoxLayout(this);
    auto* intro = new QLabel(QStringLiteral("%1 was changed here and on the address book server since the last "
                                            "sync. Which version is kept?")
                                 .arg(person),
                             this);
    intro->setTextFormat(Qt::PlainText); // a name as typed, never read as markup
    intro->setWordWrap(true);
    layout->addWidget(intro);
    auto* grid = new SideBySide(QStringLiteral("Mine (this roster)"), QStringLiteral("Theirs (the server)"), this);
    for (const SyncConflict& c : fields)
        grid->addRow(SyncFields::label(c.field), c.mine, c.theirs);
    layout->addLayout(grid);
    m_all = new QCheckBox(QStringLiteral("The &same for all"), this);
    m_all->setObjectName(QStringLiteral("ConflictSameForAll"));
    layout->addWidget(m_all);
    // Made without a parent: addLayout() below gives it to the main layout, which then owns it.
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    auto* mine = new QPushButton(QStringLiteral("Keep &mine"), this);
    mine->setObjectName(QStringLiteral("ConflictMine"));
    auto* theirs = new QPushButton(QStringLiteral("Keep &theirs"), this);
    theirs->setObjectName(QStringLiteral("ConflictTheirs"));
    buttons->addWidget(mine);
    buttons->addWidget(theirs);
    layout->addLayout(buttons);
    connect(mine, &QPushButton::clicked, this, [this] {
        // The check box is read at the moment of the click, so it counts for whichever button is
        // pressed.
        m_answer = {ConflictDecider::Choice::Mine, m_all->isChecked()};
        accept();
    });
    connect(theirs, &QPushButton::clicked, this, [this] {
        m_answer = {ConflictDecider::Choice::Theirs, m_all->isChecked()};
        accept();
    });
}
