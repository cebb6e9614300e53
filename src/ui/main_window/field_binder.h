// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <functional>
#include <vector>

#include <QObject>
#include <QPointer>

#include "core/db/person_record.h"

class DataError;
class QComboBox;
class QLineEdit;
class QPlainTextEdit;
class RecordSource;
class ReferList;

// Ties the window's editors to the columns of a record source's current row: what the user types becomes the
// pending edit of that row at once, and every change of the current row fills the editors again (without
// echoing the filled text back as an edit). A null value shows as an empty field.
class FieldBinder : public QObject {
    Q_OBJECT
public:
    explicit FieldBinder(RecordSource& source, QObject* parent = nullptr);

    void bind(QLineEdit* edit, Col column);
    void bind(QPlainTextEdit* edit, Col column);
    // A drop-down over the referred-by list: shows the name of the row whose ID the column holds (nothing for a
    // null, 0 or a person who is gone) and stores the ID of the row the user picks.
    void bind(QComboBox* list, ReferList* model, Col column);

    // Fills every bound editor from the current row (empty when there is none).
    void refill();
    // The referred-by list names nobody: the current person's link is cleared (saved with the row) and the list
    // shows the given text until another person is shown.
    void clearReferrer(const QString& shown);
    // What the bound editors show, as the values they would store: text, or null for an empty field; the chosen
    // referrer's ID.
    PersonRecord shown() const;

    // Where a refused edit is reported (the edge of the user's action).
    std::function<void(const DataError&)> onError;
    // Typing while the record source has no people at all: begins the new person the typing belongs to (see
    // Navigator::startTypedPerson); without it such typing belongs to nobody.
    std::function<void()> onTypedWithoutPerson;

private:
    struct Binding {
        QPointer<QObject> editor;
        Col column;
        enum Kind { Line, Plain, List } kind;
    };
    void push(Col column, const QVariant& value);
    QVariant valueOfText(Col column, const QString& text) const;
    void refillList();

    RecordSource& m_source;
    std::vector<Binding> m_bindings;
    QComboBox* m_list = nullptr;
    ReferList* m_model = nullptr;
    Col m_listColumn = Col::REFERRED;
    bool m_filling = false;
    bool m_holding = false; // a new person is being begun with what the fields show
};
