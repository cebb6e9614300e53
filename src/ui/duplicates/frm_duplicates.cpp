// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/duplicates/frm_duplicates.h"

#include "core/app/dialogs.h"
#include "core/db/data_connection.h"
#include "core/db/person_statements.h"
#include "core/interchange/exchange_store.h"
#include "ui/app/busy_pointer.h"

#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QTableWidget>
#include <QVBoxLayout>

namespace {
// The rows of the side-by-side view: every field the user types, the referrer among them.
constexpr Col kShown[] = {Col::PREFIX,     Col::FIRST_NAME, Col::LAST_NAME, Col::SUFFIX, Col::COMPANY, Col::TITLE,
                          Col::ADDR,       Col::CITY,       Col::STATE,     Col::ZIP,    Col::PHONE,   Col::FAX_PHONE,
                          Col::HOME_PHONE, Col::E_MAIL,     Col::REFERRED,  Col::NOTES};

// The first letter is made a capital for the row header: "referred by" becomes "Referred by".
QString fieldWords(Col c) {
    const QString w = c == Col::REFERRED ? QStringLiteral("referred by") : ExchangeStore::columnWords(c);
    return w.left(1).toUpper() + w.mid(1);
}

// The flags leave out Qt::ItemIsEditable, so the cell can be read and selected but not typed in.
// The table owns the item once setItem takes it.
QTableWidgetItem* cell(const QString& text) {
    auto* item = new QTableWidgetItem(text);
    item->setFlags(Qt::ItemIsEnabled | Qt::ItemIsSelectable);
    return item;
}
} // namespace

frmDuplicates::frmDuplicates(std::shared_ptr<DataConnection> conn, Dialogs& dialogs, Merged merged, QWidget* parent)
    : QDialog(parent), m_conn(std::move(conn)), m_dialogs(dialogs), m_merged(std::move(merged)) {
    setObjectName(QStringLiteral("frmDuplicates"));
    setWindowTitle(QStringLiteral("People entered twice"));
    auto* layout = new QVBoxLayout(this);

    m_count = new QLabel(this);
    m_count->setObjectName(QStringLiteral("DuplicateCount"));
    layout->addWidget(m_count);

    m_list = new QTableWidget(0, 3, this);
    m_list->setObjectName(QStringLiteral("DuplicateList"));
    m_list->setHorizontalHeaderLabels({QStringLiteral("Person"), QStringLiteral("Person"), QStringLiteral("Why")});
    m_list->setSelectionBehavior(QAbstractItemView::SelectRows);
    m_list->setSelectionMode(QAbstractItemView::SingleSelection);
    m_list->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_list->verticalHeader()->hide();
    m_list->horizontalHeader()->setSectionResizeMode(QHeaderView::Stretch);
    m_list->setAccessibleName(QStringLiteral("People likely entered twice"));
    m_list->setTabKeyNavigation(false); // Tab goes on to the buttons, never to another pair
    layout->addWidget(m_list, 2);

    // One fixed row for each entry of kShown; showSides fills the rows by the same index, so
    // headers and values stay in step.
    m_sides = new QTableWidget(int(std::size(kShown)), 2, this);
    m_sides->setObjectName(QStringLiteral("DuplicateSides"));
    m_sides->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_sides->setSelectionMode(QAbstractItemView::NoSelection);
    m_sides->horizontalHeader()->setSectionResizeMode(QHeaderView::Stretch);
    m_sides->setAccessibleName(QStringLiteral("The two people side by side"));
    m_sides->setTabKeyNavigation(false);
    QStringList rows;
    for (Col c : kShown)
        rows << fieldWords(c);
    m_sides->setVerticalHeaderLabels(rows);
    layout->addWidget(m_sides, 3);

    auto* choice = new QHBoxLayout;
    // The two radio buttons share this window as parent, which makes them exclude each other
    // without a button group.
    m_keepLeft = new QRadioButton(QStringLiteral("Keep the &left one"), this);
    m_keepLeft->setObjectName(QStringLiteral("DuplicateKeepLeft"));
    m_keepLeft->setChecked(true);
    m_keepRight = new QRadioButton(QStringLiteral("Keep the &right one"), this);
    m_keepRight->setObjectName(QStringLiteral("DuplicateKeepRight"));
    choice->addWidget(m_keepLeft);
    choice->addWidget(m_keepRight);
    choice->addStretch();
    m_merge = new QPushButton(QStringLiteral("&Merge"), this);
    m_merge->setObjectName(QStringLiteral("DuplicateMerge"));
    m_merge->setToolTip(QStringLiteral("The kept person's empty fields take the other's values, and every referral "
                                       "link goes to the kept person"));
    auto* close = new QPushButton(QStringLiteral("&Close"), this);
    close->setObjectName(QStringLiteral("DuplicateClose"));
    // Enter closes the window: a merge is only ever a choice of its own (the button, or Alt+M).
    close->setDefault(true);
    choice->addWidget(m_merge);
    choice->addWidget(close);
    layout->addLayout(choice);

    m_status = new QLabel(this);
    m_status->setObjectName(QStringLiteral("DuplicateStatus"));
    m_status->setWordWrap(true);
    layout->addWidget(m_status);

    // Runs for the user's selection and also for the one findPairs makes with selectRow.
    connect(m_list, &QTableWidget::itemSelectionChanged, this, [this] {
        // Each pair begins with the older person kept.
        m_keepLeft->setChecked(true);
        showPair();
    });
    connect(m_merge, &QPushButton::clicked, this, [this] { MergeClick(); });
    connect(close, &QPushButton::clicked, this, &QDialog::accept);
    resize(720, 560);
    // Comes last because it fills the widgets made above and relies on the selection's connection.
    // A DataError from here leaves the constructor, so no window comes to be.
    findPairs();
}

