// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <functional>
#include <memory>

#include "core/data_file/data_file_preparation.h"
#include "core/data_file/files/data_file_lock.h"
#include "support/scripted_dialogs.h"

#include <QByteArray>
#include <QList>
#include <QString>

class QProcess;

// Start-ups of the data file for the data-file tests: in this process, or in the helper process
// (zindo_prepare_helper) that a test kills or runs as a second copy of the program.

inline const QString restoreMessage = QStringLiteral("Data file missing or damaged\rAbout to restore from auto-backup");
// The progress of a start that finds a sound data file (-1 where the window placement was read).
inline const QList<int> plainStartProgress{30, 40, 50, 60, -1, 70, 80};

struct Start {
    bool ok = false; // a usable data file is there
    PreparedFile result = PreparedFile::Unusable;
    ScriptedDialogs dialogs;
    QList<int> progress; // -1 marks where the window placement was read
    DataFileLock::State lockState = DataFileLock::State::NotTried;
};

// One start-up of the data file, keeping one backup (rostback.mdb); the lock is given up at the end, as when the
// program ends. usedBefore: an
// earlier run used the folder (see PreparationSteps).
std::unique_ptr<Start> startUp(const QString& folder, std::function<void(PreparationStep)> afterStep = {},
                               bool useLease = true, bool usedBefore = false);

// Starts the helper on folder; it pauses after the step named pauseAfter (or at the "end") until it is killed.
void startHelper(QProcess& p, const QString& folder, const QString& pauseAfter);
// Starts the helper as the program starts (its settings read from programFolder, a move of another copy waited
// for); it adds n people to the data file and prints "added to <folder>".
void startAddingHelper(QProcess& p, const QString& programFolder, int n);
// Starts the helper to restore backup in folder's data file (it prints "restored" or "not restored: ...").
void startRestoreHelper(QProcess& p, const QString& folder, const QString& backup);
// Waits (with a generous guard, not a timing) until process p prints a line containing text; seen collects what
// it printed.
bool waitForOutput(QProcess& p, const QByteArray& text, QByteArray& seen);
// Runs a start on folder in the helper, pauses it after the step named and kills it there (SIGKILL); false, with
// what it printed in seen, when it never got there.
bool startKilledAfter(const QString& folder, const QString& step, QByteArray& seen);
