// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QDialog>

#include "core/interchange/exchange_store.h"

class QCheckBox;

// The duplicate question of an import: the person in the file beside the one already in Zindo, field by field, with
// Skip (DupSkip), Update (DupUpdate) and Keep both (DupKeepBoth), and "The same for all" (DupSameForAll).
class frmDuplicate : public QDialog {
    Q_OBJECT
public:
    frmDuplicate(const ExchangePerson& incoming, const PersonRecord& existing, QWidget* parent = nullptr);
    ExchangeStore::Answer answer() const { return m_answer; }
    bool sameForAll() const;

private:
    ExchangeStore::Answer m_answer = ExchangeStore::Answer::Skip;
    QCheckBox* m_all;
};

// Asks the question for each duplicate until the user ticks "The same for all"; then gives that answer.
class DuplicateQuestion {
public:
    explicit DuplicateQuestion(QWidget* parent) : m_parent(parent) {}
    ExchangeStore::Answer operator()(const ExchangePerson& incoming, const PersonRecord& existing);

private:
    QWidget* m_parent;
    bool m_fixed = false;
    ExchangeStore::Answer m_answer = ExchangeStore::Answer::Skip;
};
