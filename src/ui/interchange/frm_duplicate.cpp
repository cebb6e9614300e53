// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/interchange/frm_duplicate.h"

#include "ui/app/side_by_side.h"

#include <QCheckBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

#include <QGuiApplication>

namespace {
// The question waits for the user: the arrow, whatever the import shows meanwhile.
struct ArrowWhileAsked {
    // Qt stacks override cursors, so this one covers whatever cursor the import has set, and the
    // destructor's restore brings that one back.
    ArrowWhileAsked() { QGuiApplication::setOverrideCursor(Qt::ArrowCursor); }
    ~ArrowWhileAsked() { QGuiApplication::restoreOverrideCursor(); }
};
} // namespace

frmDuplicate::frmDuplicate(const ExchangePerson& incoming, const PersonRecord& existing, QWidget* parent)
    : QDialog(parent) {
    setObjectName(QStringLiteral("frmDuplicate"));
    setWindowTitle(QStringLiteral("Already in Zindo?"));
    auto* layout = new QVBoxLayout(this);
    auto* intro = new QLabel(QStringLiteral("This person of the file, %1, looks like one already in Zindo.")
                                 .arg(ExchangeStore::where(incoming)),
                             this);
    intro->setTextFormat(Qt::PlainText); // the name as the file gives it, never markup
    intro->setWordWrap(true);            // a long name keeps the window within the screen
    layout->addWidget(intro);
    auto* grid = new SideBySide(QStringLiteral("In Zindo"), QStringLiteral("In the file"), this);
    // Walks the enum by number, so it covers the columns declared from PREFIX to NOTES, in that
    // order.
    for (int c = int(Col::PREFIX); c <= int(Col::NOTES); ++c) {
        const Col col = Col(c);
        if (!columnInfo(col).text)
            continue;
        const QString mine = existing.text(col), theirs = incoming.text(col);
        if (mine.isEmpty() && theirs.isEmpty())
            continue;
        const QString w = ExchangeStore::columnWords(col);
        // Both texts are cut to 120 characters for display, but the comparison uses them whole:
        // notes that differ only at character 150 look alike here and still count as different. A
        // column the file did not give is not counted, even when Zindo has text in it.
        grid->addRow(w.left(1).toUpper() + w.mid(1), mine.left(120), theirs.left(120),
                     mine != theirs && (incoming.given & columnBit(col)));
    }
    layout->addLayout(grid);
    m_all = new QCheckBox(QStringLiteral("The s&ame for all"), this);
    m_all->setObjectName(QStringLiteral("DupSameForAll"));
    layout->addWidget(m_all);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    auto add = [&](const char* name, const QString& caption, ExchangeStore::Answer a) {
        auto* b = new QPushButton(caption, this);
        b->setObjectName(QLatin1String(name));
        // The answer is captured by value because the click comes after the constructor has
        // returned. Leaving the window without a button keeps m_answer at Skip.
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
    // The tick counts however the window was closed: ticked and then dismissed with Esc, it fixes
    // Skip for the duplicates that follow in this object's lifetime.
    m_fixed = question.sameForAll();
    return m_answer;
}