frmDuplicates::~frmDuplicates() = default;

// Fills m_pairs and the list from the same search, so that row i of the list is always m_pairs[i];
// chosen() depends on this.
void frmDuplicates::findPairs() {
    // Remembered before the refill so that the selection stays near its old place; with no current
    // row, -1 becomes 0.
    const int row = std::max(0, m_list->currentRow());
    {
        BusyPointer busy;
        // When the search throws, the assignment does not happen: the old pairs stay and still
        // match the old rows. When it succeeds, pointers got earlier from chosen() are no longer
        // valid.
        m_pairs = DuplicateFinder::find(*m_conn);
    }
    m_list->setRowCount(int(m_pairs.size()));
    for (int i = 0; i < int(m_pairs.size()); ++i) {
        const DuplicatePair& p = m_pairs[i];
        m_list->setItem(i, 0, cell(QStringLiteral("%1 (ID %2)").arg(p.leftName).arg(p.left)));
        m_list->setItem(i, 1, cell(QStringLiteral("%1 (ID %2)").arg(p.rightName).arg(p.right)));
        m_list->setItem(i, 2, cell(DuplicateFinder::reasonText(p.reasons)));
    }
    m_count->setText(m_pairs.empty() ? QStringLiteral("Nobody seems to be entered twice.")
                     : m_pairs.size() == 1
                         ? QStringLiteral("1 pair of people may be one person entered twice.")
                         : QStringLiteral("%1 pairs of people may be one person entered twice.").arg(m_pairs.size()));
    // The remembered row may lie past the new end: row 4 of five pairs becomes row 3 when four are
    // left.
    if (!m_pairs.empty())
        m_list->selectRow(std::min(row, int(m_pairs.size()) - 1));
    // Called directly because selectRow sends no signal when that row is already selected,
    // although it may now hold another pair. With no pairs left it empties the side-by-side view.
    showPair();
}

// Null when no pair is selected. Both the current row and the selection are checked, since a table
// can have a current row with nothing selected. The pointer goes into m_pairs and holds only until
// the next findPairs.
const DuplicatePair* frmDuplicates::chosen() const {
    const int row = m_list->currentRow();
    const QList<QTableWidgetItem*> selected = m_list->selectedItems();
    if (selected.isEmpty() || row < 0 || row >= int(m_pairs.size()))
        return nullptr;
    return &m_pairs[row];
}

