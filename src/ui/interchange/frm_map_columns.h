// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QDialog>
#include <QList>

#include "core/interchange/table/column_mapping.h"
#include "core/interchange/table/table_file.h"

class QComboBox;
class QPushButton;
class QTableWidget;

// The column mapping window of the spreadsheet import: the first rows of the file in a table (MapTable), one
// choice per column above them (MapColumn_0, MapColumn_1, ...), guessed from the header; the encoding (MapEncoding)
// and the separator (MapSeparator), guessed and changeable, each change shown at once; OK (MapOK) and Cancel.
// Tab goes from the separator through the column choices, each scrolled into sight, to the table and the buttons.
class frmMapColumns : public QDialog {
    Q_OBJECT
public:
    static constexpr int kRowsShown = 10;
    frmMapColumns(const TableFile::Source& source, QWidget* parent = nullptr);

    // The file as the user set it, and a choice for each column of its header.
    const TableFile::Source& source() const { return m_source; }
    QList<ColumnChoice> choices() const;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void refill();

    TableFile::Source m_source;
    QTableWidget* m_table;
    QComboBox* m_encoding;
    QComboBox* m_separator;
    QPushButton* m_ok;
    QPushButton* m_cancel;
    QList<QComboBox*> m_columns;
};
