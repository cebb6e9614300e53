// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/sync/frm_conflict.h"

#include <QCheckBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

frmConflict::frmConflict(const QString& person, const QList<SyncConflict>& fields, QWidget* parent) : QDialog(parent) {
    setObjectName(QStringLiteral("frmConflict"));
    setWindowTitle(QStringLiteral("Changed on both sides"));
    auto* layout = new QVBoxLayout(this);
    auto* intro = new QLabel(QStringLiteral("%1 was changed here and on the address book server since the last "
                                            "sync. Which version is kept?")
                                 .arg(person.toHtmlEscaped()),
                             this);
    intro->setWordWrap(true);
    layout->addWidget(intro);
    auto* grid = new QGridLayout;
    auto bold = [this](const QString& text) {
        auto* l = new QLabel(text, this);
        QFont f = l->font();
        f.setBold(true);
        l->setFont(f);
        return l;
    };
    grid->addWidget(bold(QStringLiteral("Mine (this roster)")), 0, 1);
    grid->addWidget(bold(QStringLiteral("Theirs (the server)")), 0, 2);
    int row = 1;
    for (const SyncConflict& c : fields) {
        grid->addWidget(new QLabel(SyncFields::label(c.field) + QLatin1Char(':'), this), row, 0);
        for (int side = 0; side < 2; ++side) {
            auto* v = new QLabel(side == 0 ? c.mine : c.theirs, this);
            v->setTextFormat(Qt::PlainText);
            v->setWordWrap(true);
            v->setFrameShape(QFrame::StyledPanel);
            v->setTextInteractionFlags(Qt::TextSelectableByMouse);
            v->setMinimumWidth(180);
            grid->addWidget(v, row, 1 + side);
        }
        ++row;
    }
    layout->addLayout(grid);
    m_all = new QCheckBox(QStringLiteral("The &same for all"), this);
    m_all->setObjectName(QStringLiteral("ConflictSameForAll"));
    layout->addWidget(m_all);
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
        m_answer = {ConflictDecider::Choice::Mine, m_all->isChecked()};
        accept();
    });
    connect(theirs, &QPushButton::clicked, this, [this] {
        m_answer = {ConflictDecider::Choice::Theirs, m_all->isChecked()};
        accept();
    });
}
