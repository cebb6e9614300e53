// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/interchange/frm_map_columns.h"

#include <QComboBox>
#include <QDialogButtonBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QTableWidget>
#include <QVBoxLayout>

namespace {
const QList<QChar> kSeparators = {QLatin1Char(','), QLatin1Char(';'), QLatin1Char('\t')};
}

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
    m_encoding->addItems({QStringLiteral("UTF-8"), QStringLiteral("Windows (code page 1252)")});
    m_encoding->setCurrentIndex(source.encoding == SeparatedText::Encoding::Utf8 ? 0 : 1);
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
    layout->addWidget(m_table, 1);

    auto* buttons = new QDialogButtonBox(this);
    m_ok = buttons->addButton(QStringLiteral("OK"), QDialogButtonBox::AcceptRole);
    m_ok->setObjectName(QStringLiteral("MapOK"));
    m_ok->setDefault(true);
    buttons->addButton(QStringLiteral("Cancel"), QDialogButtonBox::RejectRole)
        ->setObjectName(QStringLiteral("MapCancel"));
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    layout->addWidget(buttons);

    connect(m_encoding, &QComboBox::currentIndexChanged, this, [this](int i) {
        m_source.encoding = i == 0 ? SeparatedText::Encoding::Utf8 : SeparatedText::Encoding::Cp1252;
        refill();
    });
    connect(m_separator, &QComboBox::currentIndexChanged, this, [this](int i) {
        m_source.separator = kSeparators.value(i, QLatin1Char(','));
        refill();
    });
    refill();
    resize(900, 420);
}

void frmMapColumns::refill() {
    const QStringList header = m_source.header();
    const QList<SeparatedText::Record> rows = m_source.records(kRowsShown);
    const QList<ColumnChoice> guessed = ColumnMapping::guess(header);
    const QList<ColumnChoice> all = ColumnChoice::all();
    qDeleteAll(m_columns);
    m_columns.clear();
    m_table->clear();
    m_table->setColumnCount(int(header.size()));
    m_table->setRowCount(int(rows.size()) + 1);
    m_table->setHorizontalHeaderLabels(header);
    for (int c = 0; c < header.size(); ++c) {
        auto* combo = new QComboBox(m_table);
        combo->setObjectName(QStringLiteral("MapColumn_%1").arg(c));
        for (const ColumnChoice& choice : all)
            combo->addItem(choice.caption());
        combo->setCurrentIndex(int(all.indexOf(guessed[c])));
        m_table->setCellWidget(0, c, combo);
        m_columns << combo;
        for (int r = 0; r < rows.size(); ++r) {
            const QString v = rows[r].fields.value(c);
            m_table->setItem(r + 1, c, new QTableWidgetItem(v.left(200).replace(QLatin1Char('\n'), QLatin1Char(' '))));
        }
    }
    m_table->resizeColumnsToContents();
    for (int c = 0; c < header.size(); ++c)
        m_table->setColumnWidth(c, std::clamp(m_table->columnWidth(c), 150, 260));
}

QList<ColumnChoice> frmMapColumns::choices() const {
    const QList<ColumnChoice> all = ColumnChoice::all();
    QList<ColumnChoice> out;
    for (QComboBox* c : m_columns)
        out << all.value(c->currentIndex());
    return out;
}
