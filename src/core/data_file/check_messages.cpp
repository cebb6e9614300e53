// SPDX-License-Identifier: GPL-3.0-or-later
#include "core/data_file/check_messages.h"

#include "core/app/dialogs.h"
#include "core/data_file/data_file_check.h"
#include "core/db/schema.h"

#include <cerrno>
#include <cstring>

#include <QFileInfo>

// Builds the message from a first sentence on the result, then one paragraph for each thing the
// outcome reports, each opened by CR. Every paragraph has its values filled in before it is
// appended, so a path that contains %1 is not taken for a placeholder by a later arg().
QString repairedWithLossText(const FileCheckOutcome& o, const QString& data, const QString& keptBackup) {
    QString text = QStringLiteral("The data file %1 was damaged. It has been repaired").arg(data);
    if (o.unread) {
        text += QStringLiteral(", but not everyone in it could be read: ");
        // lost is -1 when the number is not known, so a count is given only above zero: saved 950
        // and lost 50 names both, while lost -1 says only that some could not be read.
        text += o.lost > 0 ? QStringLiteral("%1 people were saved and %2 were lost.").arg(o.saved).arg(o.lost)
                           : QStringLiteral("%1 people were saved, and some could not be read.").arg(o.saved);
    } else {
        text += QStringLiteral(": all %1 people were saved.").arg(o.saved);
    }
    // These people are already counted in saved, hence "of them"; the two numbers must not be
    // added up.
    if (o.fromBackup > 0)
        text += CR +
                QStringLiteral("%1 of them could not be read from the damaged file and were taken from the "
                               "automatic backup of the previous start, as they were then.")
                    .arg(o.fromBackup) +
                (o.fromBackupAll ? QStringLiteral(" People deleted since that start may be among them.") : QString());
    // Independent of unread: a file whose people were all read can still hold fewer than the
    // backup. With 120 in the backup and 100 saved, the text says 20 more.
    if (o.backupPeople > o.saved)
        text += CR + QStringLiteral("The automatic backup of the previous start holds %1 people, %2 more than "
                                    "the repaired file.")
                         .arg(o.backupPeople)
                         .arg(o.backupPeople - o.saved);
    if (o.cut > 0)
        text += CR + QStringLiteral("For %1 of them part of their details could not be read (a long note, "
                                    "for example); what could not be read was left empty.")
                         .arg(o.cut);
    // These entries are shown just as they stand in the outcome, unlike Zindo's own tables below,
    // which ownTableContents() puts into words.
    if (!o.notKept.isEmpty())
        text += CR + QStringLiteral("Of what was added to the file with another program, these could not be "
                                    "kept, or not in full: %1.")
                         .arg(o.notKept.join(QStringLiteral(", ")));
    if (!o.ownRemade.isEmpty()) {
        QStringList contents;
        for (const QString& table : o.ownRemade)
            contents << ownTableContents(table);
        text += CR + QStringLiteral("Another program had changed the table in which Zindo keeps %1; it was made "
                                    "again as Zindo makes it, with what fitted in it.")
                         .arg(contents.join(QStringLiteral(", ")));
    }
    // Separate from ownRemade: that one is about a table whose shape was changed, this one about
    // contents that could not be read. Both paragraphs can appear in one message.
    if (!o.ownNotRead.isEmpty()) {
        QStringList contents;
        for (const QString& table : o.ownNotRead)
            contents << ownTableContents(table);
        text += CR + QStringLiteral("Not all of what Zindo keeps beside the people could be read: part of %1 is lost.")
                         .arg(contents.join(QStringLiteral(", ")));
    }
    // Added without a test, so keptCopy must be set for any outcome passed here.
    text += CR + QStringLiteral("The damaged file was kept unchanged as %1.").arg(o.keptCopy);
    if (!keptBackup.isEmpty())
        text += CR + QStringLiteral("The automatic backup from the previous start was kept as %1.").arg(keptBackup);
    return text;
}

