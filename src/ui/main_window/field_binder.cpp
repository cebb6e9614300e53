// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/main_window/field_binder.h"

#include "core/db/data_error.h"
#include "core/main_window/field_aids.h"
#include "core/records/record_source.h"
#include "core/records/refer_list.h"

#include <QComboBox>
#include <QLineEdit>
#include <QPlainTextEdit>

namespace {
// Notes keep the classic CR LF line ends; the editor works with plain line feeds.
QString notesForEditor(const QString& stored) {
    QString s = stored;
    s.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    return s;
}
QString notesForStore(const QString& shown) {
    QString s = shown;
    s.replace(QLatin1Char('\n'), QStringLiteral("\r\n"));
    return s;
}

struct FillGuard {
    bool& flag;
    bool old;
    explicit FillGuard(bool& f) : flag(f), old(f) { flag = true; }
    ~FillGuard() { flag = old; }
};
} // namespace

FieldBinder::FieldBinder(RecordSource& source, QObject* parent) : QObject(parent), m_source(source) {
    connect(&m_source, &RecordSource::currentChanged, this, &FieldBinder::refill);
    connect(&m_source, &RecordSource::recordsetReplaced, this, &FieldBinder::refill);
}

void FieldBinder::bind(QLineEdit* edit, Col column) {
    m_bindings.push_back({edit, column, Binding::Line});
    // Every change of the text counts, also one made by code (the telephone formatting, the length limits):
    // the text of a bound field is the pending edit of the row.
    connect(edit, &QLineEdit::textChanged, this, [this, column](const QString& text) {
        // The ID is shown, never edited.
        if (!m_filling && column != Col::ID)
            push(column, valueOfText(column, text));
    });
}

void FieldBinder::bind(QPlainTextEdit* edit, Col column) {
    m_bindings.push_back({edit, column, Binding::Plain});
    connect(edit, &QPlainTextEdit::textChanged, this, [this, column, edit] {
        if (!m_filling)
            push(column, valueOfText(column, notesForStore(edit->toPlainText())));
    });
}

void FieldBinder::bind(QComboBox* list, ReferList* model, Col column) {
    m_bindings.push_back({list, column, Binding::List});
    m_list = list;
    m_model = model;
    m_listColumn = column;
    list->setModel(model);
    // activated comes from the user only (mouse, wheel or keys), never from code setting the row.
    connect(list, &QComboBox::activated, this, [this, column](int row) {
        if (!m_filling && row >= 0)
            push(column, QVariant(m_model->idAt(row)));
    });
    // The list follows names as they change; the combo box would otherwise pick a neighbour when the chosen
    // person's row goes, or the first row when rows arrive in an empty list.
    connect(model, &QAbstractItemModel::modelReset, this, &FieldBinder::refillList);
    connect(model, &QAbstractItemModel::layoutChanged, this, &FieldBinder::refillList);
    connect(model, &QAbstractItemModel::rowsInserted, this, &FieldBinder::refillList);
    connect(model, &QAbstractItemModel::rowsRemoved, this, &FieldBinder::refillList);
    connect(model, &QAbstractItemModel::rowsMoved, this, &FieldBinder::refillList);
}

QVariant FieldBinder::valueOfText(Col column, const QString& text) const {
    if (!text.isEmpty())
        return text;
    // An emptied field is null again, unless the row stores the empty string there (a new person's last name).
    RowSet* rs = m_source.recordset();
    if (rs) {
        const std::optional<PersonRecord> stored = rs->stored();
        if (stored && !(*stored)[column].isNull() && (*stored)[column].toString().isEmpty())
            return QString(QLatin1String(""));
    }
    return QVariant();
}

void FieldBinder::push(Col column, const QVariant& value) {
    RowSet* rs = m_source.recordset();
    // Typed into an empty table: the first person, begun with what the fields show (in the row set then in force).
    if (rs && rs->isBOF() && rs->isEOF() && !rs->isAdding() && onTypedWithoutPerson) {
        // The fields show what the new person is begun with: they are not filled again meanwhile (which would
        // move the cursor of the field being typed in).
        FillGuard holding(m_holding);
        onTypedWithoutPerson();
        rs = m_source.recordset();
    }
    // With no current row and no new row there is nothing the text could belong to.
    if (!rs || (!rs->hasCurrent() && !rs->isAdding()))
        return;
    try {
        rs->setField(column, value);
    } catch (const DataError& e) {
        if (onError)
            onError(e);
    }
}

void FieldBinder::refill() {
    if (m_holding)
        return;
    FillGuard guard(m_filling);
    RowSet* rs = m_source.recordset();
    const PersonRecord empty;
    const PersonRecord& row = rs ? rs->current() : empty;
    for (const Binding& b : m_bindings) {
        if (!b.editor)
            continue;
        switch (b.kind) {
        case Binding::Line: {
            auto* edit = static_cast<QLineEdit*>(b.editor.data());
            // Set only when it differs: a field that shows its text already keeps its cursor where the user types.
            if (edit->text() == row.text(b.column))
                break;
            edit->setText(row.text(b.column));
            // A text longer than the field shows its start; the field being typed in keeps its cursor at the end.
            if (!edit->hasFocus())
                edit->setCursorPosition(0);
            break;
        }
        case Binding::Plain: {
            auto* edit = static_cast<QPlainTextEdit*>(b.editor.data());
            const QString text = notesForEditor(row.text(b.column));
            if (edit->toPlainText() != text)
                edit->setPlainText(text);
            break;
        }
        case Binding::List:
            // What clearReferrer() showed belongs to the person shown before.
            static_cast<QComboBox*>(b.editor.data())->setPlaceholderText(QString());
            break;
        }
    }
    refillList();
}

void FieldBinder::clearReferrer(const QString& shown) {
    if (!m_list)
        return;
    push(m_listColumn, QVariant());
    FillGuard guard(m_filling);
    m_list->setPlaceholderText(shown);
    m_list->setCurrentIndex(-1);
}

PersonRecord FieldBinder::shown() const {
    PersonRecord r;
    for (const Binding& b : m_bindings) {
        if (!b.editor)
            continue;
        QString text;
        switch (b.kind) {
        case Binding::Line:
            text = static_cast<QLineEdit*>(b.editor.data())->text();
            break;
        case Binding::Plain:
            text = notesForStore(static_cast<QPlainTextEdit*>(b.editor.data())->toPlainText());
            break;
        case Binding::List: {
            const int row = static_cast<QComboBox*>(b.editor.data())->currentIndex();
            if (row >= 0 && m_model)
                r[b.column] = QVariant(m_model->idAt(row));
            continue;
        }
        }
        if (!text.isEmpty())
            r[b.column] = text;
    }
    return r;
}

void FieldBinder::refillList() {
    if (!m_list || !m_model)
        return;
    FillGuard guard(m_filling);
    RowSet* rs = m_source.recordset();
    const QVariant v = rs ? rs->current()[m_listColumn] : QVariant();
    const int row = v.isNull() ? -1 : m_model->rowOf(v.toLongLong());
    if (m_list->currentIndex() != row)
        m_list->setCurrentIndex(row);
    // A link to nobody there (0 names nobody by design) says the referrer was removed; the file keeps the link.
    if (row < 0 && !v.isNull() && v.toLongLong() != 0)
        m_list->setPlaceholderText(FieldAids::kRemovedReferrer);
    else if (m_list->placeholderText() == FieldAids::kRemovedReferrer)
        m_list->setPlaceholderText(QString());
}
