// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QDialog>

#include "core/sync/conflict_decider.h"

class QCheckBox;

// frmConflict: a person changed on both sides since the last sync, the fields that differ side by side (the
// roster's and the address book's), "Keep mine" (ConflictMine) or "Keep theirs" (ConflictTheirs), and "The same
// for all" (ConflictSameForAll). Closed any other way, the person waits for the next sync.
class frmConflict : public QDialog {
    Q_OBJECT
public:
    frmConflict(const QString& person, const QList<SyncConflict>& fields, QWidget* parent = nullptr);
    ConflictDecider::Answer answer() const { return m_answer; }

private:
    ConflictDecider::Answer m_answer;
    QCheckBox* m_all = nullptr;
};