// What detail holds depends on the kind: the reason of the failure for NotKept and CannotWrite,
// the folder's path for FolderReadOnly. Unrepairable and NoRoom do not use it.
QString notRepairedText(const FileCheckOutcome& o, const QString& data) {
    using Kind = FileCheckOutcome::Kind;
    switch (o.kind) {
    case Kind::Unrepairable:
        return QStringLiteral("The data file %1 is damaged and could not be repaired.").arg(data) + CR +
               QStringLiteral("It was kept unchanged as %1.").arg(o.keptCopy);
    case Kind::NotKept:
        // Both values go in with one arg() call, which fills the placeholders in a single pass;
        // with chained calls, a %2 inside the path would be replaced by the reason.
        return QStringLiteral("The data file %1 is damaged, and it could not be kept aside before a repair (%2).")
                   .arg(data, o.detail) +
               CR + QStringLiteral("It was left as it is. Zindo cannot go on without a data file.");
    case Kind::NoRoom:
    case Kind::CannotWrite:
        // The outer parentheses let both kinds share the last part: a copy is named only when one
        // was kept before the repair failed.
        return (o.kind == Kind::NoRoom
                    ? QStringLiteral("The data file %1 is damaged, and there is not enough room on the disk to repair "
                                     "it. Nothing was changed.")
                              .arg(data) +
                          CR + QStringLiteral("Free some space and start Zindo again.")
                    : QStringLiteral("The data file %1 is damaged, and it could not be repaired (%2). Nothing was "
                                     "changed.")
                              .arg(data, o.detail) +
                          CR + QStringLiteral("Zindo cannot go on without a data file.")) +
               (o.keptCopy.isEmpty() ? QString() : CR + QStringLiteral("A copy of it was kept as %1.").arg(o.keptCopy));
    case Kind::FolderReadOnly:
        return QStringLiteral("The data file %1 is damaged, and its folder %2 cannot be written, so it can be neither "
                              "kept aside nor repaired. Nothing was changed.")
                   .arg(data, o.detail) +
               CR + QStringLiteral("Let Zindo write to that folder and start it again.");
    // Kinds that are no failed repair, and InUse, which inUseText() words, give an empty string. A
    // new kind also ends up here, without a compiler warning, until it gets its own case.
    default:
        return QString();
    }
}

QString notRestoredText(const QString& backup, const QString& data, int why) {
    // A full disk, a used-up quota and a file over the size limit count alike as lack of room, the
    // same three as in the compaction. They get advice the user can act on; any other errno is
    // shown in the system's words.
    const bool room = why == ENOSPC || why == EDQUOT || why == EFBIG;
    // The room is needed where the data file goes, so its folder is named, not the backup's.
    const QString place = QFileInfo(data).absolutePath();
    return QStringLiteral("The automatic backup %1 could not take the place of the missing data file %2 (%3). "
                          "Nothing was changed; the backup is as it was.")
               .arg(backup, data,
                    room ? QStringLiteral("there is not enough room on the disk of %1").arg(place)
                         : QString::fromLocal8Bit(std::strerror(why))) +
           CR +
           (room ? QStringLiteral("Free some space there and start Zindo again.")
                 : QStringLiteral("Zindo cannot go on without a data file."));
}

// noLock decides first: folder and problem appear only in that text, and are ignored when another
// copy holds the folder.
QString inUseText(const QString& data, const QString& folder, bool noLock, const QString& problem) {
    if (noLock)
        return QStringLiteral("The data file %1 is missing or damaged, and Zindo could not lock its folder %2 (%3), so "
                              "it changed nothing.")
                   .arg(data, folder, problem) +
               CR + QStringLiteral("Let Zindo read that folder and start it again.");
    return QStringLiteral("The data file %1 is missing or damaged, and another copy of Zindo is using its folder.")
               .arg(data) +
           CR + QStringLiteral("Close the other copy of Zindo and start it again.");
}

// The compaction does nothing without a held lock, and it is also what turns the data file into
// the backup, so the one missing lock costs both.
QString noLockText(const QString& folder, const QString& problem) {
    return QStringLiteral("Zindo could not lock the data folder %1 (%2), so it cannot keep another copy of Zindo from "
                          "changing the same files.")
               .arg(folder, problem) +
           CR + QStringLiteral("The data file was not compacted, and no automatic backup was made at this start.");
}

// noRoom changes only the closing advice; the reason in brackets is problem as given, so the
// caller must word it to match.
QString noBackupText(const QString& folder, const QString& problem, bool noRoom) {
    return QStringLiteral("Zindo could not make the automatic backup of the data file in %1 at this start (%2).")
               .arg(folder, problem) +
           CR +
           QStringLiteral("The data file is as it was, and the backup of an earlier start, if there is one, stays. ") +
           (noRoom ? QStringLiteral("Free some space on that disk so that the next start can make the backup.")
                   : QStringLiteral("The next start tries again."));
}

// Ends in a question with three answers, so the dialog that shows it must offer the same three: an
// empty data file, another folder, or leaving.
QString disconnectedDiskText(const QString& folder) {
    return QStringLiteral("The data folder %1 holds no data file and no automatic backup, though Zindo used it "
                          "before.")
               .arg(folder) +
           CR +
           QStringLiteral("If the data file is on a disk that is not connected, connect it first: a new, empty data "
                          "file made now would stand in for it.") +
           CR + QStringLiteral("Make an empty data file there, choose another folder, or leave Zindo?");
}
