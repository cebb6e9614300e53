// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/interchange/frm_map_columns.h"

#include <QComboBox>
#include <QDialogButtonBox>
#include <QEvent>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QScreen>
#include <QTableWidget>
#include <QVBoxLayout>

namespace {
// The position in this list is the index in the MapSeparator box, so the two must keep the same
// order: index 1 is the semicolon in both.
const QList<QChar> kSeparators = {QLatin1Char(','), QLatin1Char(';'), QLatin1Char('\t')};
using Encoding = SeparatedText::Encoding;
// Tied by position to the entries of the MapEncoding box, in the same way.
const QList<Encoding> kEncodings = {Encoding::Utf8, Encoding::Cp1252, Encoding::Utf16Le, Encoding::Utf16Be};
} // namespace

frmMapColumns::frmMapColumns(const TableFile::Source& source, QWidget* parent) : QDialog(parent), m_source(source) {
    setObjectName(QStringLiteral("frmMapColumns"));
    setWindowTitle(QStringLiteral("Import from a spreadsheet"));
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(new QLabel(QStringLiteral("Choose what each column of the file holds. The first rows of the "
                                                "file are shown below the choices."),
                                 this));
    auto* settings = new QHBoxLayout;
    m_encoding = new QComboBox(this);
    m_encoding->setObjectName(QStringLiteral("MapEncoding"));
    m_encoding->addItems({QStringLiteral("UTF-8"), QStringLiteral("Windows (code page 1252)"),
                          QStringLiteral("Unicode text (UTF-16)"),
                          QStringLiteral("Unicode text, big-endian (UTF-16 BE)")});
    // indexOf gives -1 for a value that is not in the list, which max turns into the first entry.
    // The index is set before the signal is connected, so refill does not run while the table is
    // still missing.
    m_encoding->setCurrentIndex(std::max(0, int(kEncodings.indexOf(source.encoding))));
    m_separator = new QComboBox(this);
    m_separator->setObjectName(QStringLiteral("MapSeparator"));
    m_separator->addItems({QStringLiteral("Comma"), QStringLiteral("Semicolon"), QStringLiteral("Tab")});
    m_separator->setCurrentIndex(std::max(0, int(kSeparators.indexOf(source.separator))));
    auto* encodingLabel = new QLabel(QStringLiteral("&Encoding:"), this);
    encodingLabel->setBuddy(m_encoding);
    auto* separatorLabel = new QLabel(QStringLiteral("&Separator:"), this);
    separatorLabel->setBuddy(m_separator);
    settings->addWidget(encodingLabel);
    settings->addWidget(m_encoding);
    settings->addSpacing(20);
    settings->addWidget(separatorLabel);
    settings->addWidget(m_separator);
    settings->addStretch();
    layout->addLayout(settings);

    m_table = new QTableWidget(this);
    m_table->setObjectName(QStringLiteral("MapTable"));
    m_table->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_table->verticalHeader()->setVisible(false);
    // Tab leaves the table for the next control instead of walking its cells; the column choices have their own
    // places in the tab order (refill). A header name too long for its column shows its beginning, whole in its
    // tip.
    m_table->setTabKeyNavigation(false);
    m_table->horizontalHeader()->setDefaultAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    m_table->horizontalHeader()->setTextElideMode(Qt::ElideRight);
    layout->addWidget(m_table, 1);

    auto* buttons = new QDialogButtonBox(this);
    m_ok = buttons->addButton(QStringLiteral("OK"), QDialogButtonBox::AcceptRole);
    m_ok->setObjectName(QStringLiteral("MapOK"));
    m_ok->setDefault(true);
    m_cancel = buttons->addButton(QStringLiteral("Cancel"), QDialogButtonBox::RejectRole);
    m_cancel->setObjectName(QStringLiteral("MapCancel"));
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    layout->addWidget(buttons);

    // A change goes into m_source first, because refill reads the header and the rows through it.
    // The columns are guessed anew as well, so choices the user has already made are replaced.
    connect(m_encoding, &QComboBox::currentIndexChanged, this, [this](int i) {
        m_source.encoding = kEncodings.value(i, Encoding::Utf8);
        refill();
    });
    connect(m_separator, &QComboBox::currentIndexChanged, this, [this](int i) {
        m_source.separator = kSeparators.value(i, QLatin1Char(','));
        refill();
    });
    // The first fill has to wait until here: refill puts the separator box, the table and both
    // buttons into the tab order.
    refill();
    // Wide enough for several columns, never wider or taller than the screen it opens on.
    QSize size(900, 420);
    // On a screen with 800 x 600 available the bound is 720 x 540, so the window opens at 720 x
    // 420.
    if (const QScreen* screen = parent ? parent->screen() : this->screen())
        size = size.boundedTo(screen->availableGeometry().size() * 9 / 10);
    resize(size);
}

