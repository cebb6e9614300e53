// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/interchange/frm_duplicate.h"

#include <QCheckBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

#include <QGuiApplication>

namespace {
// The question waits for the user: the arrow, whatever the import shows meanwhile.
struct ArrowWhileAsked {
    ArrowWhileAsked() { QGuiApplication::setOverrideCursor(Qt::ArrowCursor); }
    ~ArrowWhileAsked() { QGuiApplication::restoreOverrideCursor(); }
};
} // namespace

frmDuplicate::frmDuplicate(const ExchangePerson& incoming, const PersonRecord& existing, QWidget* parent)
    : QDialog(parent) {
    setObjectName(QStringLiteral("frmDuplicate"));
    setWindowTitle(QStringLiteral("Already in Zindo?"));
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(new QLabel(QStringLiteral("This person of the file (%1) looks like one already in Zindo.")
                                     .arg(ExchangeStore::where(incoming)),
                                 this));
    auto* grid = new QGridLayout;
    auto bold = [this](const QString& text) {
        auto* l = new QLabel(text, this);
        QFont f = l->font();
        f.setBold(true);
        l->setFont(f);
        return l;
    };
    grid->addWidget(bold(QStringLiteral("In Zindo")), 0, 1);
    grid->addWidget(bold(QStringLiteral("In the file")), 0, 2);
    int row = 1;
    for (int c = int(Col::PREFIX); c <= int(Col::NOTES); ++c) {
        const Col col = Col(c);
        if (!columnInfo(col).text)
            continue;
        const QString mine = existing.text(col), theirs = incoming.text(col);
        if (mine.isEmpty() && theirs.isEmpty())
            continue;
        const QString w = ExchangeStore::columnWords(col);
        grid->addWidget(new QLabel(w.left(1).toUpper() + w.mid(1) + QLatin1Char(':'), this), row, 0);
        auto* a = new QLabel(mine.left(120), this);
        auto* b = new QLabel(theirs.left(120), this);
        if (mine != theirs && (incoming.given & columnBit(col))) {
            QFont f = b->font();
            f.setBold(true);
            b->setFont(f);
        }
        grid->addWidget(a, row, 1);
        grid->addWidget(b, row, 2);
        ++row;
    }
    grid->setColumnStretch(1, 1);
    grid->setColumnStretch(2, 1);
    layout->addLayout(grid);
    m_all = new QCheckBox(QStringLiteral("The s&ame for all"), this);
    m_all->setObjectName(QStringLiteral("DupSameForAll"));
    layout->addWidget(m_all);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    auto add = [&](const char* name, const QString& caption, ExchangeStore::Answer a) {
        auto* b = new QPushButton(caption, this);
        b->setObjectName(QLatin1String(name));
        connect(b, &QPushButton::clicked, this, [this, a] {
            m_answer = a;
            accept();
        });
        buttons->addWidget(b);
        return b;
    };
    add("DupSkip", QStringLiteral("&Skip"), ExchangeStore::Answer::Skip)->setDefault(true);
    add("DupUpdate", QStringLiteral("&Update"), ExchangeStore::Answer::Update);
    add("DupKeepBoth", QStringLiteral("&Keep both"), ExchangeStore::Answer::KeepBoth);
    layout->addLayout(buttons);
}

bool frmDuplicate::sameForAll() const {
    return m_all->isChecked();
}

ExchangeStore::Answer DuplicateQuestion::operator()(const ExchangePerson& incoming, const PersonRecord& existing) {
    if (m_fixed)
        return m_answer;
    ArrowWhileAsked arrow;
    frmDuplicate question(incoming, existing, m_parent);
    question.exec(); // closing the window skips the person, as Skip does
    m_answer = question.answer();
    m_fixed = question.sameForAll();
    return m_answer;
}
