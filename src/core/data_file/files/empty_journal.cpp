// SPDX-License-Identifier: GPL-3.0-or-later
#include "core/data_file/files/empty_journal.h"

#include <QFile>
#include <QFileInfo>

namespace {
// The first eight bytes of every journal header SQLite plays back.
const QByteArray kJournalMagic("\xd9\xd5\x05\xf9\x20\xa1\x63\xd7", 8);
} // namespace

bool journalHoldsNothing(const QString& journal) {
    const QFileInfo info(journal);
    if (!info.isFile() || info.isSymLink())
        return false;
    QFile f(journal);
    if (!f.open(QIODevice::ReadOnly))
        return false;
    return f.read(kJournalMagic.size()) != kJournalMagic;
}