// Watches the column boxes, on which refill installs it. Anything else casts to null or is not
// found in m_columns, giving -1. The event is passed on in either case, so the box still takes the
// focus.
bool frmMapColumns::eventFilter(QObject* watched, QEvent* event) {
    // A column's choice reached with Tab is scrolled into sight with its column.
    if (event->type() == QEvent::FocusIn)
        if (const int c = int(m_columns.indexOf(qobject_cast<QComboBox*>(watched))); c >= 0)
            m_table->scrollTo(m_table->model()->index(0, c));
    return QDialog::eventFilter(watched, event);
}

// Rebuilds the whole table from m_source: the header sets the number of columns and the guesses,
// row 0 takes the choice boxes, and the file's rows follow from row 1.
void frmMapColumns::refill() {
    const QStringList header = m_source.header();
    const QList<SeparatedText::Record> rows = m_source.records(kRowsShown);
    const QList<ColumnChoice> guessed = ColumnMapping::guess(header);
    const QList<ColumnChoice> all = ColumnChoice::all();
    // The list is emptied together with the boxes it points to; otherwise choices() and
    // eventFilter would go on using deleted ones.
    qDeleteAll(m_columns);
    m_columns.clear();
    m_table->clear();
    m_table->setColumnCount(int(header.size()));
    m_table->setRowCount(int(rows.size()) + 1);
    m_table->setHorizontalHeaderLabels(header);
    // The last control in the tab chain so far. Each box is linked after it, and with an empty
    // header the chain goes straight from the separator to the table.
    QWidget* before = m_separator;
    for (int c = 0; c < header.size(); ++c) {
        m_table->horizontalHeaderItem(c)->setToolTip(header[c]);
        auto* combo = new QComboBox(m_table);
        combo->setObjectName(QStringLiteral("MapColumn_%1").arg(c));
        combo->setToolTip(header[c]);
        combo->setAccessibleName(QStringLiteral("Column %1").arg(header[c]));
        combo->installEventFilter(this);
        setTabOrder(before, combo);
        before = combo;
        for (const ColumnChoice& choice : all)
            combo->addItem(choice.caption());
        // The box lists the choices in the order of ColumnChoice::all(), and choices() turns the
        // index back through the same list. The guesses must be at least as many as the header's
        // names.
        combo->setCurrentIndex(int(all.indexOf(guessed[c])));
        m_table->setCellWidget(0, c, combo);
        m_columns << combo;
        for (int r = 0; r < rows.size(); ++r) {
            // A row may be shorter than the header: with five names and three fields, value()
            // leaves the last two cells empty. Fields beyond the header are not shown.
            const QString v = rows[r].fields.value(c);
            // The cut to 200 characters and the spaces for line breaks affect only this preview;
            // m_source keeps its text.
            m_table->setItem(r + 1, c, new QTableWidgetItem(v.left(200).replace(QLatin1Char('\n'), QLatin1Char(' '))));
        }
    }
    setTabOrder(before, m_table);
    setTabOrder(m_table, m_ok);
    setTabOrder(m_ok, m_cancel);
    m_table->resizeColumnsToContents();
    // Content widths are held between 150 and 260 pixels: 90 becomes 150 and 400 becomes 260, so
    // one long text cannot push the other columns out of sight.
    for (int c = 0; c < header.size(); ++c)
        m_table->setColumnWidth(c, std::clamp(m_table->columnWidth(c), 150, 260));
}

// The result follows the header's order, one choice per box. A box with nothing selected has index
// -1, for which value() gives a default-made ColumnChoice.
QList<ColumnChoice> frmMapColumns::choices() const {
    const QList<ColumnChoice> all = ColumnChoice::all();
    QList<ColumnChoice> out;
    for (QComboBox* c : m_columns)
        out << all.value(c->currentIndex());
    return out;
}