// Brings the buttons and the side-by-side view in line with the selection. It runs from signal
// handlers, so a DataError is told to the user here and goes no further.
void frmDuplicates::showPair() {
    const DuplicatePair* pair = chosen();
    m_merge->setEnabled(pair);
    m_keepLeft->setEnabled(pair);
    m_keepRight->setEnabled(pair);
    m_sides->clearContents();
    m_sides->setHorizontalHeaderLabels({QStringLiteral("Left"), QStringLiteral("Right")});
    if (!pair)
        return;
    try {
        showSides(*pair);
    } catch (const DataError& e) {
        // The failure may come after some rows were filled, so the partial comparison is taken
        // away.
        m_sides->clearContents();
        m_dialogs.message(e.message());
    }
}

void frmDuplicates::showSides(const DuplicatePair& pair) {
    PersonStatements people(*m_conn);
    // A person who cannot be found gives an empty optional: that column stays blank, and the
    // other's filled fields then count as different.
    const std::optional<PersonRecord> sides[2] = {people.read(pair.left), people.read(pair.right)};
    m_sides->setHorizontalHeaderLabels(
        {QStringLiteral("ID %1").arg(pair.left), QStringLiteral("ID %1").arg(pair.right)});
    // Turns the stored ID of the referrer into a name: 0 gives an empty text, an ID without a
    // person gives "(removed)". The outer trim drops the joining space when one name is empty, so
    // "Ann" and "" give "Ann".
    const auto referrer = [&](const PersonRecord& p) -> QString {
        const qint64 id = p[Col::REFERRED].toLongLong();
        if (id == 0)
            return {};
        const std::optional<PersonRecord> r = people.read(id);
        if (!r)
            return QStringLiteral("(removed)");
        return (r->text(Col::FIRST_NAME).trimmed() + QLatin1Char(' ') + r->text(Col::LAST_NAME).trimmed()).trimmed();
    };
    for (int row = 0; row < int(std::size(kShown)); ++row) {
        QString texts[2];
        for (int side = 0; side < 2; ++side)
            if (sides[side])
                texts[side] = kShown[row] == Col::REFERRED ? referrer(*sides[side]) : sides[side]->text(kShown[row]);
        // Spaces at either end do not count: "Bonn " and "Bonn" are shown as equal, while a
        // difference in capitals is marked.
        const bool differ = texts[0].trimmed() != texts[1].trimmed();
        for (int side = 0; side < 2; ++side) {
            QTableWidgetItem* item = cell(texts[side]);
            if (differ) {
                QFont f = item->font();
                f.setBold(true);
                item->setFont(f);
            }
            m_sides->setItem(row, side, item);
        }
    }
}

// Merges the chosen pair in the direction the radio buttons give, passes the record on and
// searches again. After a failure the list is searched again too, so that it shows the people as
// they now are.
void frmDuplicates::MergeClick() {
    const DuplicatePair* pair = chosen();
    if (!pair)
        return;
    // The IDs and the name are copied out because the pair lives in m_pairs, which the next search
    // replaces. For left 12 and right 40 with the right one kept, keep is 40 and remove is 12.
    const qint64 keep = m_keepLeft->isChecked() ? pair->left : pair->right;
    const qint64 remove = keep == pair->left ? pair->right : pair->left;
    const QString keptName = keep == pair->left ? pair->leftName : pair->rightName;
    MergeRecord done;
    try {
        BusyPointer busy;
        done = PersonMerge(*m_conn).merge(keep, remove);
    } catch (const DataError& e) {
        m_dialogs.message(QStringLiteral("These two people could not be merged; nothing was changed.") + CR +
                          e.message());
        findPairsAgain();
        return;
    }
    // The callback may be empty, and calling an empty std::function throws. It gets the record
    // before the new search, so a failing search cannot keep the record from it.
    if (m_merged)
        m_merged(done);
    m_status->setText(
        QStringLiteral("Merged into %1 (ID %2). Paste back in the Edit menu takes it back.").arg(keptName).arg(keep));
    findPairsAgain();
}

// Used after a merge attempt, where a DataError must not leave the click handler; the constructor
// calls findPairs itself and lets the error through.
void frmDuplicates::findPairsAgain() {
    try {
        findPairs();
    } catch (const DataError& e) {
        m_dialogs.message(e.message());
    }
}
